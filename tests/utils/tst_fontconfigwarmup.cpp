#include "utils/FontConfigWarmup.h"
#include "utils/TextMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <memory>

// The warm-up is made before the application object, as main() makes it;
// the tests run once the application exists.
class TestFontConfigWarmup : public QObject
{
    Q_OBJECT

public:
    explicit TestFontConfigWarmup(FontConfigWarmup *startedFirst)
        : m_startedFirst(startedFirst)
    {
    }

private slots:
    void fontsAfterTheWait();
    void destroyedAtOnce();

private:
    FontConfigWarmup *m_startedFirst;
};

void TestFontConfigWarmup::fontsAfterTheWait()
{
    // Read on the thread while the application was made: the GUI thread's
    // font database and the substitutions find the installed CJK family.
    m_startedFirst->wait();
    m_startedFirst->wait();
    QVERIFY(QFontDatabase().families(QFontDatabase::SimplifiedChinese).contains(QStringLiteral("WenQuanYi Micro Hei")));
    installFontSubstitutions();
    QCOMPARE(QFontInfo(QFont(QStringLiteral("SimSun"), 12)).family(), QStringLiteral("WenQuanYi Micro Hei"));
}

void TestFontConfigWarmup::destroyedAtOnce()
{
    // Also when the program ends before its first font use: the thread is
    // joined (a running one would end the process).
    {
        FontConfigWarmup warmup;
    }
    FontConfigWarmup waited;
    waited.wait();
}

int main(int argc, char *argv[])
{
    auto warmup = std::make_unique<FontConfigWarmup>();
    QApplication app(argc, argv);
    TestFontConfigWarmup test(warmup.get());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfigwarmup.moc"

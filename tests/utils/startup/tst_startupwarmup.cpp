#include "utils/storage/CSqliteHelper.h"
#include "utils/storage/KV.h"
#include "utils/startup/StartupWarmup.h"
#include "utils/text/TextMetrics.h"

#include "StandInService.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

// The font configuration's warm-up is made before the application object, as
// main() makes it; the tests run once the application exists.
class TestStartupWarmup : public QObject
{
    Q_OBJECT

public:
    explicit TestStartupWarmup(StartupWarmup *fontConfiguration)
        : m_fontConfiguration(fontConfiguration)
    {
    }

private slots:
    void fontsAfterTheWait();
    void loadsWhatTheSignInWindowNeeds();
    void guiThreadUsesThemMeanwhile();
    void endsBeforeItsOwnerIsGone_data();
    void endsBeforeItsOwnerIsGone();

private:
    StartupWarmup *m_fontConfiguration;
};

namespace {

// The libraries mapped into this process whose path contains `part`.
bool mapped(const QString &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(maps.readAll()).contains(part);
}

// Plugins, which only a use loads. (The test's own libraries link TLS.)
const QStringList kLibraries = {QStringLiteral("sqldrivers/libqsqlite.so"), QStringLiteral("imageformats/libqgif.so"),
                                QStringLiteral("imageformats/libqsvg.so")};
// Left to the window's first request: loading them would hold the library
// loader's lock while Qt Quick starts.
const QString kNetworkPlugin = QStringLiteral("bearer/libqgenericbearer.so");
// Left to the window's engine: QML types resolved on two threads at once
// crash Qt's type loader.
const QString kQuickPlugin = QStringLiteral("qml/QtQuick.2/libqtquick2plugin.so");

} // namespace

void TestStartupWarmup::fontsAfterTheWait()
{
    // Read on the thread while the application was made: the GUI thread's
    // font database and the substitutions find the installed CJK family.
    m_fontConfiguration->wait();
    m_fontConfiguration->wait();
    QVERIFY(QFontDatabase().families(QFontDatabase::SimplifiedChinese).contains(QStringLiteral("WenQuanYi Micro Hei")));
    installFontSubstitutions();
    QCOMPARE(QFontInfo(QFont(QStringLiteral("SimSun"), 12)).family(), QStringLiteral("WenQuanYi Micro Hei"));
}

void TestStartupWarmup::loadsWhatTheSignInWindowNeeds()
{
    // Nothing here has loaded them yet: the thread alone does.
    for (const QString &library : kLibraries)
        QVERIFY2(!mapped(library), qPrintable(library + QStringLiteral(" was loaded before")));
    QVERIFY(!QFileInfo::exists(CSqliteHelper::databasePath()));
    StartupWarmup warmup(StartupWarmup::SignInWindow);
    warmup.wait();
    for (const QString &library : kLibraries)
        QVERIFY2(mapped(library), qPrintable(library + QStringLiteral(" not loaded")));
    QVERIFY(!mapped(kNetworkPlugin));
    QVERIFY(!mapped(kQuickPlugin));
    QCOMPARE(qmlTypeId("QtQuick", 2, 0, "Item"), -1);
    // The store is made, and the thread's connection went with the thread.
    QVERIFY(QFileInfo(CSqliteHelper::databasePath()).isFile());
    QTRY_COMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void TestStartupWarmup::guiThreadUsesThemMeanwhile()
{
    StandInService service;
    QVERIFY(service.listen());
    service.setReply(QStringLiteral("/ping"), StandInService::Reply::raw("pong"));

    // As the window does while the thread runs: its pages, the user
    // database, a picture of the page and a request.
    StartupWarmup warmup(StartupWarmup::SignInWindow);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nRectangle { width: 20; Text { text: \"登录\" } }\n", QUrl());
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    QCOMPARE(page->property("width").toInt(), 20);
    // Resolved by this thread's engine alone.
    QVERIFY(qmlTypeId("QtQuick", 2, 0, "Item") >= 0);
    KV::set("startup.warmup", QStringLiteral("kept"));
    QCOMPARE(KV::get("startup.warmup"), QStringLiteral("kept"));

    QFile picture(QStringLiteral(":/res/logo.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QImageReader reader(&picture);
    QCOMPARE(reader.read().size(), QSize(128, 128));

    QVERIFY(!QSslConfiguration::defaultConfiguration().isNull());
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(service.baseUrl() + QStringLiteral("/ping"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->readAll(), QByteArray("pong"));
    reply->deleteLater();
    warmup.wait();
}

void TestStartupWarmup::endsBeforeItsOwnerIsGone_data()
{
    QTest::addColumn<int>("work");
    QTest::newRow("font configuration") << int(StartupWarmup::FontConfiguration);
    QTest::newRow("sign-in window") << int(StartupWarmup::SignInWindow);
}

void TestStartupWarmup::endsBeforeItsOwnerIsGone()
{
    // Destroyed at once, e.g. when another copy of the program is running:
    // the thread is waited for (a thread still running would abort here).
    QFETCH(int, work);
    const QStringList before = QSqlDatabase::connectionNames();
    {
        StartupWarmup warmup(static_cast<StartupWarmup::Work>(work));
    }
    QTRY_COMPARE(QSqlDatabase::connectionNames(), before);
}

int main(int argc, char *argv[])
{
    StartupWarmup fontConfiguration(StartupWarmup::FontConfiguration);
    QApplication app(argc, argv);
    TestStartupWarmup test(&fontConfiguration);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwarmup.moc"

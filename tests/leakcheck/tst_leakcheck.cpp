#include "QmlScene.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <algorithm>

// The leak check's own test: the program shows pictures in Qt Quick, whose
// caches leave rings of Qt's blocks at exit, and leaks one object of its
// own. The run passes when LeakSanitizer reports that object, with this
// test's frame in its stack, both in the run with frame-pointer stacks and
// in the run confirming it with full stacks (tests/leakcheck/CMakeLists.txt).
class TestLeakCheck : public QObject
{
    Q_OBJECT

private slots:
    void programsStartedUnwindInFull();
    void leakOfOursIsReportedBesideQtCaches();
};

void TestLeakCheck::programsStartedUnwindInFull()
{
    QProcess child;
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$ASAN_OPTIONS\"")});
    QVERIFY(child.waitForFinished(60000));
    const QString options = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(options.contains(QLatin1String("fast_unwind_on_malloc=0")), qPrintable(options));
    QVERIFY2(!options.contains(QLatin1String("fast_unwind_on_malloc=1")), qPrintable(options));
}

void TestLeakCheck::leakOfOursIsReportedBesideQtCaches()
{
    {
        QQuickView view;
        QVERIFY(loadQmlScene(view, "import QtQuick 2.12\n"
                                   "Row { Image { source: \"qrc:/res/logo.png\" }"
                                   " Image { source: \"qrc:/res/login_decorate.png\" } }\n"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto images = view.rootObject()->childItems();
        QTRY_VERIFY(std::all_of(images.begin(), images.end(),
                                [](QQuickItem *image) { return image->property("status").toInt() == 1; }));
    }
    new QObject;
}

QTEST_MAIN(TestLeakCheck)
#include "tst_leakcheck.moc"

// The class page's notice of the message channel, driven by the real-time
// manager's reports as they come (the channel down and back, the backlog of
// the outage kept and sent, in either order against the return): the
// lasting notice, and the toasts over the class window, whose promise of a
// late send is only made good once the send ran, with what was lost.

#include "modules/live/broadcast/TQDataChannelNotice.h"

#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/TQRealTimeManager.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "ToastTexts.h"

class TestDataChannelNotice : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearAllToasts(); }
    void reports_data();
    void reports();
};

void TestDataChannelNotice::reports_data()
{
    QTest::addColumn<QStringList>("reports"); // "down", "back", "kept", "sent <messages> <frames dropped>"
    QTest::addColumn<QStringList>("toasts");
    const QString back = QStringLiteral("网络已恢复");
    const QString sent5 = QStringLiteral("网络已恢复，断线期间的5条消息已补发给学生");
    QTest::newRow("nothing kept") << QStringList{"down", "back"} << QStringList{back};
    QTest::newRow("kept, sent after the return") << QStringList{"down", "kept", "back", "sent 5 0"}
                                                 << QStringList{sent5};
    QTest::newRow("kept, sent before the return is reported")
        << QStringList{"down", "kept", "sent 5 0", "back"} << QStringList{sent5};
    QTest::newRow("kept, not sent yet") << QStringList{"down", "kept", "back"} << QStringList{};
    QTest::newRow("frames dropped")
        << QStringList{"down", "kept", "back", "sent 5 3"}
        << QStringList{sent5 + QStringLiteral("；断线期间有3段画面数据超出缓存上限，未能补发")};
    QTest::newRow("only frames, all dropped")
        << QStringList{"down", "kept", "back", "sent 0 2"}
        << QStringList{back + QStringLiteral("；断线期间有2段画面数据超出缓存上限，未能补发")};
    QTest::newRow("down again before the send") << QStringList{"down", "kept", "back", "down", "sent 5 0", "back"}
                                                << QStringList{sent5};
}

void TestDataChannelNotice::reports()
{
    QFETCH(QStringList, reports);
    QFETCH(QStringList, toasts);
    QWidget window;
    TQRealTimeManager manager;
    auto *notice = new TQDataChannelNotice(&manager, &window);
    QSignalSpy shown(notice, &TQDataChannelNotice::channelDownChanged);
    const QString lasting = notice->text();
    bool down = false;
    for (const QString &report : reports) {
        const QStringList words = report.split(QLatin1Char(' '));
        if (report == "down" || report == "back") {
            down = report == "down";
            emit manager.onNetworkChange_signal(true, !down);
        } else if (report == "kept") {
            emit manager.dataBacklogKept_signal();
        } else {
            emit manager.dataBacklogSent_signal(words.at(1).toInt(), words.at(2).toInt());
        }
        QCOMPARE(notice->isChannelDown(), down);
    }
    QCOMPARE(toastTextsOf(&window), toasts);
    QCOMPARE(shown.size(), int(reports.count("down") + reports.count("back")));
    // The lasting notice says what happens to her actions throughout; only
    // a toast after the late send says it was made.
    QCOMPARE(notice->text(), lasting);
    QVERIFY(lasting.contains(QStringLiteral("恢复后发给学生")));
    QVERIFY(!lasting.contains(QStringLiteral("补发")));
}

QTEST_MAIN(TestDataChannelNotice)
#include "tst_datachannelnotice.moc"

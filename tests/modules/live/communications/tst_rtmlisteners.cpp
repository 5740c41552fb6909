// The message channels' listeners of both SDKs, called as the SDK calls them
// (on a thread of their own) with fake messages and members, reporting to a
// recording handler through a real TQRTMEventDelegate; and the SDK log file
// name a channel gives the stand-in SDK, read from its call log.

#include "modules/live/communications/TQRTMEventDelegate.h"
#include "modules/live/communications/agora/rtm/TQRTMCommonTessel.h"
#include "modules/live/communications/agora/rtm/TQRTMCommonWinImpl.h"
#include "modules/login/LoginManager.h"
#include "utils/storage/FileUtils.h"

#include "rtsdk/StandInControl.h"

#include <QDateTime>
#include <QJsonObject>
#include <QtTest>

#include "RecordingHandlers.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include <thread>

namespace {

// Implements the message interface of whichever SDK supplies Base, so one fake serves both Traits.
// release() does nothing because each fake lives on the stack of the function that makes it: a
// listener that releases its message must not delete it.
template <typename Base>
class FakeMessage : public Base
{
public:
    FakeMessage(int type, const char *text, QByteArray raw) : mType(type), mText(text), mRaw(std::move(raw)) {}
    long long getMessageId() const override { return 1; }
    int getMessageType() const override { return mType; }
    void setText(const char *text) override { mText = text; }
    const char *getText() const override { return mText.constData(); }
    // constData() on a null QByteArray still gives a valid pointer to a terminator, so null has to
    // be returned explicitly. The "raw without bytes" row relies on this: it passes type 2 with a
    // null pointer and length 0 and expects "null" in the report.
    const char *getRawMessageData() const override { return mRaw.isNull() ? nullptr : mRaw.constData(); }
    int getRawMessageLength() const override { return mRaw.size(); }
    void release() override {}

private:
    int mType;
    QByteArray mText;
    QByteArray mRaw;
};

// Holds the two id pointers without copying them, so they must outlive the member. The callers
// pass string literals.
template <typename Base>
class FakeMember : public Base
{
public:
    FakeMember(const char *user, const char *channel) : mUser(user), mChannel(channel) {}
    const char *getUserId() const override { return mUser; }
    const char *getChannelId() const override { return mChannel; }
    void release() override {}

private:
    const char *mUser;
    const char *mChannel;
};

// The listeners of one SDK around a delegate with one recording handler.
template <typename Traits>
struct ListenerRig
{
    using Message = FakeMessage<typename Traits::Message>;
    using Member = FakeMember<typename Traits::Member>;

    // Registers the handler by address. Nothing removes it again, so the rig depends on the order
    // of its members for a clean teardown.
    ListenerRig() { delegate.addEventHandler(&handler); }

    // Runs the call on a thread of its own, as the SDK does.
    template <typename Call>
    void fromSdkThread(Call call)
    {
        // Joining at once keeps the callers' by-reference captures and stack messages alive for
        // the whole call, and lets them read the handler afterwards without a lock. No event loop
        // runs in between, so a report counts only if it was made during the call.
        std::thread sdk(call);
        sdk.join();
    }

    // The order of these members matters. They are destroyed from the bottom up, so both listeners
    // go before the delegate they point to, and the delegate goes before the handler it reports
    // to.
    RecordingDataHandler handler;
    TQRTMEventDelegate delegate;
    TQRTMClientListener<Traits> client{&delegate};
    TQRTMChannelListener<Traits> channel{&delegate};
};

template <typename Traits>
QStringList messageReports(int type, const QByteArray &text, const QByteArray &raw, bool peer)
{
    ListenerRig<Traits> rig;
    typename ListenerRig<Traits>::Message message(type, text.constData(), raw);
    rig.fromSdkThread([&] {
        // The two listeners share the delegate, and the path shows in the report's last argument:
        // 1 from the peer listener, 0 from the channel listener.
        if (peer)
            rig.client.onMessageReceivedFromPeer("42_rtm", &message);
        else
            rig.channel.onMessageReceived("42_rtm", &message);
    });
    return rig.handler.reports();
}

// A message from `sender` on the channel, then to the teacher as a peer.
template <typename Traits>
QStringList bothPathsReports(const QByteArray &sender)
{
    // One rig takes both calls, so the second message from a sender meets whatever state the first
    // one left in the delegate and listeners.
    ListenerRig<Traits> rig;
    typename ListenerRig<Traits>::Message message(1, "x", QByteArray());
    rig.fromSdkThread([&] {
        rig.channel.onMessageReceived(sender.constData(), &message);
        rig.client.onMessageReceivedFromPeer(sender.constData(), &message);
    });
    return rig.handler.reports();
}

// Makes four listener calls in a fixed order: list, joined, left, send result. The listed members
// are on "678_rtm" and report 1 as their second argument; the single one is on "678_alt" and
// reports 0.
template <typename Traits>
QStringList memberReports(int errorCode, bool released, bool nullMember)
{
    ListenerRig<Traits> rig;
    // The third spells no user: it is refused.
    typename ListenerRig<Traits>::Member a("7_rtm", "678_rtm"), b("8_rtm", "678_rtm"), c("09_rtm", "678_rtm");
    typename Traits::Member *members[] = {&a, &b, &c};
    typename ListenerRig<Traits>::Member alt("5_rtm", "678_alt");
    // The release comes before the SDK thread starts, so all four later calls find the channel
    // listener already released.
    if (released)
        rig.channel.release();
    rig.fromSdkThread([&] {
        rig.channel.onGetMembers(members, 3, errorCode);
        rig.channel.onMemberJoined(nullMember ? nullptr : &alt);
        rig.channel.onMemberLeft(nullMember ? nullptr : &alt);
        // A delivered message (state 0) makes no report and no log line. It is here for the
        // released row, where it adds the fourth "delegate released" line.
        rig.channel.onSendMessageResult(3, 0);
    });
    return rig.handler.reports();
}

} // namespace

class TestRtmListeners : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void members_data();
    void members();
    void refusedSenders_data();
    void refusedSenders();
    void sendResult_data();
    void sendResult();
    void sdkLogFileName_data();
    void sdkLogFileName();
};

void TestRtmListeners::messages_data()
{
    QTest::addColumn<bool>("tessel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("peer");
    QTest::addColumn<QString>("report");
    for (bool tessel : {false, true}) {
        const char *sdk = tessel ? "tessel" : "agora";
        // The length is given because the second byte is zero: built from the bare literal, the
        // array would end after 01 and the row could not show that bytes past a zero survive.
        QTest::addRow("%s 5 raw bytes", sdk) << tessel << 2 << QByteArray("\x01\x00\x02\xff\x05", 5) << false
                                             << "onMessageArrived(x,010002ff05,42,0)";
        QTest::addRow("%s text", sdk) << tessel << 1 << QByteArray() << false << "onMessageArrived(x,null,42,0)";
        QTest::addRow("%s raw without bytes", sdk) << tessel << 2 << QByteArray() << false
                                                   << "onMessageArrived(x,null,42,0)";
        QTest::addRow("%s peer raw", sdk) << tessel << 2 << QByteArray("ab") << true << "onMessageArrived(x,6162,42,1)";
    }
}

void TestRtmListeners::messages()
{
    QFETCH(bool, tessel);
    QFETCH(int, type);
    QFETCH(QByteArray, raw);
    QFETCH(bool, peer);
    QFETCH(QString, report);
    const QStringList reports = tessel ? messageReports<TQRTMTesselTraits>(type, "x", raw, peer)
                                       : messageReports<TQRTMAgoraTraits>(type, "x", raw, peer);
    QCOMPARE(reports, QStringList{report});
}

void TestRtmListeners::members_data()
{
    QTest::addColumn<bool>("tessel");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<bool>("released");
    QTest::addColumn<bool>("nullMember");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("releasedLines");
    // The full run in call order; the rows cut it. A failed list loses the first two entries and
    // keeps mid(2), the single join and leave. A null member loses those and keeps mid(0, 2), the
    // two from the list.
    const QStringList all{"onMemberJoined(7,1)", "onMemberJoined(8,1)", "onMemberJoined(5,0)", "onMemberLeft(5,0)"};
    for (bool tessel : {false, true}) {
        const char *sdk = tessel ? "tessel" : "agora";
        QTest::addRow("%s list", sdk) << tessel << 0 << false << false << all << 0;
        QTest::addRow("%s failed list", sdk) << tessel << 5 << false << false << QStringList(all.mid(2)) << 0;
        QTest::addRow("%s null member", sdk) << tessel << 0 << false << true << QStringList(all.mid(0, 2)) << 0;
        QTest::addRow("%s released", sdk) << tessel << 0 << true << false << QStringList() << 4;
    }
}

void TestRtmListeners::members()
{
    QFETCH(bool, tessel);
    QFETCH(int, errorCode);
    QFETCH(bool, released);
    QFETCH(bool, nullMember);
    QFETCH(QStringList, reports);
    QFETCH(int, releasedLines);
    TestLogCapture log;
    QCOMPARE(tessel ? memberReports<TQRTMTesselTraits>(errorCode, released, nullMember)
                    : memberReports<TQRTMAgoraTraits>(errorCode, released, nullMember),
             reports);
    // Counts one line for each of the four calls made after a release, and none otherwise.
    QCOMPARE(log.messages().filter("delegate released").size(), releasedLines);
    if (nullMember)
        QCOMPARE(log.messages().filter(tessel ? "[RTM] member joined get member null"
                                              : "[RTM] RtmChannelListener::onMemberJoined get member null").size(), 1);
    // "09_rtm" is looked at only when the list succeeded and the listener still has its delegate.
    // Its refusal does not stop the list: 7 and 8 are still reported.
    const bool listed = errorCode == 0 && !released;
    QCOMPARE(log.messages().filter("member joined of \"09_rtm\" refused: the id names no user").size(), listed ? 1 : 0);
}

void TestRtmListeners::refusedSenders_data()
{
    QTest::addColumn<bool>("tessel");
    QTest::addColumn<QByteArray>("sender");
    QTest::addColumn<QString>("quoted");
    for (bool tessel : {false, true}) {
        const char *sdk = tessel ? "tessel" : "agora";
        // The quoted column is the id as the log shows it, percent-encoded: a blank becomes %20, a
        // quote %22 and a line end %0A, so an odd id can neither close the quotes nor break the
        // line.
        QTest::addRow("%s leading zero", sdk) << tessel << QByteArray("042_rtm") << "042_rtm";
        QTest::addRow("%s blank", sdk) << tessel << QByteArray("42_rtm ") << "42_rtm%20";
        QTest::addRow("%s no suffix", sdk) << tessel << QByteArray("42") << "42";
        QTest::addRow("%s quote and line end", sdk) << tessel << QByteArray("4\"\n2_rtm") << "4%22%0A2_rtm";
    }
}

// A sender id that names no user reaches no handler, on either path, and
// the log names it once.
void TestRtmListeners::refusedSenders()
{
    QFETCH(bool, tessel);
    QFETCH(QByteArray, sender);
    QFETCH(QString, quoted);
    TestLogCapture log;
    const QStringList reports =
        tessel ? bothPathsReports<TQRTMTesselTraits>(sender) : bothPathsReports<TQRTMAgoraTraits>(sender);
    QCOMPARE(reports, QStringList());
    // The id came in twice, once on each path, yet one line is expected. The agora and tessel rows
    // repeat the same ids in one process, so this "once" has to hold for each rig and not for the
    // whole run.
    QCOMPARE(log.messages().filter(QStringLiteral("message of \"%1\" refused").arg(quoted)).size(), 1);
}

void TestRtmListeners::sendResult_data()
{
    QTest::addColumn<bool>("tessel");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("line");
    QTest::newRow("agora delivered") << false << 0 << QString();
    QTest::newRow("agora failed")
        << false << 5 << "[RTM] RtmChannelListener::onSendMessageResult sending failed. messageId=12, state=5";
    QTest::newRow("tessel delivered") << true << 0 << QString();
    QTest::newRow("tessel failed") << true << 5 << "[RTM] sending failed. messageId=12, state=5";
}

void TestRtmListeners::sendResult()
{
    QFETCH(bool, tessel);
    QFETCH(int, state);
    QFETCH(QString, line);
    TestLogCapture log;
    {
        ListenerRig<TQRTMAgoraTraits> agora;
        ListenerRig<TQRTMTesselTraits> tesselRig;
        // Drops whatever building the two rigs logged, since the check below counts every captured
        // line and not just the matching ones.
        log.clear();
        if (tessel)
            tesselRig.channel.onSendMessageResult(12, state);
        else
            agora.channel.onSendMessageResult(12, state);
        QCOMPARE(log.messages().size(), line.isEmpty() ? 0 : 1);
        if (!line.isEmpty())
            QVERIFY(log.messages().first().endsWith(line));
        // A send result is only logged: neither the rig that was called nor the idle one may hand
        // anything to its handler.
        QVERIFY(agora.handler.reports().isEmpty() && tesselRig.handler.reports().isEmpty());
    }
}

void TestRtmListeners::sdkLogFileName_data()
{
    QTest::addColumn<bool>("tessel");
    QTest::addColumn<QString>("name");
    QTest::newRow("agora") << false << "agora_rtm-2024_05_17_10_30_45.log";
    QTest::newRow("tessel") << true << "tessel_rtm-2024_05_17_10_30_45.log";
}

void TestRtmListeners::sdkLogFileName()
{
    QFETCH(bool, tessel);
    QFETCH(QString, name);
    rtsdk::StandInControl::reset();
    // The user id stored here becomes the SDK login "900_rtm", by which the service is looked up
    // further down.
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "t"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "900"}}}});
    // The date is built in local time and the expected name carries the same digits, so the row
    // holds in any time zone as long as the name is formatted in local time too.
    TestClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 45)).toMSecsSinceEpoch());
    // Declared outside the block so that it outlives the channel, which gets its address through
    // the config.
    TQRTMEventDelegate delegate;
    {
        // The cast gives both branches a common type; two pointers to different derived classes
        // would not compile in one conditional expression.
        std::unique_ptr<TQRTMCommon> channel(tessel ? static_cast<TQRTMCommon *>(new TQRTMCommonTessel)
                                                    : new TQRTMCommonWinImpl);
        TQRTMLoadConfig config;
        config.appId = "app";
        config.rtmToken = "tok";
        config.courseScheduleId = 678;
        config.eventDelegate = &delegate;
        channel->initDataChannels(config);
        channel->leaveDataChannels();
    }
    const std::string service = rtsdk::StandInControl::serviceOf("900_rtm");
    const auto calls = rtsdk::StandInControl::callsOf(service);
    // Compared as a prefix because a call record may go on after its arguments, for example with
    // the result.
    const QString expected = QStringLiteral("setLogFile(\"%1/%2\")").arg(FileUtils::getLogDir(), name);
    QVERIFY2(std::any_of(calls.begin(), calls.end(),
                         [&](const std::string &c) { return QString::fromStdString(c).startsWith(expected); }),
             qPrintable(expected));
    rtsdk::StandInControl::reset();
}

QTEST_MAIN(TestRtmListeners)
#include "tst_rtmlisteners.moc"

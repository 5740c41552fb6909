// The manager's two data handlers: reports made on an SDK-like thread of
// their own reach the recording class window on the GUI thread, with the
// manager's state updated on the way. The manager is the real one over
// recording engines; the envelopes are literal texts.

#include "modules/live/communications/TQRTCDataHanlder.h"
#include "modules/live/communications/TQRTMDataHandler.h"

#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQAudioVolumeInfo.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/TQStudentInbox.h"
#include "modules/login/LoginManager.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QtTest>

#include "RecordingRealTimeEngines.h"
#include "RecordingWindow.h"
#include "SimStudent.h"
#include "TestLogCapture.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(std::function<void(TQRTMDataHandler &, TQRTCDataHanlder &)>)

using Report = std::function<void(TQRTMDataHandler &, TQRTCDataHanlder &)>;

class TestRealTimeDataHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reports_data();
    void reports();
    void stateChanges_data();
    void stateChanges();
    void volumeRecordWithoutWindowIsFreed();
    void volumeRecordQueuedAtTheCloseIsFreed();
    void remoteVideoStateHiddenInImageVideoMode();
    void chatCarriesEnvelopeSender();
    void inboxKeepsEachSendersOrder();
    void inboxBoundsWhatWaitsInAll_data();
    void inboxBoundsWhatWaitsInAll();
    void inboxDropsUnknownSendersFirst();

private:
    // Runs the report on a thread of its own, then lets the queued slots run
    // and the inboxes hand on all it put in them.
    void fromSdkThread(const Report &report);

    RealTimeJournal m_journal;
    RecordingWindow m_window;
    CourseDetailBean *m_course = nullptr;
    std::unique_ptr<TQRealTimeManager> m_manager;
    std::unique_ptr<TQRTMDataHandler> m_rtm;
    std::unique_ptr<TQRTCDataHanlder> m_rtc;
};

void TestRealTimeDataHandlers::initTestCase()
{
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "t"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "900"}}}});
}

void TestRealTimeDataHandlers::init()
{
    m_journal = RealTimeJournal();
    m_window = RecordingWindow();
    m_course = new CourseDetailBean(QJsonObject{});
    TQDataModelBean::m_pOngoingCourse = m_course;
    m_manager = std::make_unique<TQRealTimeManager>(std::make_unique<RecordingEngineFactory>(&m_journal));
    m_manager->setDelegate(&m_window);
    m_rtm = std::make_unique<TQRTMDataHandler>(m_manager.get());
    m_rtc = std::make_unique<TQRTCDataHanlder>(m_manager.get());
}

void TestRealTimeDataHandlers::cleanup()
{
    m_rtc.reset();
    m_rtm.reset();
    m_manager.reset();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
    m_course = nullptr;
}

void TestRealTimeDataHandlers::fromSdkThread(const Report &report)
{
    std::thread sdk([&] { report(*m_rtm, *m_rtc); });
    sdk.join();
    QCoreApplication::processEvents();
    // An inbox hands its messages on in slices of the GUI thread's time: on a
    // slow or busy machine one pass of the event loop leaves some for the
    // next.
    QTRY_VERIFY_WITH_TIMEOUT(m_rtm->waitingMessages() == 0 && m_rtc->waitingMessages() == 0, 30000);
}

void TestRealTimeDataHandlers::reports_data()
{
    QTest::addColumn<int>("rtmType");
    QTest::addColumn<Report>("report");
    QTest::addColumn<QStringList>("calls");
    // Whether the data (1) or media (2) receive time moved.
    QTest::addColumn<int>("received");

    const auto envelope = [](int type) {
        return QString::fromUtf8(SimStudent::envelopeText(QStringLiteral("[0,127,0]"), type, -1, 1715913000123));
    };
    const QString control = envelope(3);
    const QString duration = envelope(7);
    QTest::newRow("channel envelope") << 4 << Report([=](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMessageArrived(control, QByteArray(), 42, true);
    }) << QStringList{"actions from 42 type 3: 1"} << 1;
    QTest::newRow("duration envelope on the alternate channel") << 4 << Report([=](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMessageArrived(duration, QByteArray(), 42, false);
    }) << QStringList{"durations from 42 type 7: 0"} << 1;
    QTest::newRow("own envelope on the channel") << 4 << Report([=](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMessageArrived(control, QByteArray(), 900, true);
    }) << QStringList() << 0;
    QTest::newRow("no envelope") << 4 << Report([](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMessageArrived(QStringLiteral("{not json"), QByteArray("abc"), 42, true);
    }) << QStringList() << 1;
    // The data stream speaks only for a student whose own login is in the
    // main channel: not for a number alone, the teacher's own, one only in
    // the alternate channel, or one that left.
    QTest::newRow("media stream envelope of a member") << 4 << Report([=](TQRTMDataHandler &m, TQRTCDataHanlder &h) {
        m.onMemberJoined(42, true);
        m.onMemberJoined(43, true);
        h.onStreamMessageRTC(42, duration);
        h.onStreamMessageRTC(43, control);
    }) << QStringList{"online 42", "online 43", "durations from 42 type 7: 0", "actions from 43 type 3: 1"} << 2;
    QTest::newRow("media stream envelope of no member") << 4 << Report([=](TQRTMDataHandler &m, TQRTCDataHanlder &h) {
        m.onMemberJoined(44, false);
        m.onMemberJoined(45, true);
        m.onMemberLeft(45, true);
        h.onStreamMessageRTC(46, duration);
        h.onStreamMessageRTC(900, control);
        h.onStreamMessageRTC(44, control);
        h.onStreamMessageRTC(45, control);
    }) << QStringList{"online 45", "offline 45"} << 2;
    // His leave and rejoin come after what he sent before them, and before
    // what he sends after.
    QTest::newRow("presence keeps its place among his messages") << 4 << Report([=](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMessageArrived(control, QByteArray(), 42, true);
        h.onMemberLeft(42, true);
        h.onMemberJoined(42, true);
        h.onMessageArrived(duration, QByteArray(), 42, true);
    }) << QStringList{"actions from 42 type 3: 1", "offline 42", "online 42", "durations from 42 type 7: 0"} << 1;
    QTest::newRow("members: main passed on, alternate not") << 4 << Report([](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onMemberJoined(5, false);
        h.onMemberJoined(6, true);
        h.onMemberLeft(5, false);
        h.onMemberLeft(6, true);
    }) << QStringList{"online 6", "offline 6"} << 0;
    // Without the alternate channel no picture reaches the class: its
    // failure is a failure too.
    QTest::newRow("joins: the main one connects, either one fails") << 4 << Report([](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onJoinDataChannelSuccess(true);
        h.onJoinDataChannelSuccess(false);
        h.onJoinDataChannelFailure(false);
        h.onJoinDataChannelFailure(true);
    }) << QStringList{"dataNetworkConnected", "dataNetworkConnectFailure", "dataNetworkConnectFailure"} << 0;
    QTest::newRow("login failing later or refused at once") << 4 << Report([](TQRTMDataHandler &h, TQRTCDataHanlder &) {
        h.onLoginRtmFailure();
        h.onLogout();
        h.onConnectRTMFailure();
        h.onDataChannelTokenExpired();
    }) << QStringList{"dataNetworkConnectFailure", "logoutData", "dataNetworkConnectFailure"} << 0;
    QTest::newRow("volume report") << 4 << Report([](TQRTMDataHandler &, TQRTCDataHanlder &h) {
        auto *info = new TQAudioVolumeInfo;
        info->totalVolume = 30;
        h.onUserAudioVolumeIndication(info);
        h.onUserAudioVolumeIndication(nullptr);
    }) << QStringList{"volume 30"} << 0;
    QTest::newRow("media users and states") << 4 << Report([](TQRTMDataHandler &m, TQRTCDataHanlder &h) {
        m.onMemberJoined(7, true);
        h.onUserJoinedRTC(7, 10);
        h.onRemoteVideoStateChanged(7, 2, 0, 0);
        h.onRemoteAudioStateChanged(7, 2, 0, 0);
        h.onUserOffLineRTC(7, 0);
        h.onJoinChannelSuccessRTC(900, 1);
        h.onLeaveChannelRTC();
    }) << QStringList{"online 7",      "rtc online 7",          "video state 7", "audio state 7",
                      "rtc offline 7", "mediaNetworkConnected", "logoutRtc"} << 0;
    // A number in media is a student in media once his own login is in the
    // main channel, then or later; one whose login never comes is not.
    QTest::newRow("media users wait for their login") << 4 << Report([](TQRTMDataHandler &m, TQRTCDataHanlder &h) {
        h.onUserJoinedRTC(8, 10);
        h.onUserJoinedRTC(9, 10);
        m.onMemberJoined(8, true);
        m.onMemberJoined(9, false);
        h.onUserOffLineRTC(9, 0);
    }) << QStringList{"online 8", "rtc online 8"} << 0;
}

void TestRealTimeDataHandlers::reports()
{
    QFETCH(int, rtmType);
    QFETCH(Report, report);
    QFETCH(QStringList, calls);
    QFETCH(int, received);
    m_manager->init(0, 1, rtmType);
    m_manager->setLastDataReceiveMs(0);
    m_manager->setLastMediaReceiveMs(0);
    fromSdkThread(report);
    QCOMPARE(m_window.calls, calls);
    QVERIFY(m_window.allOnGuiThread);
    QCOMPARE(m_manager->getLastDataReceiveMs() > 0, received == 1);
    QCOMPARE(m_manager->getLastMediaReceiveMs() > 0, received == 2);
}

void TestRealTimeDataHandlers::stateChanges_data()
{
    QTest::addColumn<int>("rtmType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("reason");
    // Logged in with both channels joined before the report; else logging in.
    QTest::addColumn<bool>("inClass");
    QTest::addColumn<int>("kickouts");
    QTest::addColumn<int>("failures"); // the class is told to log in again
    QTest::addColumn<QString>("network"); // "ok", "down" or "" (no report)
    QTest::newRow("agora signed in elsewhere") << 4 << 5 << 8 << true << 1 << 0 << "down";
    QTest::newRow("tessel signed in elsewhere") << 5 << 5 << 8 << true << 1 << 0 << "down";
    QTest::newRow("disconnected for the other login") << 4 << 1 << 8 << true << 1 << 0 << "down";
    QTest::newRow("connected") << 4 << 3 << 2 << true << 0 << 0 << "ok";
    QTest::newRow("connected before the join") << 4 << 3 << 2 << false << 0 << 0 << "";
    QTest::newRow("connecting") << 4 << 2 << 1 << false << 0 << 0 << "";
    QTest::newRow("reconnecting") << 5 << 4 << 5 << true << 0 << 0 << "down";
    QTest::newRow("session aborted") << 4 << 5 << 2 << true << 0 << 1 << "down";
    QTest::newRow("disconnected after a failed login") << 4 << 1 << 3 << false << 0 << 0 << "down";
    QTest::newRow("local channel does not kick out") << 0 << 5 << 8 << true << 0 << 0 << "down";
}

void TestRealTimeDataHandlers::stateChanges()
{
    QFETCH(int, rtmType);
    QFETCH(int, state);
    QFETCH(int, reason);
    QFETCH(bool, inClass);
    QFETCH(int, kickouts);
    QFETCH(int, failures);
    QFETCH(QString, network);
    m_manager->init(0, 1, rtmType);
    m_manager->handleLoginStatus(inClass);
    m_manager->handleJoinStatus(true, inClass);
    m_manager->handleJoinStatus(false, inClass);
    QSignalSpy spy(m_manager.get(), &TQRealTimeManager::onNetworkChange_signal);
    fromSdkThread([=](TQRTMDataHandler &h, TQRTCDataHanlder &) { h.onStateChanged(state, reason); });
    QCOMPARE(m_window.count("kickout"), kickouts);
    QCOMPARE(m_window.count("dataNetworkConnectFailure"), failures);
    QCOMPARE(m_manager->getRtmState(), state);
    QCOMPARE(spy.size(), network.isEmpty() ? 0 : 1);
    if (!network.isEmpty())
        QCOMPARE(spy.first(), (QList<QVariant>{true, network == "ok"}));
    // An ended session takes the channels with it.
    QCOMPARE(m_manager->isMainChannelJoined(), inClass && state != 1 && state != 5);
}

void TestRealTimeDataHandlers::volumeRecordWithoutWindowIsFreed()
{
    // Run under AddressSanitizer, a record left behind shows as a leak.
    m_manager->init(0, 1, 4);
    m_manager->clearDelegate();
    fromSdkThread([](TQRTMDataHandler &, TQRTCDataHanlder &h) { h.onUserAudioVolumeIndication(new TQAudioVolumeInfo); });
    QVERIFY(m_window.calls.isEmpty());
}

void TestRealTimeDataHandlers::volumeRecordQueuedAtTheCloseIsFreed()
{
    // A report still queued when the class closes goes with the handler:
    // under AddressSanitizer, a record left behind shows as a leak.
    std::thread sdk([this] { m_rtc->onUserAudioVolumeIndication(new TQAudioVolumeInfo); });
    sdk.join();
    m_rtc.reset();
    QCoreApplication::processEvents();
    QVERIFY(m_window.calls.isEmpty());
}

void TestRealTimeDataHandlers::remoteVideoStateHiddenInImageVideoMode()
{
    m_course->rtm = 1;
    m_manager->init(0, 1, 4);
    fromSdkThread([](TQRTMDataHandler &, TQRTCDataHanlder &h) {
        h.onRemoteVideoStateChanged(7, 2, 0, 0);
        h.onRemoteAudioStateChanged(7, 2, 0, 0);
    });
    QCOMPARE(m_window.calls, QStringList{"audio state 7"});
}

QTEST_MAIN(TestRealTimeDataHandlers)
// A student who writes another id into a chat message's text still speaks as
// itself, on both receiving paths.
void TestRealTimeDataHandlers::chatCarriesEnvelopeSender()
{
    m_manager->init(0, 1, 4);
    TQPublicMessageAction forged;
    for (int claimed : {900, 7}) {
        auto *message = new TQInClassMessage;
        message->mFromUserID = claimed;
        message->mIndexStamp = 3;
        message->mMessageBody = "hello";
        forged.mMessages.push_back(message);
    }
    std::string text;
    forged.toString(text);
    forged.deleteMessages();
    const QString envelope = QString::fromUtf8(SimStudent::envelopeText(QString::fromStdString(text), 5, -1, 1));

    QList<int> senders;
    m_window.inspect = [&](TQActionsFromNet &actions) {
        for (TQAction *a : actions.mActionArray) {
            auto *chat = dynamic_cast<TQPublicMessageAction *>(a);
            QVERIFY(chat);
            for (const TQInClassMessage *m : chat->mMessages)
                senders << m->mFromUserID;
            chat->deleteMessages();
        }
    };
    fromSdkThread([&](TQRTMDataHandler &rtm, TQRTCDataHanlder &) { rtm.onMemberJoined(43, true); });
    fromSdkThread([&](TQRTMDataHandler &rtm, TQRTCDataHanlder &rtc) {
        rtm.onMessageArrived(envelope, QByteArray(), 42, true);
        rtc.onStreamMessageRTC(43, envelope);
    });
    QCOMPARE(senders, (QList<int>{42, 42, 43, 43}));
}

namespace {

// A message of `uid` whose body says its place among his: "<uid>/<n>".
TQStudentInbox::Message numbered(long uid, int n, int bodyChars = 0,
                                 TQStudentInbox::Message::Kind kind = TQStudentInbox::Message::Envelope)
{
    TQStudentInbox::Message message;
    message.uid = uid;
    message.kind = kind;
    message.body = QStringLiteral("%1/%2").arg(uid).arg(n);
    if (bodyChars > message.body.size())
        message.body += QString(bodyChars - message.body.size(), QLatin1Char('x'));
    return message;
}

} // namespace

// Senders on SDK threads of their own, while the GUI thread drains: each
// sender's messages, presence included, come out in his order, and none is
// lost under the bounds.
void TestRealTimeDataHandlers::inboxKeepsEachSendersOrder()
{
    constexpr int kThreads = 4;
    constexpr int kSendersPerThread = 5;
    constexpr int kEach = 300;
    std::map<long, int> last;
    int handled = 0;
    bool inOrder = true;
    TQStudentInbox inbox([&](const TQStudentInbox::Message &m) {
        QVERIFY(QThread::currentThread() == qApp->thread());
        const int n = m.body.section(QLatin1Char('/'), 1, 1).toInt();
        inOrder = inOrder && n == last[m.uid] + 1 && (m.kind == TQStudentInbox::Message::Envelope) == (n % 10 != 0);
        last[m.uid] = n;
        ++handled;
    });
    // Students of the class: each is taken in his turn and has a student's
    // bound, so that nothing is dropped however slowly this thread reads.
    // (An id neither listed nor in the channel waits behind those who are,
    // and has a smaller bound: a thread run ahead while its ids were out of
    // the channel lost their messages here on a busy machine.)
    std::vector<long> students;
    for (long uid = 100; uid < 100 + kThreads * kSendersPerThread; ++uid)
        students.push_back(uid);
    inbox.setListed(students);
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> sdk;
    // A failed check below still ends the threads before the inbox goes.
    const auto joinAll = qScopeGuard([&sdk, &stop] {
        stop = true;
        for (std::thread &thread : sdk)
            if (thread.joinable())
                thread.join();
    });
    for (int t = 0; t < kThreads; ++t) {
        sdk.emplace_back([&inbox, &done, &stop, t] {
            for (int n = 1; n <= kEach && !stop; ++n) {
                // Within the bounds: nothing is dropped.
                while (inbox.waiting() > TQStudentInbox::kMaxWaiting / 2 && !stop)
                    std::this_thread::yield();
                for (int s = 0; s < kSendersPerThread; ++s) {
                    const long uid = 100 + t * kSendersPerThread + s;
                    // Every tenth is his leaving or joining.
                    inbox.put(numbered(uid, n, 0,
                                       n % 10 ? TQStudentInbox::Message::Envelope
                                              : n % 20 ? TQStudentInbox::Message::Left
                                                       : TQStudentInbox::Message::Joined));
                }
            }
            ++done;
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(done == kThreads && handled == kThreads * kSendersPerThread * kEach, 30000);
    QVERIFY(inOrder);
    QCOMPARE(int(last.size()), kThreads * kSendersPerThread);
    QCOMPARE(inbox.waiting(), 0);
    QCOMPARE(inbox.waitingBytes(), 0);
}

void TestRealTimeDataHandlers::inboxBoundsWhatWaitsInAll_data()
{
    // Senders, each putting `each` messages of `chars` characters from four
    // threads while the GUI thread reads nothing; then one honest message.
    QTest::addColumn<int>("senders");
    QTest::addColumn<int>("each");
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("mostWaiting");
    QTest::newRow("300 senders of 16 KB envelopes: the bytes bound") << 300 << 60 << 16000 << 1100;
    QTest::newRow("2,500 senders of one short message: the count bound") << 2500 << 1 << 40 << TQStudentInbox::kMaxWaiting;
    QTest::newRow("one sender: his own bound") << 1 << 2000 << 40 << TQStudentInbox::kMaxWaitingPerSender;
}

void TestRealTimeDataHandlers::inboxBoundsWhatWaitsInAll()
{
    QFETCH(int, senders);
    QFETCH(int, each);
    QFETCH(int, chars);
    QFETCH(int, mostWaiting);
    constexpr long kHonest = 7;
    constexpr int kThreads = 4;
    QList<long> order;
    QStringList presence;
    TQStudentInbox inbox([&](const TQStudentInbox::Message &m) {
        order << m.uid;
        if (m.kind != TQStudentInbox::Message::Envelope)
            presence << m.body;
    });
    TestLogCapture log;
    // The first sender left before his flood: his notice outlives the drops.
    inbox.put(numbered(1000, 0, 0, TQStudentInbox::Message::Left));
    std::vector<std::thread> sdk;
    for (int t = 0; t < kThreads; ++t) {
        sdk.emplace_back([&, t] {
            for (int s = t; s < senders; s += kThreads)
                for (int n = 1; n <= each; ++n)
                    inbox.put(numbered(1000 + s, n, chars));
        });
    }
    for (std::thread &thread : sdk)
        thread.join();
    QVERIFY2(inbox.waiting() <= mostWaiting, qPrintable(QString::number(inbox.waiting())));
    QVERIFY(inbox.waitingBytes() <= TQStudentInbox::kMaxWaitingBytes);
    const int waitingThen = inbox.waiting();
    inbox.put(numbered(kHonest, 1, 20));

    // He waits for one message of each other sender at most.
    QTRY_COMPARE_WITH_TIMEOUT(inbox.waiting(), 0, 30000);
    QCOMPARE(order.count(kHonest), 1);
    QVERIFY2(order.indexOf(kHonest) <= qMin(senders, waitingThen),
             qPrintable(QStringLiteral("%1 of %2").arg(order.indexOf(kHonest)).arg(order.size())));
    QCOMPARE(presence, QStringList{QStringLiteral("1000/0")});
    QCOMPARE(order.first(), 1000L);
    // The drops are told in one line.
    QCOMPARE(log.messages().filter(QStringLiteral("dropped unread")).size(), 1);
}

// While the GUI thread reads nothing, 2,050 made-up ids that never joined
// the channel put one message each from four threads, and two ids that
// joined after a late student put more than a sender's share: a listed student's
// 300 messages, and the late student's join, hand, chat and 20 strokes (he
// joined the channel before them, the service has not listed him yet) are
// all handed on, in order; the made-up ids' messages go first, then the later
// joiners', each of those bounded by an unlisted id's share.
void TestRealTimeDataHandlers::inboxDropsUnknownSendersFirst()
{
    constexpr long kListed = 20001;
    constexpr long kLate = 29201;
    static constexpr long kLaterJoiners[] = {59001, 59002};
    constexpr int kMadeUp = 2050;
    constexpr int kThreads = 4;
    std::map<long, QList<int>> handed;
    TQStudentInbox inbox([&](const TQStudentInbox::Message &m) {
        handed[m.uid] << m.body.section(QLatin1Char('/'), 1, 1).toInt();
    });
    TestLogCapture log;
    inbox.setListed({kListed, 20002});
    TQStudentInbox::Message joined = numbered(kLate, 0, 0, TQStudentInbox::Message::Joined);
    joined.inMain = true;
    inbox.put(joined);
    for (int n = 1; n <= 23; ++n)
        inbox.put(numbered(kLate, n));
    for (const long uid : kLaterJoiners) {
        TQStudentInbox::Message later = numbered(uid, 0, 0, TQStudentInbox::Message::Joined);
        later.inMain = true;
        inbox.put(later);
    }
    std::vector<std::thread> sdk;
    for (int t = 0; t < kThreads; ++t) {
        sdk.emplace_back([&inbox, t] {
            for (int s = t; s < kMadeUp; s += kThreads)
                inbox.put(numbered(60000 + s, 1, 40));
            if (t == 0) {
                for (int n = 1; n <= 300; ++n)
                    inbox.put(numbered(kListed, n));
            }
            for (const long uid : kLaterJoiners) {
                if (t == 1 + int(uid % 2)) {
                    for (int n = 1; n <= 2 * TQStudentInbox::kMaxWaitingPerSender; ++n)
                        inbox.put(numbered(uid, n));
                }
            }
        });
    }
    for (std::thread &thread : sdk)
        thread.join();
    QVERIFY(inbox.waiting() <= TQStudentInbox::kMaxWaiting);
    QTRY_COMPARE_WITH_TIMEOUT(inbox.waiting(), 0, 30000);

    QList<int> all;
    for (int n = 0; n <= 23; ++n)
        all << n;
    QCOMPARE(handed[kLate], all);
    QCOMPARE(handed[kListed].size(), 300);
    QCOMPARE(handed[kListed].first(), 1);
    QCOMPARE(handed[kListed].last(), 300);
    int madeUpHanded = 0;
    for (int s = 0; s < kMadeUp; ++s)
        madeUpHanded += handed.count(60000 + s) ? 1 : 0;
    // The made-up ids lost what did not fit beside the others.
    QVERIFY2(madeUpHanded < kMadeUp, qPrintable(QString::number(madeUpHanded)));
    for (const long uid : kLaterJoiners) {
        // Their share, and their join notice, which goes last.
        QVERIFY(handed[uid].size() <= TQStudentInbox::kMaxWaitingPerSender);
        QCOMPARE(handed[uid].value(0, -1), 0);
    }
    QCOMPARE(log.messages().filter(QStringLiteral("dropped unread")).size(), 1);
}

#include "tst_realtimedatahandlers.moc"

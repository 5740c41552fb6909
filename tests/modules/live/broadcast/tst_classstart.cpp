// The class start in the test process, through the class harness against the
// stand-in service and the stand-in real-time SDK: the course detail's
// decisions (class type, refused entry, the overdue big class, the
// communication-fee box answered every way, the speaking-mode notice), the
// keep-board question on re-entry, the 40 s connect guard on the product
// clock, the lost message channel's lasting notice on the class page and
// the toast when it is back, the forced start on the post-delay tick, one
// balance unit in both balance boxes, the live-stream timers from server
// figures, a class that starts for real: a simulated student in the channel
// receives the teacher's clear-all sent at the start; and students already
// online when teaching starts, let into the video room whichever network
// reported first (or neither: the forced start), with the camera started the
// same way.
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "ToastTexts.h"

#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "platform/http/ServerReplyQueue.h"
#include "rtsdk/StandInControl.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

Q_DECLARE_METATYPE(ModalAnswerer::Answer)

// Which network reports first when teaching starts.
enum class StartOrder { DataFirst, MediaFirst, Forced };
Q_DECLARE_METATYPE(StartOrder)

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kPayTitle = QStringLiteral("本堂课将由您代缴正式学生的通讯费");
const QString kPayNote = QStringLiteral("，(注意: 课程一旦开始，将无法更改代缴通讯费设置)");
const QString kFreeNotice =
    QStringLiteral("提示|本节课正式生不到10人，我们默认为你切换到自由发言模式。\n你可以在“课堂设置”里随时切换此设置");
const QString kMutedNotice =
    QStringLiteral("提示|本节课正式生超过10人，我们将默认为你切换到禁言模式。\n你可以在“课堂设置”里随时切换此设置");
const QString kForceStartNotice = QStringLiteral(
    "|直播网络服务可能有问题。如果开始上课后学生看不到板书或者您看不到/听不到学生，请退出课堂，重新进入");

qint64 secsOf(const QJsonObject &detail, const char *key)
{
    return QDateTime::fromString(detail.value(QLatin1String(key)).toString(), kTimeFormat).toSecsSinceEpoch();
}

QJsonObject patched(QJsonObject detail, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it)
        detail.insert(it.key(), it.value());
    return detail;
}

// Intervals of the timers the object has registered now. Qt keeps long
// timers in whole seconds and reports them in ms as an int, which wraps for
// the longest: read back as unsigned.
QList<qint64> timerIntervals(QObject *object)
{
    QList<qint64> intervals;
    for (const QAbstractEventDispatcher::TimerInfo &info :
         QAbstractEventDispatcher::instance()->registeredTimers(object))
        intervals << qint64(quint32(info.interval));
    return intervals;
}

} // namespace

class TestClassStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void courseDetail_data();
    void courseDetail();
    void keepBoardQuestion_data();
    void keepBoardQuestion();
    void connectGuard();
    void interruptedDataChannelIsReloaded();
    void refusedMediaJoinIsTriedAgain();
    void lostMessageChannelIsShownUntilItIsBack();
    void forcedStartOnTheFifteenthTick();
    void balanceBoxesShareOneUnit();
    void liveStreamTimers_data();
    void liveStreamTimers();
    void classStartsAndReachesAStudent();
    void onlineStudentsEnterTheVideoRoom_data();
    void onlineStudentsEnterTheVideoRoom();
};

void TestClassStart::init()
{
    // Each case starts as a first entry: no course of an earlier class.
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

void TestClassStart::courseDetail_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("students");
    QTest::addColumn<QJsonObject>("patch");
    // Seconds past the course's end time at which the detail arrives.
    QTest::addColumn<int>("pastEnd");
    QTest::addColumn<ModalAnswerer::Answer>("answer");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("finalType");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("notice");

    const QJsonObject pay{{"pay_for_communication", 1}, {"l_balance", 600}, {"price_per_hour", 150}};
    // 600 fen for 3 students at 2.5 per minute each: 80 minutes.
    const QString payBox = kPayTitle + QStringLiteral("|当前余额6元，本节课正式生人数3人，预计可以使用80分钟") + kPayNote
                           + QStringLiteral("|开始上课,取消");
    const QString overdueBox = QStringLiteral("|已超过课堂预设结束时间15分钟，课程即将结束。|知道了");
    const auto A = ModalAnswerer::PressSecond;

    QTest::newRow("live class") << 0 << 3 << QJsonObject() << 0 << A << true << 0 << QStringList() << kFreeNotice;
    QTest::newRow("recorded lesson keeps its type")
        << 1 << 3 << QJsonObject() << 0 << A << true << 1 << QStringList() << kFreeNotice;
    QTest::newRow("price type 3 is a big class")
        << 0 << 3 << QJsonObject{{"price_type", 3}} << 0 << A << true << 3 << QStringList() << kFreeNotice;
    QTest::newRow("big class 900 s past its end starts")
        << 0 << 3 << QJsonObject{{"price_type", 4}} << 900 << A << true << 3 << QStringList() << kFreeNotice;
    QTest::newRow("big class 901 s past its end closes")
        << 0 << 3 << QJsonObject{{"price_type", 4}} << 901 << A << false << 3 << QStringList{overdueBox}
        << QString();
    QTest::newRow("live class long past its end starts")
        << 0 << 3 << QJsonObject() << 86400 << A << true << 0 << QStringList() << kFreeNotice;
    QTest::newRow("refused entry closes")
        << 0 << 3 << QJsonObject{{"entry_class_state", 0}, {"entry_class_state_info", "课程已结束"}} << 0 << A << false
        << 0 << QStringList{QStringLiteral("|课程已结束|知道了")} << QString();
    QTest::newRow("refused entry still enters a rehearsal")
        << 2 << 3 << QJsonObject{{"entry_class_state", 0}, {"entry_class_state_info", "课程已结束"}} << 0 << A << true
        << 2 << QStringList() << QString();
    QTest::newRow("10 students speak freely")
        << 0 << 10 << QJsonObject() << 0 << A << true << 0 << QStringList() << kFreeNotice;
    QTest::newRow("11 students are muted")
        << 0 << 11 << QJsonObject() << 0 << A << true << 0 << QStringList() << kMutedNotice;
    QTest::newRow("pay box: start") << 0 << 3 << pay << 0 << ModalAnswerer::PressFirst << true << 0
                                    << QStringList{payBox} << kFreeNotice;
    QTest::newRow("pay box: cancel") << 0 << 3 << pay << 0 << ModalAnswerer::PressSecond << false << 0
                                     << QStringList{payBox} << QString();
    QTest::newRow("pay box: escape is no consent")
        << 0 << 3 << pay << 0 << ModalAnswerer::Escape << false << 0 << QStringList{payBox} << QString();
    QTest::newRow("pay box: closed is no consent")
        << 0 << 3 << pay << 0 << ModalAnswerer::Close << false << 0 << QStringList{payBox} << QString();
    QTest::newRow("pay without students asks nothing")
        << 0 << 0 << pay << 0 << A << true << 0 << QStringList() << kFreeNotice;
    QTest::newRow("pay below 60 an hour asks nothing")
        << 0 << 3 << patched(pay, {{"price_per_hour", 59}}) << 0 << A << true << 0 << QStringList() << kFreeNotice;
}

void TestClassStart::courseDetail()
{
    QFETCH(int, type);
    QFETCH(int, students);
    QFETCH(QJsonObject, patch);
    QFETCH(int, pastEnd);
    QFETCH(ModalAnswerer::Answer, answer);
    QFETCH(bool, starts);
    QFETCH(int, finalType);
    QFETCH(QStringList, boxes);
    QFETCH(QString, notice);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    const QJsonObject detail = patched(harness.courseDetailWithStudents(students), patch);
    harness.setCourseDetail(detail);
    harness.answerDialogs(answer);
    harness.clock().set((secsOf(detail, "course_end_time") + pastEnd) * 1000);
    TestLogCapture log;

    QPointer<TQLiveBroadCastActivity> window = harness.open(type, QSize(1350, 800));
    QVERIFY(window);
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;

    if (starts) {
        QTRY_VERIFY(manager->isInitialised());
        QVERIFY(window);
        QCOMPARE(closed.count(), 0);
        // The engines follow the class type: above 0 the local ones.
        QCOMPARE(window->startType(), finalType);
        QCOMPARE(manager->getStartType(), finalType);
        QCOMPARE(manager->getRtcType(), 1);
        QCOMPARE(manager->getRtmType(), 4);
        // The post-delay tick was started: it still runs, or a loaded machine
        // has run it already (a class that is not live stops it at its
        // first tick).
        QVERIFY(window->isPostDelayTimerActive()
                || !log.messages().filter(QStringLiteral("TQLiveBroadCastActivity::timedPostDelayCheck")).isEmpty());
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        QVERIFY(course);
        QCOMPARE(course->participants.size(), students);
        QCOMPARE(window->windowTitle(), QStringLiteral("二次函数的图像与性质 (30001)"));
        QCOMPARE(window->coinsPerSecond(), course->price_per_hour / 3600.0);
        QVERIFY(course->mClassEntryStamp != 0);
        if (type == TQLiveBroadCastActivity::kRehearsal) {
            QCOMPARE(course->mPlayMode, 2);
            QCOMPARE(qint64(window->rehearsalSecondsToStart()),
                     secsOf(detail, "course_time") - harness.clock().now() / 1000 - 840);
        }
        if (!notice.isEmpty()) {
            QCOMPARE(ClassHarness::openNotices(), QStringList{notice});
            for (const CParticipantBean *p : course->participants)
                QCOMPARE(p->mShouldAudioOn, notice == kFreeNotice);
            QCOMPARE(course->mDefaultStudentAudioOn, notice == kFreeNotice);
            // The start owes the students one snapshot; the status timer's
            // first tick pays it, and a loaded machine may have run that
            // tick already.
            QCOMPARE(course->mSessionStatusDue, window->statusTickCount() == 0 ? 1 : 0);
        }
        // The on-line report went out once.
        QTRY_COMPARE(harness.service().requestsTo(ApiPaths::kPushCourseScheduleFeedback).size(), 1);
    } else {
        QTRY_VERIFY(window.isNull());
        QCOMPARE(closed.count(), 1);
    }
    QCOMPARE(harness.dialogTexts(), boxes);
}

void TestClassStart::keepBoardQuestion_data()
{
    QTest::addColumn<ModalAnswerer::Answer>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("moreMaterials"); // page-less materials added to the course

    QTest::newRow("keep") << ModalAnswerer::PressFirst << true << 0;
    QTest::newRow("start afresh") << ModalAnswerer::PressSecond << false << 0;
    QTest::newRow("dismissed starts afresh") << ModalAnswerer::Escape << false << 0;
    // Its detail is parsed off the GUI thread; the box spins an event loop
    // inside that reply's handling.
    QTest::newRow("keep, course of many materials") << ModalAnswerer::PressFirst << true << 1500;
    QTest::newRow("start afresh, course of many materials") << ModalAnswerer::PressSecond << false << 1500;
}

void TestClassStart::keepBoardQuestion()
{
    QFETCH(ModalAnswerer::Answer, answer);
    QFETCH(bool, kept);
    QFETCH(int, moreMaterials);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    QJsonObject detail = harness.fixtureCourseDetail();
    const QJsonArray materials = detail.value(QLatin1String("course_materials")).toArray();
    // The added materials follow the course's own, written as JSON text (in
    // the keys' order a JSON object writes them): building 1,500 objects and
    // writing the detail twice took a second of each such row under ASan.
    QByteArray listed = QJsonDocument(materials).toJson(QJsonDocument::Compact);
    listed.chop(1);
    for (int i = 0; i < moreMaterials; ++i) {
        if (i > 0 || !materials.isEmpty())
            listed += ',';
        listed += R"({"file_items":[],"material_file_process_state":0,"material_id":")";
        listed += QByteArray::number(800001 + i);
        listed += R"(","material_name":")";
        listed += QStringLiteral("课前导入 %1").arg(i + 1).toUtf8();
        listed += R"(","material_type":3,"number_of_page":0,"raw_material_id":")";
        listed += QByteArray::number(700001 + i);
        listed += R"(","videos":[]})";
    }
    listed += ']';
    detail.insert(QStringLiteral("course_materials"), QStringLiteral("@materials@"));
    StandInService::Reply reply = StandInService::Reply::ok(detail);
    reply.body.replace(QByteArray("\"@materials@\""), listed);
    const int replyBytes = reply.body.size();
    QCOMPARE(replyBytes > ServerReplyQueue::kInlineBytes, moreMaterials > 0);
    // The detail as ClassHarness::setCourseDetail() serves it.
    harness.service().setReply(ApiPaths::kGetCourseScheduleDetailForLecturer, reply);
    TestLogCapture log;

    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse);
    // A mark of the first class's record (a new record may reuse its address).
    TQDataModelBean::m_pOngoingCourse->mClassroomChangeCount = 4242;
    QVERIFY(harness.dialogTexts().isEmpty());
    QVERIFY(harness.close());

    harness.answerDialogs(answer);
    window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QTRY_VERIFY(window->context()->m_pRealTimeManager->isInitialised());
    QCOMPARE(harness.dialogTexts(), QStringList{QStringLiteral("|保存这节课之前的板书？|保留板书,重新开始")});
    QCOMPARE(window->keepsBoard(), kept);
    QCOMPARE(TQDataModelBean::m_pOngoingCourse->mClassroomChangeCount == 4242, kept);
    QCOMPARE(TQDataModelBean::m_pOngoingCourse->course_materials.size(), materials.size() + moreMaterials);
    // Each entry's reply was logged with its own body, after the box too.
    if (moreMaterials > 0) {
        const QString logged = QStringLiteral("response:(%1 bytes, not shown)").arg(replyBytes);
        QTRY_COMPARE(log.messages().filter(logged).size(), 2);
    }
}

void TestClassStart::connectGuard()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TestClock &clock = harness.clock();
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQRealTimeManager *realTime = window->context()->m_pRealTimeManager;
    QTRY_VERIFY(realTime->isInitialised());
    // The message channels are in: a connect while they are still joining
    // takes the reload path instead, which a slow machine may otherwise hit.
    QTRY_VERIFY(window->context()->dataConnected && !realTime->isDataChannelInterrupted());

    TestLogCapture log;
    const QString refused = QStringLiteral("connect RTC/RTM error for time");
    const QString accepted = QStringLiteral("connectToRealTimeNetworks start data engine");
    auto count = [&log](const QString &text) { return log.messages().filter(text).size(); };

    clock.advance(40000);
    window->connectToRealTimeNetworks();
    QCOMPARE(count(refused), 1);
    QCOMPARE(count(accepted), 0);

    clock.advance(1);
    window->connectToRealTimeNetworks();
    QCOMPARE(count(refused), 1);
    QCOMPARE(count(accepted), 1);

    // The accepted call restarted the guard.
    clock.advance(39999);
    window->connectToRealTimeNetworks();
    QCOMPARE(count(refused), 2);
}

void TestClassStart::interruptedDataChannelIsReloaded()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TestClock &clock = harness.clock();
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    QTRY_VERIFY(manager->isDataChannelLoggedIn());

    // The message channel drops the teacher's session (state 5, no kick-out).
    const std::string teacher = LoginManager::getUserID().toStdString() + "_rtm";
    QCOMPARE(rtsdk::StandInControl::forceConnectionState(teacher, 5, 2), 1);
    QTRY_VERIFY(manager->isDataChannelInterrupted());

    TestLogCapture log;
    clock.advance(TQLiveBroadCastActivity::kConnectGuardMs + 1);
    window->connectToRealTimeNetworks();
    QCOMPARE(log.messages().filter(QStringLiteral("restarting data engine on resume")).size(), 1);
    QVERIFY(!manager->isDataChannelLoggedIn());
    QVERIFY(timerIntervals(window).contains(TQLiveBroadCastActivity::kPostDelayReloadMs));

    // The post-delay tick loads it again, the last load being long past.
    window->timedPostDelayCheck();
    QTRY_VERIFY(manager->isDataChannelLoggedIn());
    QVERIFY(rtsdk::StandInControl::isOnline(teacher));
}

// Entering while the media network does not answer (the stand-in refuses
// every join of the class's media channel, as the relay does when it is
// gone): the join is tried again by the post-delay tick, at most every
// kMediaReloadGapMs, until it works, and the class starts teaching.
void TestClassStart::refusedMediaJoinIsTriedAgain()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TestClock &clock = harness.clock();
    const std::string channel = std::to_string(ClassHarness::kCourseScheduleID);
    rtsdk::StandInControl::setRtcJoinFault(-17, channel);
    TestLogCapture log;
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    const QString refused = QStringLiteral("TQRealTimeManager::loadRTC success -17");
    QTRY_COMPARE(log.messages().filter(refused).size(), 1);
    QTRY_VERIFY(manager->isDataChannelLoggedIn());
    QVERIFY(!manager->isRTCLoaded());
    QVERIFY(window->isPostDelayTimerActive());

    // Not before the gap: one attempt per kMediaReloadGapMs.
    window->timedPostDelayCheck();
    QCOMPARE(log.messages().filter(refused).size(), 1);
    clock.advance(TQLiveBroadCastActivity::kMediaReloadGapMs + 1);
    window->timedPostDelayCheck();
    QCOMPARE(log.messages().filter(refused).size(), 2);
    QVERIFY(window->isPostDelayTimerActive());

    // The network answers again: the next attempt joins. A course record
    // that names the other engine by now does not change the audio observer:
    // it is the chosen (Agora) engine's.
    rtsdk::StandInControl::setRtcJoinFault(0);
    TQDataModelBean::m_pOngoingCourse->data_channel = 2;
    clock.advance(TQLiveBroadCastActivity::kMediaReloadGapMs + 1);
    window->timedPostDelayCheck();
    QVERIFY(manager->isRTCLoaded());
    QVERIFY(log.messages().filter(QStringLiteral("should not set tessel audio frame observer")).isEmpty());
    QTRY_VERIFY(window->context()->mediaConnected);
    QTRY_VERIFY(window->context()->teachingStarted);
    QCOMPARE(rtsdk::StandInControl::rtcMembersOf(channel).size(), size_t(1));
}

void TestClassStart::lostMessageChannelIsShownUntilItIsBack()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QObject *notice = window->quickView()->rootObject()->findChild<QObject *>(QStringLiteral("dataChannelNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->property("visible").toBool());
    // The class start's own toasts are not looked at.
    clearAllToasts();
    const QString back = QStringLiteral("网络已恢复");

    // The channel goes (reconnecting, interrupted): a lasting notice, and no
    // toast.
    const std::string teacher = LoginManager::getUserID().toStdString() + "_rtm";
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    QSignalSpy kept(manager, &TQRealTimeManager::dataBacklogKept_signal);
    QSignalSpy sentLate(manager, &TQRealTimeManager::dataBacklogSent_signal);
    QCOMPARE(rtsdk::StandInControl::forceConnectionState(teacher, 4, 5), 1);
    QTRY_VERIFY(notice->property("visible").toBool());
    // It says that what she does meanwhile goes out once it is back.
    QStringList shown;
    for (QObject *child : notice->findChildren<QObject *>())
        if (!child->property("text").toString().isEmpty())
            shown << child->property("text").toString();
    QCOMPARE(shown, QStringList{QStringLiteral("网络已断开，正在重新连接……学生暂时收不到板书，断线期间的操作会在恢复后发给学生")});
    // Still there a while later: it lasts as long as the channel is down
    // (the wait ends, and the test fails, the moment it goes).
    QVERIFY(!QTest::qWaitFor([notice] { return !notice->property("visible").toBool(); },
                             CToast::kDefaultDuration / 3));
    QVERIFY(!toastTextsOf(window).contains(back));

    // Back: the notice goes, a short toast says so, once; when the class
    // sent anything meanwhile (its snapshots), only after that went out,
    // and saying so.
    QCOMPARE(rtsdk::StandInControl::forceConnectionState(teacher, 3, 2), 1);
    QTRY_VERIFY(!notice->property("visible").toBool());
    QTRY_COMPARE(toastTextsOf(window).filter(QRegularExpression(QStringLiteral("^") + back)).size(), 1);
    const QString toast = toastTextsOf(window).filter(QRegularExpression(QStringLiteral("^") + back)).first();
    if (kept.isEmpty()) {
        QCOMPARE(toast, back);
    } else {
        QCOMPARE(sentLate.size(), 1);
        QCOMPARE(sentLate.first().at(1).toInt(), 0);
        QCOMPARE(toast, QStringLiteral("网络已恢复，断线期间的%1条消息已补发给学生").arg(sentLate.first().at(0).toInt()));
    }
}

void TestClassStart::forcedStartOnTheFifteenthTick()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    // A window never shown: no board, no resize, so no deferred redraw keeps
    // the post-delay tick alive; only the pending forced start may.
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(), false);
    QJsonObject detail = harness.fixtureCourseDetail();
    window->lbca_handleCourseScheduleDetail_slot(detail);
    QVERIFY(window->isPostDelayTimerActive());
    QVERIFY(timerIntervals(window).contains(TQLiveBroadCastActivity::kPostDelayMs));

    // The ticks run here, without the event loop, so no network report can
    // start teaching in between.
    for (int tick = 1; tick < TQLiveBroadCastActivity::kForceStartTicks; ++tick) {
        window->timedPostDelayCheck();
        QVERIFY2(window->isPostDelayTimerActive(), qPrintable(QStringLiteral("tick %1").arg(tick)));
        QVERIFY(!window->context()->teachingStarted);
    }
    QVERIFY(!ClassHarness::openNotices().contains(kForceStartNotice));

    window->timedPostDelayCheck();
    QVERIFY(window->context()->teachingStarted);
    QVERIFY(ClassHarness::openNotices().contains(kForceStartNotice));
    // Nothing else pending: the tick stops.
    QVERIFY(!window->isPostDelayTimerActive());

    // Once only.
    window->checkForceStartTeaching();
    QCOMPARE(ClassHarness::openNotices().filter(kForceStartNotice).size(), 1);
}

void TestClassStart::balanceBoxesShareOneUnit()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    harness.answerDialogs(ModalAnswerer::PressFirst);
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(), false);
    QJsonObject detail = patched(harness.courseDetailWithStudents(1),
                                 {{"pay_for_communication", 1}, {"l_balance", 1050}, {"price_per_hour", 150}});
    window->lbca_handleCourseScheduleDetail_slot(detail);
    QCOMPARE(harness.dialogTexts().size(), 1);
    QVERIFY2(harness.dialogTexts().at(0).contains(QStringLiteral("当前余额10.5元，本节课正式生人数1人，预计可以使用420分钟")),
             qPrintable(harness.dialogTexts().at(0)));

    // The warning takes the balance as the service sends it: the same fen.
    TQDataModelBean::m_pOngoingCourse->participants.at(0)->mClassJoinedInData = true;
    window->showBalanceWarning(1050, 0);
    QVERIFY(!ClassHarness::openNotices().filter(QStringLiteral("当前余额")).size());
    window->showBalanceWarning(10, 0);
    QVERIFY(ClassHarness::openNotices().contains(
        QStringLiteral("|当前余额0.1元，本节课正式生人数1人，预计可以使用4分钟")));
}

void TestClassStart::liveStreamTimers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("secondsToStart");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QList<qint64>>("intervals");

    QTest::newRow("waiting") << 1 << 60 << 2700 << QList<qint64>{65000};
    // 3,000,000 s in ms is beyond an int: the check waits as long as a timer can.
    QTest::newRow("far-off start") << 1 << 3000000 << 2700 << QList<qint64>{INT_MAX};
    QTest::newRow("running") << 2 << 0 << 2700 << QList<qint64>();
    QTest::newRow("ended") << 4 << 0 << 2700 << QList<qint64>{10000};
    QTest::newRow("start and length used up") << 2 << -2700 << 2700 << QList<qint64>{10000};
    QTest::newRow("waiting and over") << 1 << -3000 << 2700 << QList<qint64>{0, 10000};
}

void TestClassStart::liveStreamTimers()
{
    QFETCH(int, status);
    QFETCH(int, secondsToStart);
    QFETCH(int, duration);
    QFETCH(QList<qint64>, intervals);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kRecordedLesson, QSize(), false);
    const QList<qint64> before = timerIntervals(window);
    TQLiveStreamInfo info;
    info.course_schedule_status = status;
    info.seconds_to_start = secondsToStart;
    info.duration = duration;
    window->onCourseLiveStreamInfoGet(info);
    QList<qint64> added = timerIntervals(window);
    for (qint64 interval : before)
        added.removeOne(interval);
    std::sort(added.begin(), added.end());
    QCOMPARE(added.size(), intervals.size());
    // Long timers are kept to the second.
    for (int i = 0; i < added.size(); ++i)
        QVERIFY2(qAbs(added.at(i) - intervals.at(i)) <= 1000, qPrintable(QString::number(added.at(i))));
}

void TestClassStart::classStartsAndReachesAStudent()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    // Both networks joined through the stand-in SDK.
    QTRY_VERIFY(manager->isRTCLoaded() && manager->isDataChannelLoggedIn());
    QVERIFY(SimStudent::waitUntil([student] {
        // In both channels.
        return student->events().filter(QStringLiteral("member joined %1").arg(LoginManager::getUserID())).size() >= 2;
    }));

    // The real-time adapter starts teaching when both report; a second call
    // does nothing.
    window->startTeachingOrLearning();
    QVERIFY(window->context()->teachingStarted);
    window->startTeachingOrLearning();

    // Control actions are spaced and wait out a drawing pause; the class's
    // status tick counts the pause down and sends what waits.
    const bool received = SimStudent::waitUntil([student, manager] {
        manager->countDownDrawingPause();
        manager->sendPendingControlActions();
        for (const SimStudent::Envelope &envelope : student->envelopes())
            if (envelope.tqMsg.contains(QStringLiteral("[-1,119,0]")))
                return true;
        return false;
    });
    QVERIFY(received);
    int clearAlls = 0;
    for (const SimStudent::Envelope &envelope : student->envelopes())
        if (envelope.tqMsg.contains(QStringLiteral("[-1,119,0]")) && !envelope.peer
            && envelope.channel == student->mainChannel())
            ++clearAlls;
    QCOMPARE(clearAlls, 1);
    QVERIFY(window->context()->m_pCameraPlayer);
}

void TestClassStart::onlineStudentsEnterTheVideoRoom_data()
{
    QTest::addColumn<StartOrder>("order");
    QTest::addColumn<bool>("cameraOn");
    // The message channel lists the students before the media engine has
    // joined: the adapter leaves them out, the start lets them in.
    QTest::newRow("data before media") << StartOrder::DataFirst << true;
    // The teacher's message channel fails its first login and is loaded again
    // after the media engine joined: teaching starts on the channel's join and
    // the students are listed after it.
    QTest::newRow("media before data") << StartOrder::MediaFirst << false;
    // The media engine never reports: the post-delay tick forces the start.
    QTest::newRow("forced start") << StartOrder::Forced << true;
}

void TestClassStart::onlineStudentsEnterTheVideoRoom()
{
    QFETCH(StartOrder, order);
    QFETCH(bool, cameraOn);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    LiveConfig *config = LiveConfig::getInstance();
    const int cameraBefore = config->camera_on;
    config->camera_on = cameraOn ? 1 : 0;
    const auto restoreCamera = qScopeGuard([&] { config->camera_on = cameraBefore; });
    // The course's three students are in the class's channels first.
    const QList<int> students{20001, 20002, 20003};
    for (int uid : students)
        QVERIFY(harness.addStudent(uid));
    const std::string teacher = LoginManager::getUserID().toStdString() + "_rtm";
    if (order == StartOrder::MediaFirst)
        rtsdk::StandInControl::setLoginFault(rtsdk::FaultMode::FailLater, 1, teacher);
    else
        rtsdk::StandInControl::holdRtcJoinReports(true);
    TestLogCapture log;
    TestClock &clock = harness.clock();

    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    TQLiveBroadCastContext *context = window->context();
    const auto online = [&students] {
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        for (int uid : students)
            if (!course || !course->getParticipant(uid) || !course->getParticipant(uid)->mClassJoinedInData)
                return false;
        return true;
    };
    switch (order) {
    case StartOrder::DataFirst:
        QTRY_VERIFY(context->dataConnected && online());
        QVERIFY(!context->mediaConnected && !context->teachingStarted);
        rtsdk::StandInControl::holdRtcJoinReports(false);
        break;
    case StartOrder::MediaFirst:
        QTRY_VERIFY(context->mediaConnected);
        QTRY_VERIFY(!log.messages().filter(QStringLiteral("rtm disconnected or login failed")).isEmpty());
        QVERIFY(!context->dataConnected && !context->teachingStarted);
        rtsdk::StandInControl::setLoginFault(rtsdk::FaultMode::Off, 0, teacher);
        clock.advance(TQLiveBroadCastActivity::kDataChannelReloadGapMs + 1);
        window->timedPostDelayCheck();
        break;
    case StartOrder::Forced:
        QTRY_VERIFY(context->dataConnected && online());
        for (int tick = 0; tick < TQLiveBroadCastActivity::kForceStartTicks && !context->teachingStarted; ++tick)
            window->timedPostDelayCheck();
        QVERIFY(context->teachingStarted);
        QVERIFY(!context->mediaConnected);
        break;
    }
    QVERIFY(harness.waitForTeaching());
    QVERIFY(online());

    // Everyone online is in the video room, counted once, and the page's
    // interactive area shows a tile for each.
    TQUserListManager *list = window->userListManager();
    QTRY_COMPARE(list->getRemoteUserCount(), students.size());
    QQuickItem *area = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("userListLayout"));
    QVERIFY(area);
    QTRY_COMPARE(area->property("tileCount").toInt(), students.size());
    for (int uid : students) {
        QVERIFY(list->hasRemoteUser(uid));
        QVERIFY(TQDataModelBean::m_pOngoingCourse->getParticipant(uid)->mSelectedToVideoRoom);
    }
    // The camera as the settings say, however teaching started.
    QVERIFY(context->m_pCameraPlayer);
    QCOMPARE(context->m_pCameraPlayer->isPreviewing(), cameraOn);
    QCOMPARE(TQDataModelBean::m_pOngoingCourse->mTeacherVideoOff, !cameraOn);
}

QTEST_MAIN(TestClassStart)
#include "tst_classstart.moc"

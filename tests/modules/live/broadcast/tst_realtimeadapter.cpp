// The class window's real-time adapter against simulated students: a real
// real-time manager (owned by a real class context) over the stand-in SDK,
// the adapter as its delegate, a course record with three listed students
// and a board history of 30 actions, and SimStudent peers that write their
// envelopes from literal texts. What the adapter did is read back from the
// course, the participants, the stage-time tracker, the writing manager, the
// log and what the other students receive. No class window: the calls that
// go to the window are left out here.
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"

#include "actions/TQActionsFromNet.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"
#include "rtsdk/StandInControl.h"

#include "CourseWithHistory.h"
#include "SimStudent.h"
#include "TestLogCapture.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kTeacher = 900;
constexpr int kMing = 42;    // remark name 小明, holds the writing right
constexpr int kBob = 43;     // nick name Bob only
constexpr int kAnon = 45;    // listed, but no user-id text
constexpr int kStranger = 44; // not listed
constexpr long kSchedule = 678;
// Board action indexes run from 0 to 29, so the rows of historyRequest_data() treat 29 as the last
// one and expect 30 to be refused.
constexpr int kHistory = 30;

// Stands between the comma-separated head of a public message, such as "0,42,1,", and its text.
// kNextMessage goes between two such messages packed into one envelope.
const QString kBodyMark = QStringLiteral("&#12&+-X?");
const QString kNextMessage = QStringLiteral("!;<&8&yc$");

// A timeout is reported only through the returned value, so every caller has to check it.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    return SimStudent::waitUntil(done, timeoutMs);
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A stroke piece of the student's board with its drawing index.
QString lineText(int index)
{
    // Everything but the index is fixed, so two strokes differ only in their place in the drawing
    // sequence: lineText(2) begins with "[2,0,501".
    return QStringLiteral("[%1,0,501,0,0,0,3280,2080,3,1,0,42,0,5,FF0000FF,0,(100,100,0),(200,200,0)]").arg(index);
}

QString imageText()
{
    TQDrawActionDrawImage image;
    image.url = "http://127.0.0.1/photo.jpg";
    std::string text;
    image.toString(text);
    return QString::fromStdString(text);
}

} // namespace

// init() builds a fresh course, context, service, adapter and log capture for each test function
// and each data row, and cleanup() takes them down, so counts such as "one public message" start
// from zero. A test usually gets its peers from student(), sends through sendAndSettle() and reads
// the effect back as text with observe().
class TestRealTimeAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dispatch_data();
    void dispatch();
    void envelopeOrder();
    void historyRequest_data();
    void historyRequest();
    void publicMessageRelayed();
    void durations();
    void presence();
    void answers_data();
    void answers();
    void candidatesOrder();
    void videoRoomBookkeeping();
    void manyEnvelopesLeaveNothing();

private:
    // Enters the peer on first use and returns the same one afterwards. It stays owned by
    // m_students, so the pointer is good until cleanup() clears the map. Null means that entering
    // failed or was not seen in time.
    SimStudent *student(int uid);
    // Sends and waits until the adapter has taken everything sent before:
    // a fallback report of flag 0 from the same student goes last.
    bool sendAndSettle(SimStudent *from, const QByteArray &text);
    // A receiver of -1 addresses everybody; otherwise it is the user id the batch is meant for.
    QByteArray envelope(SimStudent *from, const QString &msg, int type, qint64 receiver = -1);
    // One aspect of what the adapter changed, as text.
    QString observe(const QString &what, int uid) const;
    // Null for a user the course does not know, such as the stranger before he has entered.
    CParticipantBean *participant(int uid) const { return m_course->getParticipant(uid); }

    // Owned here although it is a raw pointer: cleanup() deletes it, after everything that works
    // on it is gone.
    CourseDetailBean *m_course = nullptr;
    // The order of these three matters: the service is given the context, and the adapter is given
    // both, as plain pointers. They are built in this order and must be destroyed in the reverse
    // one.
    std::unique_ptr<TQLiveBroadCastContext> m_context;
    std::unique_ptr<TQBroadCastMethodService> m_service;
    std::unique_ptr<TQBroadCastRealTimeInterface> m_adapter;
    std::map<int, std::unique_ptr<SimStudent>> m_students;
    // Held by pointer so that a test can end the capture early, as manyEnvelopesLeaveNothing()
    // does; the reset in cleanup() then does nothing.
    std::unique_ptr<TestLogCapture> m_log;
    // The last stamp handed out. envelope() raises it before use, so a test that stamps envelopes
    // itself has to move it along, as envelopeOrder() does.
    qint64 m_nextTm = 0;
};

// The login is shared by the whole process, so it is set once for all tests. It makes user 900 the
// teacher: a batch addressed to 900 is for this side, and relayed messages come from 900.
void TestRealTimeAdapter::initTestCase()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(kTeacher)}, {"user_nick_name", "T"}}}});
    QCOMPARE(LoginManager::getUserID(), QString::number(kTeacher));
}

void TestRealTimeAdapter::init()
{
    rtsdk::StandInControl::reset();
    m_log = std::make_unique<TestLogCapture>();
    m_course = newCourseWithHistory(kSchedule, kHistory);
    const struct
    {
        int uid;
        const char *remark;
        const char *nick;
        bool idText;
    } listed[] = {{kMing, "小明", "Ming", true}, {kBob, "", "Bob", true}, {kAnon, "", "Anon", false}};
    for (const auto &entry : listed) {
        auto *p = new CParticipantBean;
        // "0" is the value a student carries here. A sender the course does not list first gets a
        // placeholder with "4", which sendAndSettle() looks for.
        p->bystander = "0";
        p->mUserId = entry.uid;
        p->remarkName = entry.remark;
        p->userBriefInfo.userNickName = entry.nick;
        if (entry.idText)
            p->userBriefInfo.userId = std::to_string(entry.uid);
        m_course->participants.append(p);
        m_course->addUserToHashMap(p);
    }
    // Registered by id even without a user-id text.
    if (!m_course->getParticipant(kAnon)) {
        // This relies on kAnon being the last entry of the table above. An entry added after him
        // would be registered under his id instead.
        auto *anon = m_course->participants.last();
        m_course->mUserMap[kAnon] = anon;
    }
    // Starts below zero on purpose: one raised hand must give 1 and not -2. Tests that count hands
    // therefore see 1 after the first one that is accepted.
    participant(kMing)->handRaiseNum = -3;
    // Published before the context, service and adapter are built, so the course is in place from
    // their first step on.
    TQDataModelBean::m_pOngoingCourse = m_course;

    m_context = std::make_unique<TQLiveBroadCastContext>();
    // student() gives every peer the same schedule id, so that the peers and this manager meet in
    // one class.
    m_context->courseScheduleID = int(kSchedule);
    m_service = std::make_unique<TQBroadCastMethodService>(nullptr, m_context.get());
    m_adapter = std::make_unique<TQBroadCastRealTimeInterface>(m_service.get(), m_context.get());
    // Ming's strokes are read back from this manager's buffer by the "writing" aspect of
    // observe().
    m_context->m_pStudentWritingManager->setStudentWritingEnabled(true, kMing);
    TQRealTimeManager *manager = m_context->m_pRealTimeManager;
    // The delegate is set before the manager is started and the channel loaded, so that no
    // connection event is raised while nobody listens.
    manager->setDelegate(m_adapter.get());
    manager->init(0, 1, 4);
    manager->loadDataChannel();
    QVERIFY(waitFor([this] { return m_context->dataConnected; }));
    // The media side stays down until presence() reports it connected by a direct call.
    QVERIFY(!m_context->mediaConnected);
    // Stamps start at the present time because one far away from it is treated as not being the
    // student's clock, which envelopeOrder() tests on its own.
    m_nextTm = QDateTime::currentMSecsSinceEpoch();
}

// The peers leave first, and what their leaving sets off is waited for and delivered while the
// adapter still exists. Only then is the delegate cleared and the adapter destroyed, ahead of the
// service and context it points to.
void TestRealTimeAdapter::cleanup()
{
    for (auto &entry : m_students)
        entry.second->leave();
    m_students.clear();
    rtsdk::StandInControl::waitIdle();
    QCoreApplication::processEvents();
    m_context->m_pRealTimeManager->clearDelegate();
    m_adapter.reset();
    m_service.reset();
    m_context.reset();
    // Objects given to deleteLater() are destroyed now, before the course that they may still
    // point to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rtsdk::StandInControl::reset();
    // Cleared before the delete so that the global pointer never refers to a destroyed course.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
    m_course = nullptr;
    m_log.reset();
}

SimStudent *TestRealTimeAdapter::student(int uid)
{
    // operator[] creates an empty slot for a new id, and the reference stays valid because a
    // std::map does not move its entries.
    std::unique_ptr<SimStudent> &slot = m_students[uid];
    if (!slot) {
        slot = std::make_unique<SimStudent>(uid, kSchedule);
        if (!slot->enter())
            return nullptr;
        // The text is searched for as a substring, which tells the users apart because the ids
        // here all have two digits: an id of 4 would also match the line of 42.
        const QString joined = QStringLiteral("userGetOnlineData userId=%1").arg(uid);
        // Entering alone is not enough. Until the receiving side has logged the user as online, a
        // test could send or check before his arrival has been handled.
        if (!waitFor([this, joined] { return !m_log->messages().filter(joined).isEmpty(); }))
            return nullptr;
    }
    return slot.get();
}

// The sender is not part of the text; he is whoever sends it. All students share one rising stamp,
// so no envelope made here repeats an earlier time or goes back behind one.
QByteArray TestRealTimeAdapter::envelope(SimStudent *from, const QString &msg, int type, qint64 receiver)
{
    Q_UNUSED(from)
    return SimStudent::envelopeText(msg, type, receiver, ++m_nextTm);
}

bool TestRealTimeAdapter::sendAndSettle(SimStudent *from, const QByteArray &text)
{
    const QString marker = QStringLiteral("userID %1, fallback 0").arg(from->uid());
    // The marker is traced in full only so many times a minute: a fresh
    // minute for every one.
    SenderLog::flush();
    // Counting the marker lines already there, instead of clearing the log, keeps earlier lines
    // for tests that read them later and stops an old marker from ending this wait.
    const int before = m_log->messages().filter(marker).size();
    if (from->sendText(text) != 0 || from->sendText(envelope(from, "[-1,159,0,0]", 1)) != 0)
        return false;
    // What a sender the course does not list says waits for the service to
    // know him; the class window merges his record and hands it on when the
    // look-up answers, as it does here for the stranger.
    const int uid = from->uid();
    // The captures by reference are fine because the condition runs only during this call. A
    // missing marker makes the result false.
    return waitFor([&] {
        CParticipantBean *placeholder = uid == kStranger ? participant(uid) : nullptr;
        // Checked on every turn of the wait, since the placeholder may appear late. Once the bean
        // carries another value than "4", the look-up is not answered again.
        if (placeholder && placeholder->bystander == "4") {
            CParticipantBean record;
            record.mUserId = uid;
            record.bystander = "0";
            record.userBriefInfo.userId = std::to_string(uid);
            record.userBriefInfo.userNickName = "Stranger";
            m_course->transferNewlyAddedParticipant(&record);
            m_adapter->participantLookedUp(uid, true);
        }
        return m_log->messages().filter(marker).size() > before;
    });
}

// Each aspect becomes one short text, so a single column of dispatch_data() can hold the expected
// value of any of them. Apart from "hand", "writing" and "public", the aspects read the
// participant directly, so the uid must be known to the course.
QString TestRealTimeAdapter::observe(const QString &what, int uid) const
{
    const CParticipantBean *p = participant(uid);
    // The count, then whether a time was noted: "-3,0" is the state init() leaves for Ming, "1,1"
    // the one after his first hand.
    if (what == QLatin1String("hand"))
        return p ? QStringLiteral("%1,%2").arg(p->handRaiseNum).arg(flag(p->mTimeStampHandRaised > 0)) : "none";
    if (what == QLatin1String("writing")) {
        const TQStudentWritingBuffer *b = m_context->m_pStudentWritingManager->buffer(uid);
        // -1 means there is no buffer for this user, which differs from 0, a buffer with nothing
        // waiting.
        return QString::number(b ? int(b->pending.size()) : -1);
    }
    if (what == QLatin1String("private")) {
        // Shows the number of messages, the unread flag, and the name and text of the newest one.
        if (p->mArrayOfPrivateMessages.isEmpty())
            return QStringLiteral("0");
        const TQInClassMessage *m = p->mArrayOfPrivateMessages.last();
        return QStringLiteral("%1,%2,%3:%4")
            .arg(p->mArrayOfPrivateMessages.size())
            .arg(flag(p->mHasNewPrivateMessages))
            .arg(QString::fromStdString(m->mFromUserName), QString::fromStdString(m->mMessageBody));
    }
    if (what == QLatin1String("public")) {
        if (m_course->mPublicMessages.isEmpty())
            return QStringLiteral("0");
        // The stored sender id is shown as well, because it can differ from the id written in the
        // message itself.
        const TQInClassMessage *m = m_course->mPublicMessages.last();
        return QStringLiteral("%1,%2,%3:%4")
            .arg(m_course->mPublicMessages.size())
            .arg(m->mFromUserID)
            .arg(QString::fromStdString(m->mFromUserName), QString::fromStdString(m->mMessageBody));
    }
    if (what == QLatin1String("class")) {
        const TQStageTimeRecord *r = m_course->mStageTimeTracker->record(uid);
        return QStringLiteral("data %1, %2")
            .arg(flag(p->mClassJoinedInData))
            .arg(r ? QStringLiteral("state %1, start %2").arg(r->state).arg(flag(r->classSpan.start > 0))
                   : QStringLiteral("no record"));
    }
    if (what == QLatin1String("background")) {
        const TQStageTimeRecord *r = m_course->mStageTimeTracker->record(uid);
        QString shown = QStringLiteral("none");
        if (r && r->spans.count(TQStageTimeSpan::kInBackground)) {
            const QList<TQStageTimeSpan> &spans = r->spans.at(TQStageTimeSpan::kInBackground);
            // An end of -1 marks a span that is still running.
            if (!spans.isEmpty())
                shown = spans.last().end == -1 ? QStringLiteral("open") : QStringLiteral("closed");
        }
        return QStringLiteral("%1,%2").arg(flag(p->mTimeStampInBackground > 0), shown);
    }
    if (what == QLatin1String("device"))
        return QStringLiteral("%1%2%3,%4,%5,%6,%7,%8")
            .arg(flag(p->mCameraPermitted), flag(p->mPhotoRollPermitted), flag(p->mMicrophonePermitted))
            .arg(p->mClientDeviceType)
            .arg(p->mClientUsingVersion)
            .arg(p->mClientNewestVersion)
            .arg(p->mStudentBalance)
            .arg(flag(p->mReportedFlag));
    if (what == QLatin1String("video"))
        return QStringLiteral("%1,%2,%3").arg(p->mVideoState).arg(p->mVideoReason).arg(flag(p->mTimeStampVideoStateChanged > 0));
    // An aspect misspelt in a table yields a text that matches no expected value, so the row fails
    // instead of passing unnoticed.
    return QStringLiteral("unknown aspect ") + what;
}

// Each row sends one envelope and names the aspect to read, whose it is and the text expected.
// Sender and "whose" can differ, to show that a report about somebody else leaves him alone.
void TestRealTimeAdapter::dispatch_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("receiver");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("whose");
    QTest::addColumn<QString>("expected");

    // Declared as qint64 because QTest requires a value to have exactly the type of its column; a
    // plain -1 would be an int.
    const qint64 all = -1;
    // Index 1 arrives while index 0 is still missing, so the stroke stays pending and the count is
    // 1.
    QTest::newRow("stroke to the writing manager, waiting for its gap")
        << kMing << lineText(1) << 0 << all << "writing" << kMing << "1";
    QTest::newRow("stroke and save in one envelope")
        << kMing << lineText(1) + ",[2,2,501,0,0,42,5]" << 0 << all << "writing" << kMing << "2";
    // Ming starts at -3. The negative count is taken as 0 and the hand adds one, so the result is
    // 1.
    QTest::newRow("raised hand counts from a negative count as 0")
        << kMing << "[-1,110,42]" << 3 << all << "hand" << kMing << "1,1";
    QTest::newRow("batch for the teacher is handled")
        << kMing << "[-1,110,42]" << 3 << qint64(kTeacher) << "hand" << kMing << "1,1";
    // Sent by Ming but addressed to Bob, so Ming's count stays at the -3 of init() and no time is
    // noted.
    QTest::newRow("batch for another student is dropped")
        << kMing << "[-1,110,42]" << 3 << qint64(kBob) << "hand" << kMing << "-3,0";
    // The hand arrives while the stranger is still a placeholder. It must be kept and counted
    // after sendAndSettle() has answered the look-up.
    QTest::newRow("unknown sender is added and handled once looked up")
        << kStranger << "[-1,110,44]" << 3 << all << "hand" << kStranger << "1,1";
    QTest::newRow("private message named by the remark")
        << kMing << "你好" << 2 << all << "private" << kMing << "1,1,小明:你好";
    QTest::newRow("private message named by the nick name")
        << kBob << "hi" << 2 << all << "private" << kBob << "1,1,Bob:hi";
    QTest::newRow("public message stored")
        << kMing << "0,42,1," + kBodyMark + "大家好" << 5 << all << "public" << kMing << "1,42,小明:大家好";
    // The message's own head says 43, but Ming sent the envelope: 42 and Ming's remark name are
    // stored, so nobody can speak under another student's id.
    QTest::newRow("public message carries the envelope's sender")
        << kMing << "0,43,1," + kBodyMark + "I am Bob" << 5 << all << "public" << kMing << "1,42,小明:I am Bob";
    QTest::newRow("two public messages neither stored nor relayed")
        << kMing << "0,42,1," + kBodyMark + "a" + kNextMessage + "0,42,2," + kBodyMark + "b" << 5 << all << "public"
        << kMing << "0";
    QTest::newRow("join opens the class span") << kMing << "[0,127,0]" << 3 << all << "class" << kMing
                                               << "data 1, state 0, start 1";
    // The peer has entered the room but sent no join action, so the span gets an end without a
    // start: start 0. State 1 is the tracker's "left".
    QTest::newRow("leave closes it") << kMing << "[0,128,0]" << 3 << all << "class" << kMing
                                     << "data 0, state 1, start 0";
    QTest::newRow("background opens a span") << kMing << "[0,152,0,0]" << 3 << all << "background" << kMing
                                             << "1,open";
    // Both actions travel in one envelope and are applied in order: the second resets the time
    // noted by the first and ends the span it opened.
    QTest::newRow("background and foreground close it")
        << kMing << "[0,152,0,0],[0,153,0]" << 3 << all << "background" << kMing << "0,closed";
    // The 1 in the 0,1,0 after 157 ends up in the photo roll permission, giving "010". The 0
    // before the 100 is not shown by observe(); 100, 300, 310 and 55 are the device type, the
    // version in use, the newest version and the balance.
    QTest::newRow("device report") << kMing << "[-1,157,0,1,0,0,100,300,310,55,0,0,0,1]" << 1 << all << "device"
                                   << kMing << "010,100,300,310,55,1";
    // The last two numbers become video state 2 and reason 5, and the time of the change is noted.
    QTest::newRow("camera state as a media engine report")
        << kMing << "[-1,166,42,2,5]" << 1 << all << "video" << kMing << "2,5,1";
    // Ming reports on 43, so Bob keeps the values of an untouched bean: state 0, reason 4, no
    // time.
    QTest::newRow("camera state of another student ignored")
        << kMing << "[-1,166,43,2,5]" << 1 << all << "video" << kBob << "0,4,0";
    // Action 101 is passed over by itself; the raised hand behind it in the same envelope still
    // counts.
    QTest::newRow("teacher's own control action is no student's")
        << kMing << "[-1,101,42],[-1,110,42]" << 3 << all << "hand" << kMing << "1,1";
}

void TestRealTimeAdapter::dispatch()
{
    QFETCH(int, sender);
    QFETCH(QString, msg);
    QFETCH(int, type);
    QFETCH(qint64, receiver);
    QFETCH(QString, what);
    QFETCH(int, whose);
    QFETCH(QString, expected);
    SimStudent *from = student(sender);
    QVERIFY(from);
    QVERIFY(sendAndSettle(from, envelope(from, msg, type, receiver)));
    QCOMPARE(observe(what, whose), expected);
}

void TestRealTimeAdapter::envelopeOrder()
{
    SimStudent *ming = student(kMing);
    QVERIFY(ming);
    // Well ahead of the stamps handed out so far, so the first envelope below is certainly new and
    // only its repetition can be the copy.
    const qint64 t = m_nextTm + 1000;
    // The same control envelope twice (as over both paths): counted once; an
    // older one is no copy (his clock may have been put back): counted too.
    const QByteArray hand = SimStudent::envelopeText("[-1,110,42]", 3, -1, t);
    // From -3 the first hand gives 1, the identical second one is dropped, and the one stamped t -
    // 1 gives 2.
    QVERIFY(ming->sendText(hand) == 0);
    QVERIFY(ming->sendText(hand) == 0);
    QVERIFY(ming->sendText(SimStudent::envelopeText("[-1,110,42]", 3, -1, t - 1)) == 0);
    // Drawing envelopes with that same time are all handled.
    QVERIFY(ming->sendText(SimStudent::envelopeText(lineText(1), 0, -1, t)) == 0);
    QVERIFY(ming->sendText(SimStudent::envelopeText(lineText(2), 0, -1, t)) == 0);
    // Moves the shared counter up to t, so that the settling envelopes are stamped t + 1 and t + 2
    // and are not taken for copies.
    m_nextTm = t;
    // The first report carries flag 1, so it cannot be mistaken for the marker with flag 0 that
    // ends the wait.
    QVERIFY(sendAndSettle(ming, envelope(ming, "[-1,159,1,0]", 1)));
    QCOMPARE(observe("hand", kMing), QStringLiteral("2,1"));
    QCOMPARE(observe("writing", kMing), QStringLiteral("2"));
    // Exactly one line about a dropped envelope: the copy. Neither the older hand nor the two
    // strokes with the same time may add another.
    QCOMPARE(m_log->messages().filter("uid=42 tqTm=").size(), 1);

    // A time far in the future is his envelope, but not his clock: it
    // silences nobody, and the log says so.
    const qint64 future = t + 10LL * 365 * 24 * 3600 * 1000;
    // From here on the log holds only what the future stamp and the rejoin cause, and the counts
    // below depend on that.
    m_log->clear();
    QVERIFY(ming->sendText(SimStudent::envelopeText("[-1,110,42]", 3, -1, future)) == 0);
    // Polled because no marker was sent: the future envelope has to be seen on its own before a
    // normal one follows it.
    QTRY_COMPARE(observe("hand", kMing), QStringLiteral("3,1"));
    // This stamp lies ten years behind the previous one. Had the future time been taken as his
    // clock, this hand would be measured against it; it must simply count, giving 4.
    QVERIFY(sendAndSettle(ming, envelope(ming, "[-1,110,42]", 3)));
    QCOMPARE(observe("hand", kMing), QStringLiteral("4,1"));
    QCOMPARE(m_log->messages().filter(QStringLiteral("student 42 stamped 1 envelopes far from his clock (last %1").arg(future)).size(), 1);
    QCOMPARE(m_log->messages().filter("a copy or a replay").size(), 0);
    // A rejoin starts his clock afresh.
    ming->leave();
    // Enters the same peer again directly, since student() would return him without doing so.
    QVERIFY(ming->enter());
    // The trace of his first entry was removed with the log above, so a match here can only come
    // from the rejoin.
    QVERIFY(waitFor([this] { return !m_log->messages().filter("userGetOnlineData userId=42").isEmpty(); }));
    QVERIFY(sendAndSettle(ming, envelope(ming, "[-1,110,42]", 3)));
    QCOMPARE(observe("hand", kMing), QStringLiteral("5,1"));
}

void TestRealTimeAdapter::historyRequest_data()
{
    QTest::addColumn<QString>("msg");
    // The expected log lines in order, each given by its ending.
    QTest::addColumn<QStringList>("ranges");
    // Without page traces the proper start is the last action.
    QTest::newRow("from the start: fast first, then slow")
        << "[-1,107,0,0]" << QStringList{"fast mode (29, 29)", "slow mode (0, 28)"};
    // The second number does not limit the reply: a request for 5 to 9 is served from 5 to the
    // last index, 29.
    QTest::newRow("from an index: fast only") << "[-1,107,5,9]" << QStringList{"fast mode (5, 29)"};
    QTest::newRow("the last index") << "[-1,107,29,0]" << QStringList{"fast mode (29, 29)"};
    // The start must lie within 0 to 29. A refusal leaves a single log line and sends no chat.
    QTest::newRow("before the history: refused")
        << "[-1,107,-3,0]" << QStringList{"request (-3, 0) outside 0..29 refused"};
    QTest::newRow("past its end: refused") << "[-1,107,30,40]" << QStringList{"request (30, 40) outside 0..29 refused"};
}

void TestRealTimeAdapter::historyRequest()
{
    QFETCH(QString, msg);
    QFETCH(QStringList, ranges);
    // Put into the course directly, so it counts as chat from before the request and was not
    // relayed to anyone by this test.
    auto *message = new TQInClassMessage;
    message->mMessageBody = "earlier";
    message->mFromUserID = kBob;
    m_course->addPublicMessage(message);
    SimStudent *ming = student(kMing);
    QVERIFY(ming);
    QVERIFY(sendAndSettle(ming, envelope(ming, msg, 3)));
    const QStringList lines = m_log->messages().filter(QRegularExpression("(fast|slow) mode|refused"));
    // Compared before the loop, so that lines.at(i) cannot run past the end.
    QCOMPARE(lines.size(), ranges.size());
    for (int i = 0; i < ranges.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(ranges.at(i)), qPrintable(lines.at(i)));

    // An accepted request also brings the recent chat, to him alone.
    const bool accepted = !ranges.first().endsWith("refused");
    // Counts only type 5 envelopes addressed to Ming himself. One sent to everybody has the
    // receiver -1 and would not be counted.
    const auto chat = [ming] {
        int found = 0;
        for (const SimStudent::Envelope &e : ming->envelopes())
            found += e.tqType == 5 && e.tqRec == kMing && e.tqMsg.endsWith(QStringLiteral("earlier"));
        return found;
    };
    if (accepted) {
        QVERIFY(waitFor([&] { return chat() == 1; }));
    } else {
        // That something does not arrive cannot be waited for, so the test allows a fixed time
        // before it looks.
        QTest::qWait(300);
        QCOMPARE(chat(), 0);
    }
}

void TestRealTimeAdapter::publicMessageRelayed()
{
    SimStudent *ming = student(kMing);
    SimStudent *bob = student(kBob);
    QVERIFY(ming && bob);
    // The head claims 43 although Ming is sending; the relayed copy must carry 42.
    QVERIFY(sendAndSettle(ming, envelope(ming, "7,43,1," + kBodyMark + "早上好", 5)));
    // Every student gets it, with the sender the envelope named.
    const auto relayed = [bob] {
        for (const SimStudent::Envelope &e : bob->envelopes())
            if (e.tqType == 5 && e.fromUid == kTeacher)
                return e;
        // An empty envelope stands for "not yet relayed", and the wait below tells the two apart
        // by tqType.
        return SimStudent::Envelope();
    };
    QVERIFY(waitFor([&] { return relayed().tqType == 5; }));
    QCOMPARE(relayed().tqRec, qint64(-1));
    // The search starts at the comma after the first number, so the number given to the relayed
    // message is left open while sender and text are fixed.
    QVERIFY2(relayed().tqMsg.contains(QStringLiteral(",42,1,") + kBodyMark + QStringLiteral("早上好")),
             qPrintable(relayed().tqMsg));
}

void TestRealTimeAdapter::durations()
{
    SimStudent *ming = student(kMing);
    QVERIFY(ming);
    // Returns -1 while nothing is kept for the user, which no step below sends as a duration.
    const auto kept = [this](const char *uid) {
        const auto found = m_course->mLatestDurationActions.find(uid);
        return found == m_course->mLatestDurationActions.end() ? -1 : found->second->duration;
    };
    const struct
    {
        const char *msg;
        int expected42;
    } steps[] = {{"[-1,162,42,30]", 30}, {"[-1,162,42,20]", 30}, {"[-1,162,42,40]", 40}, {"[-1,162,43,99]", 40}};
    // The kept figure only grows: 30 is taken, 20 is smaller and changes nothing, 40 replaces 30,
    // and the 99 for user 43 leaves 42's figure at 40.
    for (const auto &step : steps) {
        QVERIFY(sendAndSettle(ming, envelope(ming, step.msg, 7)));
        QTRY_COMPARE(kept("42"), step.expected42);
    }
    // Another student's figure from 42 is not taken.
    QCOMPARE(kept("43"), -1);
    QCOMPARE(m_log->messages().filter("duration of 43 from 42 ignored").size(), 1);
}

void TestRealTimeAdapter::presence()
{
    SimStudent *bob = student(kBob);
    QVERIFY(bob);
    // The course's own bean, which stays in place when Bob goes offline, so the pointer can be
    // used through the whole test.
    CParticipantBean *p = participant(kBob);
    QVERIFY(p->mClassJoinedInData);
    QVERIFY(m_context->participantsChanged);
    // Asked for its device permissions at once, addressed to him; the
    // window's tick drains the paced control queue.
    TQRealTimeManager *manager = m_context->m_pRealTimeManager;
    QVERIFY(waitFor([bob, manager] {
        manager->sendPendingControlActions();
        for (const SimStudent::Envelope &e : bob->envelopes())
            if (e.tqMsg.startsWith(QStringLiteral("[-1,156,43,")))
                return true;
        return false;
    }));
    bob->leave();
    QVERIFY(waitFor([p] { return !p->mClassJoinedInData; }));

    // The media side and the statistics of an unknown user change nothing.
    m_adapter->userGetOnlineRTC(kBob);
    QVERIFY(p->mClassJoinedInMedia);
    // Made while Bob is marked as joined on the media side, with an id the course does not have.
    // These calls must get by without a participant.
    m_adapter->onNetworkQuality(999999, 1, 1);
    m_adapter->onRemoteVideoStats(999999, 1, 1, 1, 30, 30, 0, 0, 0, 0);
    m_adapter->userGetOfflineRTC(kBob);
    QVERIFY(!p->mClassJoinedInMedia);

    // Both networks: the flags are kept.
    m_adapter->mediaNetworkConnected();
    // Data has been connected since init(), so this call completes the pair, and the start of
    // teaching is logged once.
    QVERIFY(m_context->mediaConnected && m_context->dataConnected);
    QCOMPARE(m_log->messages().filter("updateNetworkStatus startTeaching").size(), 1);

    // A long-playing video counts as playing after 10 s without a state change.
    p->mVideoState = 1;
    // Eleven seconds back is just over the limit of ten, so the next statistics turn state 1 into
    // state 2 with reason 3.
    p->mTimeStampVideoStateChanged = QDateTime::currentMSecsSinceEpoch() - 11000;
    m_adapter->onRemoteVideoStats(kBob, 640, 480, 500, 6, 6, 0, 0, 0, 0);
    QCOMPARE(observe("video", kBob), QStringLiteral("2,3,1"));

    m_adapter->onLocalVideoFallBackToAudioOnly(true);
    // Falling back to audio gives the teacher's video state 5, and recovering from it gives 6.
    QCOMPARE(m_course->mTeacherVideoState, 5);
    m_adapter->onLocalVideoFallBackToAudioOnly(false);
    QCOMPARE(m_course->mTeacherVideoState, 6);
}

void TestRealTimeAdapter::answers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QList<int>>("indexes");
    // The answers are character codes counted from 65, the letter A: 67 is C with index 2, 65 is A
    // with 0, 70 is F with 5. The order given is kept, not sorted.
    QTest::newRow("options kept in order") << QStringList{"67", "65", "70"} << "CAF" << QList<int>{2, 0, 5};
    QTest::newRow("G and H of eight options") << QStringList{"72", "71"} << "HG" << QList<int>{7, 6};
    // Eight options end at 72, the letter H; 73 is dropped while the others stay.
    QTest::newRow("beyond H dropped") << QStringList{"65", "67", "73"} << "AC" << QList<int>{0, 2};
    // 64 lies just below A and is dropped like the texts that are no numbers, so only 66, the
    // letter B, remains.
    QTest::newRow("no number dropped") << QStringList{"x", "", "66", "64"} << "B" << QList<int>{1};
    QTest::newRow("nothing left") << QStringList{"73", "-65"} << "" << QList<int>{};
}

void TestRealTimeAdapter::answers()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, letters);
    QFETCH(QList<int>, indexes);
    std::vector<std::string> raw;
    for (const QString &a : answers)
        raw.push_back(a.toStdString());
    QString gotLetters;
    QList<int> gotIndexes;
    // The return value says whether any answer was left, so the expected one follows from the
    // index list and needs no column.
    QCOMPARE(TQBroadCastRealTimeInterface::readAnswers(raw, &gotLetters, &gotIndexes), !indexes.isEmpty());
    QCOMPARE(gotLetters, letters);
    QCOMPARE(gotIndexes, indexes);
}

void TestRealTimeAdapter::candidatesOrder()
{
    CParticipantBean early, late, sameA, sameB;
    early.mVideoRoomEntryTimeStamp = 100;
    late.mVideoRoomEntryTimeStamp = 200;
    // The tie tests the second criterion: with equal entry times the higher user id comes first,
    // so sameB (4) stands before sameA (3).
    sameA.mVideoRoomEntryTimeStamp = sameB.mVideoRoomEntryTimeStamp = 150;
    early.mUserId = 1;
    late.mUserId = 2;
    sameA.mUserId = 3;
    sameB.mUserId = 4;
    QList<CParticipantBean *> list{&late, &sameA, &early, &sameB};
    // std::sort does not keep the order of equal elements, so the result is fixed only because the
    // comparator also decides between equal times.
    std::sort(list.begin(), list.end(), TQBroadCastRealTimeInterface::participantComparator);
    QCOMPARE(list, (QList<CParticipantBean *>{&early, &sameB, &sameA, &late}));
}

void TestRealTimeAdapter::videoRoomBookkeeping()
{
    // Set before any student enters, so that their arrival already counts as happening during
    // teaching.
    m_context->teachingStarted = true;
    SimStudent *ming = student(kMing);
    SimStudent *bob = student(kBob);
    QVERIFY(ming && bob);
    // One for each of the two listed students who entered.
    QCOMPARE(m_course->mSessionStatusDue, 2);
    // A user the course does not list waits for his record's reply.
    QVERIFY(student(kStranger));
    // The stranger is still a placeholder with "4" and not a student, so his arrival is logged but
    // leaves the count at 2.
    QCOMPARE(m_log->messages().filter("checkLiveRoomUserState student role not student: 4").size(), 1);
    QCOMPARE(m_course->mSessionStatusDue, 2);

    // Bob leaves the video room: the waiting online student takes his place.
    participant(kBob)->mSelectedToVideoRoom = true;
    // Reset because the arrivals have set it; true afterwards then comes from Bob's leaving.
    m_context->participantsChanged = false;
    bob->leave();
    QVERIFY(waitFor([this] { return m_course->mSessionStatusDue == 3; }));
    QVERIFY(m_context->participantsChanged);
    // The line names the one who left, 43, and the one taking his place, 42.
    QCOMPARE(m_log->messages().filter("checkLiveRoomUserState offLine : 43 with 42").size(), 1);
}

void TestRealTimeAdapter::manyEnvelopesLeaveNothing()
{
    // Straight into the manager's receive path, as its data handlers hand
    // envelopes over: every kind the adapter frees, keeps or drops.
    TQRealTimeManager *manager = m_context->m_pRealTimeManager;
    // With the right to write, Ming's strokes would pile up in the buffer and look like a leak.
    m_context->m_pStudentWritingManager->setStudentWritingEnabled(false, kMing);
    const QList<QPair<QString, int>> kinds{
        {lineText(1), 0},
        {"[-1,110,42]", 3},
        {"[-1,166,43,2,5]", 1},
        {"[-1,101,42]", 3},
        {"0,42,1," + kBodyMark + "a" + kNextMessage + "0,42,2," + kBodyMark + "b", 5},
        {"[-1,162,42,5]", 7},
        {"[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]", 1},
        {"[-1,107,-1,0]", 3},
    };
    qint64 tm = m_nextTm;
    // Position 4 of every five gets an older stamp. As there are eight kinds, and 5 and 8 share no
    // factor, every kind is sent both fresh and stale within 40 envelopes.
    const auto inject = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const auto &kind = kinds.at(i % kinds.size());
            // Every fifth one is stale.
            const qint64 stamp = i % 5 == 4 ? tm - 1 : ++tm;
            const QByteArray text = SimStudent::envelopeText(kind.first, kind.second, -1, stamp);
            // Runs in the test's own thread under Ming's id without a peer, so no network traffic
            // blurs the memory figures.
            manager->deliverFromStudent(text.toStdString(), nullptr, kMing, currentTimeMillis());
        }
    };
    // The log capture would keep every line.
    m_log.reset();
    // A first round lets buffers and tables that are filled once reach their size, so that they
    // are not counted as growth.
    inject(500);
    // mallinfo2() belongs to glibc; uordblks is the number of bytes currently allocated from the
    // heap.
    const size_t before = mallinfo2().uordblks;
    inject(10000);
    const size_t after = mallinfo2().uordblks;
    // A leaked action or batch per envelope would be well over a megabyte.
    QVERIFY2(after < before + 512 * 1024, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // However many duration actions came for 42, only one entry is kept for him, and the pairs of
    // public messages left nothing behind.
    QCOMPARE(m_course->mLatestDurationActions.size(), size_t(1));
    QVERIFY(m_course->mPublicMessages.isEmpty());
}

// Starts a QCoreApplication without a GUI, which is enough as no window is created.
QTEST_GUILESS_MAIN(TestRealTimeAdapter)
#include "tst_realtimeadapter.moc"

// The teacher's real class window (the class harness: stand-in service, the
// window and its QML, shown offscreen, the generated camera) with the
// simulated class program and the relay as child processes, as scripts/run
// puts them together. Driven: the students wait in the class; the teacher
// opens it. Each student's tile shows his moving video and an open
// microphone; the teacher turns a student's microphone off on his card and
// it stays off, as his engine tells hers; she turns her camera to a head
// picture and the students' engines hear her video stop. Assertions are on
// the tiles' properties and frames, the class's participants, and what the
// students say they did and heard. Then a class of students who keep
// chatting and raising hands, faster than any class does: what the class
// keeps of their chat and hands (the course's discussion, the chat list, the
// list of hands and messages, the notices) stops growing at its bound while
// they go on.

#include "ChildProgram.h"
#include "CameraSettings.h"
#include "ClassHarness.h"
#include "TestPictures.h"
#include "VisibleQuickItem.h"

#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/userlist/TQAgoraVideoWidget.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/login/LoginManager.h"
#include "utils/storage/KV.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <map>

namespace {

constexpr int kFirstStudent = 20001; // the fixture course's students
constexpr int kStudents = 2;
constexpr int kWaitMs = 30000;

// The first visible item of that name below `under` that also passes `also`.
QQuickItem *find(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also = nullptr)
{
    return visibleQuickItem(under, name, also);
}

QQuickItem *tileOf(QQuickView *view, int userId)
{
    return find(view->rootObject(), QStringLiteral("studentVideo"),
                [userId](QQuickItem *v) { return v->property("userID").toInt() == userId; });
}

// The whole item lies inside the window and inside every clipping parent.
bool wholeInSight(QQuickView *view, QQuickItem *item)
{
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    if (!QRectF(QPointF(), QSizeF(view->size())).contains(rect))
        return false;
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->clip() && !parent->mapRectToScene(parent->clipRect()).contains(rect))
            return false;
    }
    return true;
}

// What a child said about `what`, for a failure's message.
QString linesWith(const ChildProgram &child, const char *what)
{
    return child.dump().split(QLatin1Char('\n')).filter(QLatin1String(what)).join(QLatin1Char('\n'));
}

template <class Surface>
void clickIn(Surface *surface, QQuickItem *item)
{
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class TestRelaySimClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void studentsSeenHeardAndSwitched();
    void talkingClassKeepsBoundedLists();

private:
    ChildProgram m_relay { qEnvironmentVariable("VELTRO_RELAY_BINARY") };
    QString m_address;
};

void TestRelaySimClass::initTestCase()
{
    // The relay admits a number only with the token the class's service
    // issues for it (the harness takes the same secret).
    qputenv("RTSDK_MEDIA_SECRET", QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    m_relay.start({ QStringLiteral("--port"), QStringLiteral("0") });
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:")), qPrintable(m_relay.dump()));
    m_address = m_relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(' '), -1);
    // The stand-in SDK's own configuration, read at its first use.
    qputenv("RTSDK_RELAY", m_address.toUtf8());
}

void TestRelaySimClass::studentsSeenHeardAndSwitched()
{
    // The generated camera, one camera listed: the teacher's picture is sent.
    GeneratedCamera camera;
    KV::remove(TQCamera::kCameraStatusKey);
    TQCamera::setCameraListProvider([] { return QStringList{ QStringLiteral("/dev/video0") }; });
    // Her live settings say the camera is on and offer two head pictures,
    // as the service's fixture does when the main window fetches them.
    LiveConfig::getInstance()->camera_on = 1;
    // Counted on the render thread; the tiles may deliver until the window is gone.
    std::map<int, std::atomic<int>> frames;
    for (int uid = kFirstStudent; uid < kFirstStudent + kStudents; ++uid)
        frames[uid] = 0;
    ClassHarness harness;
    QVERIFY(harness.isReady());
    const QString files = harness.service().baseUrl() + QStringLiteral("/files/avatar/");
    LiveConfig::getInstance()->default_live_profiles = QStringList{ files + "default_men.png", files + "default_women.png" };
    ChildProgram students(qEnvironmentVariable("VELTRO_SIMCLASS_BINARY"));
    students.start({ "--relay", m_address, "--service", harness.service().baseUrl(), "--course",
                     QString::number(ClassHarness::kCourseID), "--schedule",
                     QString::number(ClassHarness::kCourseScheduleID), "--students", QString::number(kStudents),
                     "--first-uid", QString::number(kFirstStudent), "--no-hand", "--no-chat", "--no-choice",
                     "--no-contest", "--no-sign-in" });
    QVERIFY2(students.waitForLine(QStringLiteral("class ready")), qPrintable(students.dump()));

    // Tall enough for the teacher's tile and both students' tiles: a tile
    // below the window's edge is not drawn (nobody can see it), whichever
    // order the list sorts the students in.
    TQLiveBroadCastActivity *window = harness.openTeaching(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 1400));
    QVERIFY(window);
    QQuickView *view = window->quickView();
    const long teacher = LoginManager::getUserID().toLong();

    // 1. Each student's tile: his video moves, his microphone is open.
    for (int uid = kFirstStudent; uid < kFirstStudent + kStudents; ++uid) {
        QQuickItem *tile = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (tile = tileOf(view, uid)) != nullptr; }, kWaitMs),
                 qPrintable(students.dump()));
        auto *video = tile->findChild<TQAgoraVideoWidget *>();
        QVERIFY(video);
        connect(video, &TQAgoraVideoWidget::frameDelivered, this, [&frames, uid] { ++frames[uid]; },
                Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(!tile->property("isVideoMuted").toBool() && !tile->property("isAudioMuted").toBool(),
                                 kWaitMs);
        // In sight, whole: what the teacher sees of it is what is grabbed.
        QTRY_VERIFY_WITH_TIMEOUT(wholeInSight(view, tile), kWaitMs);
        CParticipantBean *p = TQDataModelBean::m_pOngoingCourse->getParticipant(uid);
        QCOMPARE(p->mVideoState, 2);
        QCOMPARE(p->mAudioState, 2);
    }
    // The pattern's bar moves: the tile's picture differs between frames.
    QQuickItem *first = tileOf(view, kFirstStudent);
    const auto tilePicture = [&] {
        const QRectF r = first->mapRectToScene(first->boundingRect());
        return grabQuickView(view).copy(r.toRect());
    };
    QTRY_VERIFY_WITH_TIMEOUT(frames[kFirstStudent] >= 3 && frames[kFirstStudent + 1] >= 3, kWaitMs);
    const QImage before = tilePicture();
    const int framesBefore = frames[kFirstStudent];
    QTRY_VERIFY_WITH_TIMEOUT(frames[kFirstStudent] >= framesBefore + 3, kWaitMs);
    // A frame is delivered on the engine's thread and reaches the tile's
    // picture through the GUI thread's queue: on a loaded machine a little
    // later.
    QTRY_VERIFY_WITH_TIMEOUT(tilePicture() != before, kWaitMs);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("relay_class_students_seen")).isEmpty());

    // 2. The teacher turns the first student's microphone off on his card:
    // his client switches it off, her engine hears it, and it stays off.
    QSignalSpy frame(view, &QQuickWindow::afterRendering);
    view->update();
    QVERIFY(frame.wait());
    clickIn(view, first);
    QPointer<TQStudentControlDialog> card = window->context()->m_pPopoverManager->studentDialog();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    auto *panel = card->findChild<QQuickWidget *>();
    QVERIFY(panel && panel->rootObject());
    QQuickItem *voice = panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("voiceSwitch"));
    QVERIFY(voice);
    QTRY_COMPARE(voice->property("state").toString(), QStringLiteral("right"));
    clickIn(panel, voice);
    const QString off = QStringLiteral("student %1 microphone off").arg(kFirstStudent);
    QVERIFY2(students.waitForLine(off, 1, kWaitMs), qPrintable(students.dump()));
    CParticipantBean *muted = TQDataModelBean::m_pOngoingCourse->getParticipant(kFirstStudent);
    QTRY_COMPARE_WITH_TIMEOUT(muted->mAudioState, 0, kWaitMs);
    QTRY_VERIFY(first->property("isAudioMuted").toBool());
    // Two status ticks later he is still muted, on his tile and his card,
    // and his video still plays.
    QSignalSpy updates(card.data(), &TQStudentControlDialog::updateStudentData_signal);
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= 2, kWaitMs);
    QCOMPARE(TQDataModelBean::m_pOngoingCourse->getParticipant(kFirstStudent)->mAudioState, 0);
    QVERIFY(first->property("isAudioMuted").toBool());
    QCOMPARE(voice->property("state").toString(), QStringLiteral("left"));
    QVERIFY(!first->property("isVideoMuted").toBool());
    QCOMPARE(students.count(off), 1);
    card->close();
    QTRY_VERIFY(card.isNull());

    // 3. The teacher turns her camera to a head picture: the students'
    // engines, which saw her video play, hear it stop.
    const QString playing = QStringLiteral("hears video of %1: state 2 reason 6").arg(teacher);
    QVERIFY2(students.waitForLine(playing, kStudents, kWaitMs), qPrintable(linesWith(students, "video")));
    clickIn(view, find(view->rootObject(), QStringLiteral("teacherVideo")));
    QQuickItem *male = nullptr;
    QTRY_VERIFY((male = find(view->rootObject(), QStringLiteral("headMale"))) != nullptr);
    clickIn(view, male);
    const QString stopped = QStringLiteral("hears video of %1: state 0 reason 5").arg(teacher);
    QVERIFY2(students.waitForLine(stopped, kStudents, kWaitMs), qPrintable(linesWith(students, "video")));
    // Her sound goes on.
    QCOMPARE(students.count(QStringLiteral("hears audio of %1: state 0").arg(teacher)), 0);

    QVERIFY(harness.close());
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestRelaySimClass::talkingClassKeepsBoundedLists()
{
    constexpr int kTalkers = 6;
    constexpr int kFirstTalker = 70001;
    ClassHarness harness;
    QVERIFY(harness.isReady());
    harness.setCourseDetail(harness.courseDetailWithStudents(kTalkers));
    // Without media: only their chat and hands count here.
    ChildProgram students(qEnvironmentVariable("VELTRO_SIMCLASS_BINARY"));
    students.start({ "--relay", m_address, "--course", QString::number(ClassHarness::kCourseID), "--schedule",
                     QString::number(ClassHarness::kCourseScheduleID), "--students", QString::number(kTalkers),
                     "--first-uid", QString::number(kFirstTalker), "--no-media", "--no-choice", "--no-contest",
                     "--no-sign-in", "--chat-every", "40", "--hand-every", "80" });
    QVERIFY2(students.waitForLine(QStringLiteral("class ready")), qPrintable(students.dump()));

    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    TQTeachingAssistant *assistant = window->teachingAssistant();
    QSignalSpy chats(assistant, &TQTeachingAssistant::addPublicMessage_signal);
    QSignalSpy hands(assistant, &TQTeachingAssistant::addRaiseHandMessage_signal);
    QQuickItem *page = window->quickView()->rootObject();
    QQuickItem *chatList = page->findChild<QQuickItem *>(QStringLiteral("publicMessages"));
    QQuickItem *handList = page->findChild<QQuickItem *>(QStringLiteral("privateView"));
    QVERIFY(chatList && handList);
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;

    // What the class keeps once more came than any list holds, and again
    // after as many more: the same.
    const auto kept = [&] {
        return QList<int>{ course->mPublicMessages.size(), course->keptMessageCount(),
                           chatList->property("count").toInt(), handList->property("noticeCount").toInt() };
    };
    const QList<int> bounds{ CourseDetailBean::kPublicMessageBound + 1, CourseDetailBean::kPublicMessageBound + 1,
                             TQTeachingAssistant::kListedMessages, TQTeachingAssistant::kListedNotices };
    for (const int round : { 1, 2 }) {
        const int chatsBefore = chats.size();
        const int handsBefore = hands.size();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return chats.size() - chatsBefore > CourseDetailBean::kPublicMessageBound + 50
                             && hands.size() - handsBefore > TQTeachingAssistant::kListedNotices + 50;
                     },
                     20 * kWaitMs),
                 qPrintable(QStringLiteral("round %1: %2 chat lines, %3 hands")
                                .arg(round)
                                .arg(chats.size())
                                .arg(hands.size())));
        QCOMPARE(kept(), bounds);
        // One notice stands for each student and kind at most, the rest wait merged.
        QVERIFY(assistant->shownNoticeCount() <= TQTeachingAssistant::kMaxShownNotices);
        QVERIFY(assistant->waitingNoticeCount() <= 2 * kTalkers);
    }
    QVERIFY(students.count(QStringLiteral("talked: ")) > 0);
    // Once they are quiet the discussion shows the newest line it got.
    students.kill();
    QVERIFY(ClassHarness::chooseAssistantTab(window->quickView(), 1));
    const auto shows = [chatList](const QString &body) {
        return find(chatList, QStringLiteral("messageBody"),
                    [&body](QQuickItem *text) { return text->property("text").toString() == body; })
            != nullptr;
    };
    const auto newest = [&chats] {
        return chats.last().first().toJsonObject().value(QStringLiteral("messageBody")).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shows(newest()), kWaitMs);
    QVERIFY(harness.close());
}

QTEST_MAIN(TestRelaySimClass)
#include "tst_relaysimclass.moc"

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
// they go on. Last, one student's program restarts while he stands on the
// stage with two classmates in the all-students full screen: the stage and
// the list show where each student is, pictured before and after.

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
#include <memory>
#include <vector>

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
    void restartedStudentLeavesTheStage();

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

// A student's program restarts while he and two classmates stand on the
// stage in the all-students full screen: he is taken off the stage and comes
// back into the interactive area, where his tile shows his moving video. The
// grid shows the two still on the stage side by side, with no cell kept for
// him; a tile says "学生在讲台上" exactly when its student is on the stage;
// and once the teacher leaves the full screen the two stand on the board and
// his video stays in his tile.
void TestRelaySimClass::restartedStudentLeavesTheStage()
{
    constexpr int kOnStage = 3;
    // Counted on the render thread, which may deliver until the window is gone.
    std::atomic<int> frames{ 0 };
    ClassHarness harness;
    QVERIFY(harness.isReady());
    // One program a student, so that one restarts alone.
    const auto arguments = [&](int uid) {
        return QStringList{ "--relay", m_address, "--service", harness.service().baseUrl(), "--course",
                            QString::number(ClassHarness::kCourseID), "--schedule",
                            QString::number(ClassHarness::kCourseScheduleID), "--students", "1", "--first-uid",
                            QString::number(uid), "--no-hand", "--no-chat", "--no-choice", "--no-contest",
                            "--no-sign-in", "--no-strokes" };
    };
    std::vector<std::unique_ptr<ChildProgram>> programs;
    for (int i = 0; i < kOnStage; ++i) {
        programs.push_back(std::make_unique<ChildProgram>(qEnvironmentVariable("VELTRO_SIMCLASS_BINARY")));
        programs.back()->start(arguments(kFirstStudent + i));
    }
    for (const auto &program : programs)
        QVERIFY2(program->waitForLine(QStringLiteral("class ready")), qPrintable(program->dump()));
    ChildProgram &restarted = *programs.front();

    TQLiveBroadCastActivity *window = harness.openTeaching(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 1400));
    QVERIFY(window);
    QQuickView *view = window->quickView();
    QQuickItem *page = view->rootObject();
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const auto stageValue = [course](int uid) { return course->getParticipant(uid)->mPickedForTalk; };
    const auto playing = [view](int uid) {
        QQuickItem *video = tileOf(view, uid);
        return video && !video->property("isVideoMuted").toBool();
    };
    for (int uid = kFirstStudent; uid < kFirstStudent + kOnStage; ++uid)
        QTRY_VERIFY_WITH_TIMEOUT(playing(uid), kWaitMs);
    const auto drawn = [view] {
        QSignalSpy frame(view, &QQuickWindow::afterRendering);
        view->update();
        return frame.wait();
    };

    // The teacher puts the three on the stage from their cards, then all of
    // them in full screen.
    for (int uid = kFirstStudent; uid < kFirstStudent + kOnStage; ++uid) {
        QVERIFY(drawn());
        clickIn(view, tileOf(view, uid));
        QPointer<TQStudentControlDialog> card = window->context()->m_pPopoverManager->studentDialog();
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        auto *panel = card->findChild<QQuickWidget *>();
        QVERIFY(panel && panel->rootObject());
        QQuickItem *toStage = nullptr;
        QTRY_VERIFY((toStage = find(panel->rootObject(), QStringLiteral("toStage"))) != nullptr);
        clickIn(panel, toStage);
        QTRY_VERIFY_WITH_TIMEOUT(stageValue(uid) == 1, kWaitMs);
        card->close();
        QTRY_VERIFY(card.isNull() || !card->isVisible());
    }
    QVERIFY(drawn());
    clickIn(view, find(page, QStringLiteral("allFullscreenButton")));
    for (int uid = kFirstStudent; uid < kFirstStudent + kOnStage; ++uid)
        QTRY_COMPARE(stageValue(uid), 3);
    QVERIFY(drawn());
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("relay_restart_on_stage")).isEmpty());

    // His program restarts: off the stage he goes, and back into the
    // interactive area, as his own client says, his video moving in his tile.
    const QString place = QStringLiteral("student %1 place: ").arg(kFirstStudent);
    const int places = restarted.count(place);
    restarted.kill();
    restarted.start(arguments(kFirstStudent));
    QVERIFY2(restarted.waitForLine(QStringLiteral("class ready"), 2), qPrintable(restarted.dump()));
    QVERIFY2(restarted.waitForLine(place, places + 1, kWaitMs), qPrintable(linesWith(restarted, "place")));
    // His first snapshot may come before the teacher's class knows him again
    // (the listen area); the next one moves him to where he belongs.
    const auto seat = [&restarted] {
        const QStringList lines = restarted.dump().split(QLatin1Char('\n'));
        for (int i = lines.size() - 1; i >= 0; --i) {
            for (const QString &said : { QStringLiteral("place: "), QStringLiteral("moved to the ") }) {
                const int at = lines.at(i).indexOf(said);
                if (at >= 0)
                    return lines.at(i).mid(at + said.size());
            }
        }
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(seat(), QStringLiteral("interactive area"), kWaitMs);
    QCOMPARE(stageValue(kFirstStudent), 0);
    QTRY_VERIFY_WITH_TIMEOUT(playing(kFirstStudent), kWaitMs);
    auto *video = tileOf(view, kFirstStudent)->findChild<TQAgoraVideoWidget *>();
    QVERIFY(video);
    connect(video, &TQAgoraVideoWidget::frameDelivered, this, [&frames] { ++frames; }, Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(frames >= 3, kWaitMs);

    // "学生在讲台上" on a tile exactly while its student is on the stage.
    const auto labelsFollowTheStage = [&]() -> QString {
        for (QQuickItem *tile : page->findChildren<QQuickItem *>(QStringLiteral("studentTile"))) {
            const int uid = tile->property("userID").toInt();
            bool label = false;
            for (QQuickItem *child : tile->childItems())
                label = label || (child->property("text").toString() == QStringLiteral("学生在讲台上") && child->isVisible());
            if (label != (stageValue(uid) != 0))
                return QStringLiteral("student %1: label %2, stage value %3").arg(uid).arg(label).arg(stageValue(uid));
        }
        return QString();
    };
    // The grid: the two on the stage side by side, each half of it.
    QQuickItem *grid = find(page, QStringLiteral("allStudentGrid"));
    QVERIFY(grid);
    const auto gridHolds = [grid]() -> QString {
        QStringList cells;
        for (const QVariant &member : grid->property("members").toList()) {
            auto *item = qobject_cast<QQuickItem *>(member.value<QObject *>());
            cells << (item ? QStringLiteral("%1 at %2,%3 %4x%5")
                                 .arg(item->property("userID").toInt())
                                 .arg(item->x())
                                 .arg(item->y())
                                 .arg(item->width())
                                 .arg(item->height())
                           : QStringLiteral("a cell of a video gone"));
        }
        return cells.join(QStringLiteral("; "));
    };
    const QString twoHalves = QStringLiteral("%1 at 0,0 %3x%4; %2 at %3,0 %3x%4")
                                  .arg(kFirstStudent + 1)
                                  .arg(kFirstStudent + 2)
                                  .arg(grid->width() / 2)
                                  .arg(grid->height());
    QTRY_COMPARE(gridHolds(), twoHalves);
    QCOMPARE(labelsFollowTheStage(), QString());
    QVERIFY(drawn());
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("relay_restart_back_in_room")).isEmpty());

    // Out of the full screen: the two on the board, his video in his tile.
    clickIn(view, find(page, QStringLiteral("allFullscreenButton")));
    QTRY_VERIFY(stageValue(kFirstStudent + 1) == 1 && stageValue(kFirstStudent + 2) == 1);
    QQuickItem *stage = find(page, QStringLiteral("stageLayer"));
    QTRY_VERIFY(tileOf(view, kFirstStudent + 1) && tileOf(view, kFirstStudent + 1)->parentItem() == stage);
    QVERIFY(tileOf(view, kFirstStudent + 2) && tileOf(view, kFirstStudent + 2)->parentItem() == stage);
    QCOMPARE(tileOf(view, kFirstStudent)->parentItem()->objectName(), QStringLiteral("studentTile"));
    QCOMPARE(gridHolds(), QString());
    QCOMPARE(labelsFollowTheStage(), QString());
    QVERIFY(drawn());
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("relay_restart_out_of_full_screen")).isEmpty());
    QVERIFY(harness.close());
}

QTEST_MAIN(TestRelaySimClass)
#include "tst_relaysimclass.moc"

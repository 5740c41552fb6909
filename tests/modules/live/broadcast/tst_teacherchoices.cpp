// What the teacher chooses on the class page holds, one row per choice,
// each made with mouse clicks (and keys) on the page's own items of a class
// opened through the class harness (stand-in service, stand-in SDK with
// simulated students): a student moved into the interactive area gets his
// microphone from free talk; a student put on a stage whose seats are all
// held still gets a tile; reopening the brush card leaves the pen as the tool
// bar set it; the camera option brings the teacher's camera back where Qt
// lists no camera but the settings give the FFmpeg back-end an input, and a
// camera that cannot open says so; another tool ends typing and commits the
// text. Checked against what the students receive, the records the seats
// follow, and the brush the board draws with.

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "CameraSettings.h"
#include "SimStudent.h"
#include "TestPictures.h"
#include "VisibleQuickItem.h"

#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"

#include <QDir>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kFirst = 20001;
constexpr qint64 kSecond = 20002;
const QString kCameraTrouble =
    QStringLiteral("提示|检测到您的摄像头有点问题，请检查权限或者先关闭其他使用摄像头的程序后重新打开或者关闭本程序的摄像头。"
                   "|关闭,重新打开");

// The first visible item of that name below `under` that also passes `also`.
QQuickItem *find(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also = nullptr)
{
    return visibleQuickItem(under, name, also);
}

CourseDetailBean *course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

CParticipantBean *participant(qint64 id)
{
    return course() ? course()->getParticipant(id) : nullptr;
}

// PNG files the board saved for pasting.
int savedPictureCount()
{
    return QDir(FileUtils::getTmpDir()).entryList({QStringLiteral("*.png")}, QDir::Files).size();
}

// True once `student` decoded a control record "-1,<code>,<target>".
bool controlSeen(const SimStudent &student, int code, qint64 target)
{
    const QString wanted = QStringLiteral("-1,%1,%2").arg(code).arg(target);
    return SimStudent::waitUntil(
        [&] {
            for (const SimStudent::Envelope &e : student.envelopes())
                for (const QString &record : SimStudent::records(e.tqMsg, code))
                    if (record == wanted || record.startsWith(wanted + QLatin1Char(',')))
                        return true;
            return false;
        },
        kWaitMs);
}

// One open class and what a row reaches on its page.
struct Walk
{
    ClassHarness &harness;
    TQLiveBroadCastActivity *window = nullptr;
    QQuickView *view = nullptr;

    QQuickItem *item(const char *name, const std::function<bool(QQuickItem *)> &also = nullptr) const
    {
        return find(view->rootObject(), QLatin1String(name), also);
    }
    // A click in the middle of the named item of the page; false when none
    // is shown.
    bool click(const char *name) const { return clickOn(item(name)); }
    bool clickOn(QQuickItem *target) const
    {
        if (!target)
            return false;
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(target));
        return true;
    }
    // True once a drawn frame shows the item where it was before: an item
    // just made or shown is laid out and placed when the next frame is
    // drawn, and a click computed before that lands on whatever is there.
    bool standsStill(QQuickItem *target) const
    {
        return QTest::qWaitFor(
            [&] {
                const QRectF before = target->mapRectToScene(target->boundingRect());
                QSignalSpy frame(view, &QQuickWindow::afterRendering);
                view->update();
                if (!frame.wait())
                    return false;
                return target->mapRectToScene(target->boundingRect()) == before;
            },
            kWaitMs);
    }
    // The student's card, opened from his tile or his row of the listen
    // area, once his name is on it.
    TQStudentControlDialog *openCard(qint64 userId, const char *where) const
    {
        QQuickItem *entry = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    entry = item(where, [userId](QQuickItem *i) { return i->property("userID").toLongLong() == userId; });
                    return entry != nullptr;
                },
                kWaitMs)) {
            qWarning("no %s of %lld", where, userId);
            return nullptr;
        }
        // The window is tall enough for the list: a row out of sight would
        // take the click of whatever lies there.
        if (!QRect(QPoint(), view->size()).contains(quickItemCentre(entry))) {
            qWarning("the %s of %lld is out of sight", where, userId);
            return nullptr;
        }
        // The list may still place it (a row above it just left, a card just
        // closed).
        if (!standsStill(entry)) {
            qWarning("the %s of %lld never stood still", where, userId);
            return nullptr;
        }
        clickOn(entry);
        TQLivePopoverManager *popovers = window->context()->m_pPopoverManager;
        if (!QTest::qWaitFor([&] { return popovers->studentDialog() && popovers->studentDialog()->userId() == userId; },
                             kWaitMs)) {
            qWarning("no card for %lld", userId);
            return nullptr;
        }
        TQStudentControlDialog *card = popovers->studentDialog();
        if (!QTest::qWaitFor([&] { return panelItem(card, "voiceSwitch") != nullptr; }, kWaitMs))
            return nullptr;
        return card;
    }
    bool closeCard(TQStudentControlDialog *card) const
    {
        QPointer<TQStudentControlDialog> gone(card);
        card->close();
        return QTest::qWaitFor([&] { return gone.isNull(); }, kWaitMs);
    }
};

using Script = std::function<void(Walk &)>;

// The live configuration the sign-in stores from the service (the class
// harness opens the class without it): the camera on, and the default head
// pictures the service offers. Every row starts from it, not from what the
// last class of an earlier run saved.
void storeServiceLiveConfig(ClassHarness &harness)
{
    const QString base = harness.service().baseUrl();
    const QJsonArray pictures{base + QStringLiteral("/files/avatar/default_men.png"),
                              base + QStringLiteral("/files/avatar/default_women.png")};
    LiveConfig::updateFromServer(QJsonObject{{"camera_on", 1}, {"default_live_profiles", pictures}});
}

// How far two pictures are apart, on average per channel of a pixel (0 to
// 255), once `b` is scaled to `a`'s size.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * x.width() * x.height());
}

// The live configuration fields the class sent to the service.
QStringList liveConfigSent(const StandInService &service)
{
    QStringList fields;
    for (const StandInService::Request &request : service.requests())
        if (request.path == ApiPaths::kLiveConfig)
            for (const auto &field : request.form)
                if (field.first == "cameraOn" || field.first == "liveProfileURL")
                    fields << field.first + "=" + field.second;
    return fields;
}

// "头像（男）" turns the running camera off, stored and sent to the service
// (with the men's default picture when one is known); "摄像头" brings it
// back.
Script cameraOffAndBackOn(bool picturesKnown)
{
    return [picturesKnown](Walk &w) {
        CourseDetailBean *c = course();
        TQCameraPlayer *camera = w.window->context()->m_pCameraPlayer;
        QVERIFY(camera);
        QVERIFY(!c->mTeacherVideoOff);
        QTRY_VERIFY(camera->isPreviewing());
        if (!picturesKnown)
            LiveConfig::updateFromServer(QJsonObject{{"camera_on", 1}});
        const QStringList defaults = LiveConfig::getInstance()->default_live_profiles;
        w.harness.service().clearRequests();

        QVERIFY(w.click("teacherVideo"));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = w.item("teacherControlPanel")));
        QCOMPARE(find(panel, QStringLiteral("headCamera"))->property("text").toString(), QStringLiteral("摄像头"));
        QVERIFY(w.clickOn(find(panel, QStringLiteral("headMale"))));
        QTRY_VERIFY(c->mTeacherVideoOff);
        QCOMPARE(LiveConfig::getInstance()->camera_on, 0);
        QTRY_VERIFY(!camera->isPreviewing());
        QStringList off{QStringLiteral("cameraOn=0")};
        if (picturesKnown)
            off << QStringLiteral("liveProfileURL=") + defaults.value(0);
        QTRY_COMPARE_WITH_TIMEOUT(liveConfigSent(w.harness.service()), off, kWaitMs);
        if (picturesKnown) {
            // Her own tile shows the head she chose, never a page of the
            // class: as the service's picture looks, and unlike the page.
            const QString root = StandInService::defaultFixtureRoot();
            const QImage head(root + QStringLiteral("/files/avatar/default_men.png"));
            const QImage page(root + QStringLiteral("/files/pages/page1.png"));
            QVERIFY(!head.isNull() && !page.isNull());
            QQuickItem *tile = w.item("teacherVideo");
            QVERIFY(tile);
            // A click on the panel's layer over her tile puts the panel away.
            QVERIFY(w.clickOn(tile));
            QTRY_VERIFY(!panel->isVisible());
            const auto tileSeen = [&] {
                const QRect at = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height())).toAlignedRect();
                return grabQuickView(w.view).copy(at);
            };
            QTRY_VERIFY_WITH_TIMEOUT(meanDifference(tileSeen(), head) < 12, kWaitMs);
            const QImage seen = tileSeen();
            QVERIFY(!saveTestPicture(seen, QStringLiteral("class_teacher_tile_head")).isEmpty());
            QVERIFY2(meanDifference(seen, page) > 3 * meanDifference(seen, head),
                     qPrintable(QStringLiteral("head %1, page %2")
                                    .arg(meanDifference(seen, head))
                                    .arg(meanDifference(seen, page))));
            QVERIFY(w.click("teacherVideo"));
            QTRY_VERIFY(panel->isVisible());
        }

        QVERIFY(w.clickOn(find(panel, QStringLiteral("headCamera"))));
        QTRY_VERIFY(!c->mTeacherVideoOff);
        QCOMPARE(LiveConfig::getInstance()->camera_on, 1);
        QTRY_VERIFY(camera->isPreviewing());
        QVERIFY(!w.harness.dialogTexts().contains(kCameraTrouble));
    };
}

// The class with an interactive area of one seat, and two students: the
// first seated in it, the second in the listen area.
bool seatTwo(Walk &walk, SimStudent **first, SimStudent **second)
{
    course()->mStageCapacity = 1;
    *first = walk.harness.addStudent(kFirst);
    *second = walk.harness.addStudent(kSecond);
    TQUserListManager *list = walk.window->userListManager();
    TQLiveBroadCastContext *context = walk.window->context();
    // The listen area is sorted again (online students first) on the class's
    // next tick after a change of who is in; until then a row may be given
    // to another student between finding it and clicking it.
    return *first && *second && QTest::qWaitFor([&] { return list->hasRemoteUser(int(kFirst)); }, kWaitMs)
           && QTest::qWaitFor([&] { return participant(kSecond) && participant(kSecond)->mClassJoinedInData; },
                              kWaitMs)
           && QTest::qWaitFor([&] { return !context->participantsChanged; }, kWaitMs);
}

} // namespace

Q_DECLARE_METATYPE(Script)

class TestTeacherChoices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void choices_data();
    void choices();
};

void TestTeacherChoices::cleanup()
{
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestTeacherChoices::choices_data()
{
    QTest::addColumn<Script>("script");
    // The camera's settings, "" for the machine's own: the generated
    // pictures, or an input that cannot open.
    QTest::addColumn<QString>("cameraInput");

    // Muted class (the top menu's "切换至禁言模式"): the teacher unmutes a
    // student of the listen area on his card, then moves him in; he is muted
    // again, and hears so from the class snapshot.
    QTest::newRow("free talk decides the microphone of a student moved in") << Script([](Walk &w) {
        SimStudent *first = nullptr;
        SimStudent *second = nullptr;
        QVERIFY(seatTwo(w, &first, &second));
        QVERIFY(course()->mDefaultStudentAudioOn);
        QVERIFY(w.click("freeTalkItem"));
        QTRY_VERIFY(!course()->mDefaultStudentAudioOn);
        QVERIFY(course()->mFreeTalkEnabled);

        TQStudentControlDialog *card = w.openCard(kSecond, "listenRow");
        QVERIFY(card);
        QVERIFY(click(card, "voiceSwitch"));
        QTRY_VERIFY(participant(kSecond)->mShouldAudioOn);
        QVERIFY(controlSeen(*second, 102, kSecond));
        w.harness.answerDialogs(ModalAnswerer::PressSecond);
        QVERIFY(click(card, "toInteractiveArea"));
        QTRY_VERIFY(participant(kSecond)->mSelectedToVideoRoom);
        QVERIFY(w.harness.dialogTexts().contains(QStringLiteral("|把学生%1移到互动区？|取消,好，移过去")
                                                     .arg(QString::fromStdString(participant(kSecond)->remarkName))));
        QVERIFY(!participant(kSecond)->mShouldAudioOn);
        QVERIFY(snapshotSeen(*second, [](const TQSessionStatus &s) {
            for (const TQSessionStatus::TQUserStatus *user : s.userStatuses)
                if (user->userID == kSecond)
                    return !user->isShouldAudioOn;
            return false;
        }));
    }) << QString();

    // The first student's seat is held on the stage; the second, put on the
    // stage from his card, still gets a tile of his own there.
    QTest::newRow("a student put on a stage whose seats are held gets a tile") << Script([](Walk &w) {
        SimStudent *first = nullptr;
        SimStudent *second = nullptr;
        QVERIFY(seatTwo(w, &first, &second));
        TQStudentControlDialog *card = w.openCard(kFirst, "studentVideo");
        QVERIFY(card);
        QVERIFY(click(card, "toStage"));
        QTRY_VERIFY(participant(kFirst)->mPickedForTalk != 0);
        QVERIFY(w.closeCard(card));

        card = w.openCard(kSecond, "listenRow");
        QVERIFY(card);
        QVERIFY(click(card, "toStage"));
        QTRY_VERIFY(participant(kSecond)->mPickedForTalk != 0);
        TQUserListManager *list = w.window->userListManager();
        QVERIFY(list->hasRemoteUser(int(kSecond)));
        QVERIFY(list->hasRemoteUser(int(kFirst)));
        QCOMPARE(participant(kFirst)->mPickedForTalk, 1);
        QVERIFY(controlSeen(*first, 111, kSecond));
        QVERIFY(controlSeen(*second, 102, kSecond));
        // The stage of the page shows his video.
        QTRY_VERIFY(w.item("stageLayer"));
        QTRY_VERIFY(find(w.item("stageLayer"), QStringLiteral("studentVideo"),
                         [](QQuickItem *v) { return v->property("userID").toLongLong() == kSecond; }));
    }) << QString();

    // The highlighter once, then the tool bar's pens: reopening "更多"
    // leaves the pen as the bar set it, and marks it.
    QTest::newRow("opening the brush card never rewrites the pen") << Script([](Walk &w) {
        QTRY_VERIFY(w.window->drawManager());
        TQDrawManager *board = w.window->drawManager();
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = w.view->rootObject()->findChild<QQuickItem *>(QStringLiteral("brushMenu"))));
        // Where the card and its first style stood in each frame drawn.
        QList<QPair<QRectF, QRectF>> drawn;
        const QMetaObject::Connection recording = QObject::connect(
            w.view, &QQuickWindow::afterSynchronizing, card,
            [&drawn, card] {
                QQuickItem *style = find(card, QStringLiteral("brushStyle1"));
                if (card->isVisible() && style)
                    drawn.append({card->mapRectToScene(card->boundingRect()),
                                  style->mapRectToScene(style->boundingRect())});
            },
            Qt::DirectConnection);
        const auto stopRecording = qScopeGuard([&] { QObject::disconnect(recording); });
        const auto openCard = [&] {
            QVERIFY(w.click("morePenItem"));
            QTRY_VERIFY(card->isVisible());
            // Its items are made on its first show and laid out with the
            // next frame: a click computed before lands on another.
            QVERIFY(w.standsStill(card));
        };
        const auto pick = [&](const char *name) {
            QQuickItem *item = find(card, QLatin1String(name));
            return item && w.standsStill(item) && w.clickOn(item);
        };
        const auto brush = [board] {
            const TQBrushStyle b = board->brush();
            return QStringLiteral("%1/%2/%3").arg(b.type).arg(b.colour).arg(b.width);
        };
        openCard();
        // The first opening shows the card where it ends: no frame shows it
        // elsewhere, or with its items elsewhere, while it is laid out.
        QVERIFY(!drawn.isEmpty());
        for (const auto &frame : drawn) {
            QCOMPARE(frame.first, drawn.last().first);
            QCOMPARE(frame.second, drawn.last().second);
        }
        QVERIFY(pick("brushStyle8"));
        QCOMPARE(brush(), QStringLiteral("1/12/123"));

        QVERIFY(w.click("linePenItem"));
        QTRY_VERIFY(!card->isVisible());
        QCOMPARE(brush(), QStringLiteral("1/101/3"));
        openCard();
        QCOMPARE(brush(), QStringLiteral("1/101/3"));
        QCOMPARE(card->property("selectedStyle").toInt(), 1);

        QVERIFY(w.click("penItem"));
        QTRY_VERIFY(!card->isVisible());
        QCOMPARE(brush(), QStringLiteral("2/101/3"));
        openCard();
        QCOMPARE(brush(), QStringLiteral("2/101/3"));
        QCOMPARE(card->property("selectedStyle").toInt(), 2);
        // A style picked on the card still brings its own colour and size.
        QVERIFY(pick("brushStyle8"));
        QCOMPARE(brush(), QStringLiteral("1/12/123"));
    }) << QString();

    // Qt lists no camera; the settings give the FFmpeg back-end generated
    // pictures. The class starts with the camera on, as the stored live
    // configuration says; the head picture turns it off, and the camera
    // option brings it back. Where the service never named its default
    // pictures the head picture still turns the camera off.
    QTest::newRow("the teacher turns her camera back on")
        << cameraOffAndBackOn(true) << QString::fromLatin1(CameraSettings::kTestSource);
    QTest::newRow("the teacher turns her camera back on, no default pictures known")
        << cameraOffAndBackOn(false) << QString::fromLatin1(CameraSettings::kTestSource);

    // The configured input cannot open: choosing the camera says so.
    QTest::newRow("a camera that cannot open says so") << Script([](Walk &w) {
        w.harness.answerDialogs(ModalAnswerer::PressFirst);
        QVERIFY(w.click("teacherVideo"));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = w.item("teacherControlPanel")));
        QVERIFY(w.clickOn(find(panel, QStringLiteral("headMale"))));
        QTRY_VERIFY(course()->mTeacherVideoOff);
        QVERIFY(w.clickOn(find(panel, QStringLiteral("headCamera"))));
        QTRY_VERIFY_WITH_TIMEOUT(w.harness.dialogTexts().contains(kCameraTrouble), kWaitMs);
        // "关闭": the camera stays off, and she knows.
        QTRY_VERIFY(course()->mTeacherVideoOff);
    }) << QStringLiteral("nosuchsource=size=64x64");

    // Typing, then a pen of the tool bar: typing ends and the text is
    // pasted; typing again, then the shapes: typing ends too.
    QTest::newRow("another tool ends typing") << Script([](Walk &w) {
        QTRY_VERIFY(w.window->drawManager());
        QQuickItem *panel = w.view->rootObject()->findChild<QQuickItem *>(QStringLiteral("typingTextPanel"));
        QVERIFY(panel);
        w.view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w.view));
        QVERIFY(w.click("typeWordItem"));
        QTRY_VERIFY(panel->isVisible());
        QQuickItem *field = panel->findChild<QQuickItem *>(QStringLiteral("typingField"));
        // She clicks where the text goes.
        QVERIFY(w.clickOn(panel));
        QTRY_VERIFY(field->hasActiveFocus());
        for (char key : {'a', 'b', 'c'})
            QTest::keyClick(w.view, key);
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("abc"));
        const int pictures = savedPictureCount();

        QVERIFY(w.click("linePenItem"));
        QVERIFY(!panel->isVisible());
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(w.window->cursorMode(), 3);
        QCOMPARE(savedPictureCount(), pictures + 1);
        QCOMPARE(w.window->drawManager()->brush().type, 1);

        QVERIFY(w.click("typeWordItem"));
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(w.click("teachingShapeItem"));
        QVERIFY(!panel->isVisible());
        QVERIFY(w.click("typeWordItem"));
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(w.click("eraserItem"));
        QVERIFY(!panel->isVisible());
    }) << QString();
}

void TestTeacherChoices::choices()
{
    QFETCH(Script, script);
    QFETCH(QString, cameraInput);

    std::unique_ptr<CameraSettings> camera;
    if (!cameraInput.isEmpty()) {
        camera = std::make_unique<CameraSettings>(QStringLiteral("1"), QStringLiteral("lavfi"), cameraInput);
        TQCamera::setCameraListProvider([] { return QStringList(); });
    }
    ClassHarness harness;
    storeServiceLiveConfig(harness);
    Walk walk{harness};
    // Tall enough that the student list shows the listen area's rows.
    walk.window = harness.openTeaching(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 1400));
    QVERIFY(walk.window);
    walk.view = walk.window->quickView();
    script(walk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(harness.close());
}

QTEST_MAIN(TestTeacherChoices)
#include "tst_teacherchoices.moc"

/*
 * Holds the table of named class-walk steps and the helpers those steps share to find, click,
 * scroll to and picture things. Items are looked up by object name from the page root, which is
 * fetched through `live` on each call, so without a class the lookups yield null instead of a
 * stale pointer. Clicks on the page go to the class's own view, while those on a dialog go to the
 * QQuickWidget inside it. What goes wrong is counted through ScreensWalk::fail, and the calling
 * step decides from the result whether to go on.
 */
#include "ClassWalk.h"

#include "ScreensWalk.h"
#include "TestPictures.h"
#include "WheelTurn.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQLivePopoverManager.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The shown video tile of that student below `under`.
QQuickItem *studentTile(QQuickItem *under, int userId)
{
    if (!under)
        return nullptr;
    // Depth first over the visual children, which include the items that delegates create. A child
    // that does not match is still searched for a tile further down.
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == QLatin1String("studentVideo") && child->isVisible()
            && child->property("userID").toInt() == userId)
            return child;
        if (QQuickItem *found = studentTile(child, userId))
            return found;
    }
    return nullptr;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<ClassWalkStep> &classWalkSteps()
{
    static const std::vector<ClassWalkStep> steps = {
        {"the students", walkStudents},
        {"the pens", walkWritingTools},
        {"the brush card", walkBrushMenu},
        {"the shape menu", walkShapeMenu},
        {"typing", walkTyping},
        {"the screenshot", walkScreenShot},
        {"screen sharing", walkShareScreen},
        {"recording", walkRecord},
        {"the relay restarted", walkRelayRestart},
        {"the classroom controls", walkClassroomControls},
        {"the teacher's camera controls", walkCameraControls},
        {"the onsite homework", walkHomework},
        {"the photo answer", walkPhotoAnswer},
        {"stage and seating", walkSeating},
        {"count-down, sign-in and choice questions", walkTimedDialogs},
        {"the competitive answer and the random pick", walkContestAndPick},
        {"the PPT animation and the video card", walkMediaPlayers},
        {"the audio material and the live stream", walkAudioAndLiveStream},
        {"the material list and the notes window", walkMaterials},
    };
    return steps;
}

QQuickView *ClassWalk::view() const
{
    return live ? live->quickView() : nullptr;
}

QQuickItem *ClassWalk::page() const
{
    return view() ? view()->rootObject() : nullptr;
}

QQuickItem *ClassWalk::item(const QString &name) const
{
    return ScreensWalk::find(page(), name);
}

// A missing item is counted here and a hidden one in clickIn; the `&&` keeps a missing one from
// being counted twice.
bool ClassWalk::click(const QString &name) const
{
    QQuickItem *target = item(name);
    if (!target)
        ScreensWalk::fail(QStringLiteral("no %1 on the class page").arg(name));
    return target && ScreensWalk::clickIn(view(), target);
}

void ClassWalk::settle() const
{
    if (!view())
        return;
    // The spy must exist before update() asks for the frame, or the signal could pass unseen.
    // Without a frame the wait ends after two seconds and the walk goes on.
    QSignalSpy frame(view(), &QQuickWindow::frameSwapped);
    view()->update();
    frame.wait(2000);
}

// Gives up after 40 turns, and returns false at once if the list or the item is missing. The
// parameter hides the method of the same name, hence `this->item`.
bool ClassWalk::scrollIntoList(QQuickItem *item) const
{
    QQuickItem *list = this->item(QStringLiteral("userListScroll"));
    for (int turn = 0; list && item && turn < 40; ++turn) {
        // Both rectangles are in scene coordinates so they can be compared. With the list at 100
        // to 500 and a tile at 480 to 600, the tile is not fully inside; its top lies below 100,
        // so the last argument of turnWheelOver is false.
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF wanted = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (shown.contains(wanted))
            return true;
        turnWheelOver(view(), list, wanted.top() <= shown.top());
    }
    return false;
}

// Expects no card to be open beforehand, because the final wait is met as soon as studentDialog()
// is not null.
bool ClassWalk::openStudentCard(int userId) const
{
    TQLivePopoverManager *popovers = live && live->context() ? live->context()->m_pPopoverManager : nullptr;
    QQuickItem *tile = studentTile(page(), userId);
    if (!popovers || !tile) {
        ScreensWalk::fail(QStringLiteral("no tile of student %1").arg(userId));
        return false;
    }
    // A tile on the stage lies outside the list and needs no scrolling.
    QQuickItem *list = item(QStringLiteral("userListScroll"));
    bool inList = false;
    // Climbs from the tile to the root and stops early if it meets the list.
    for (QQuickItem *up = tile; up && !inList; up = up->parentItem())
        inList = up == list;
    if (inList && !scrollIntoList(tile))
        ScreensWalk::fail(QStringLiteral("the tile of student %1 stays out of sight").arg(userId));
    // The click point is computed from the tile's position, so the layout has to catch up with the
    // scrolling first.
    settle();
    return ScreensWalk::clickIn(view(), tile)
           && ScreensWalk::waitFor([&] { return popovers->studentDialog() != nullptr; }, "the student's card");
}

void ClassWalk::savePage(const QString &name) const
{
    if (!view()) {
        ScreensWalk::fail(QStringLiteral("no class page for %1").arg(name));
        return;
    }
    ScreensWalk::save(grabQuickView(view()), name);
}

void ClassWalk::saveScreen(const QString &name) const
{
    // Grabbing the page waits for its next frame.
    if (view())
        grabQuickView(view());
    ScreensWalk::save(ScreensWalk::grabScreen(), name);
}

// Works whether `open` blocks in the box's own event loop or returns before the box appears: the
// timer fires in either loop, and the wait after open() covers the second case.
bool ClassWalk::pictureBox(const QString &name, const std::function<void()> &open) const
{
    // The class's answerer waits while the box is pictured, and the box's
    // own first button answers it.
    const ModalAnswerer::Answer answer = boxes->answer();
    boxes->setAnswer(ModalAnswerer::Wait);
    bool pictured = false;
    QTimer boxWatch;
    boxWatch.setInterval(100);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        // Stopped before the wait below, which processes events and would otherwise let this
        // handler start again for the same box.
        boxWatch.stop();
        QTest::qWait(300);
        ScreensWalk::save(box->grab().toImage(), name);
        pictured = true;
        if (auto *first = box->findChild<QPushButton *>(QStringLiteral("firstButton")))
            ModalAnswerer::pressButton(first);
    });
    boxWatch.start();
    open();
    ScreensWalk::waitFor([&] { return pictured; }, qPrintable(QStringLiteral("the box %1 to be pictured").arg(name)));
    // After a time-out the timer is still running; it must not picture some later box.
    boxWatch.stop();
    // Put back on success and on time-out alike, so later boxes are answered as before.
    boxes->setAnswer(answer);
    return pictured;
}

namespace {

QQuickWidget *panelOf(QWidget *dialog)
{
    return dialog ? dialog->findChild<QQuickWidget *>() : nullptr;
}

} // namespace

// The name is read as UTF-8 because some object names contain Chinese text. A Qt Quick scene in a
// QQuickWidget starts at the widget's corner, so the scene point serves directly as the click
// position in the panel.
bool clickOnDialog(QWidget *dialog, const char *name)
{
    QQuickWidget *panel = panelOf(dialog);
    QQuickItem *item =
        panel && panel->rootObject() ? ScreensWalk::find(panel->rootObject(), QString::fromUtf8(name)) : nullptr;
    if (!item || !item->isVisible()) {
        ScreensWalk::fail(QStringLiteral("no %1 on the dialog").arg(QString::fromUtf8(name)));
        return false;
    }
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

bool saveDialog(QWidget *dialog, const QString &name)
{
    // The wait processes events, during which the dialog may be deleted; the guard then turns null
    // and the condition stays false. A null dialog uses up the whole wait and counts as a failure.
    const QPointer<QWidget> guard(dialog);
    if (!ScreensWalk::waitFor([&] { return guard && guard->isVisible() && panelOf(guard); }, qPrintable(name)))
        return false;
    QTest::qWait(400);
    // Takes the Qt Quick content alone, without the dialog's surrounding widgets.
    ScreensWalk::save(panelOf(guard)->grabFramebuffer(), name);
    return true;
}

/*
 * Takes an open class through a student's card, a raised hand, the free-talk switch and the empty
 * black room, in that order, and saves pictures on the way. run() fetches the view, page and
 * popover manager once and its lambdas share them, so the class must stay open until it returns.
 * Items are found by object name and clicked at their centre, and the effects are awaited while
 * events are processed. A missing item or a time-out goes to the `fail` callback and the later
 * stages still run. `live`, `students`, `save` and `fail` must be set beforehand, as run() uses
 * them unchecked.
 */
#include "ClassroomControlsWalk.h"

#include "ChildProgram.h"
#include "TestPictures.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// An upper limit for each wait; a condition met sooner ends the wait at once.
constexpr int kWaitMs = 15000;

// `under` must not be null. Qt reports an item below a hidden parent as hidden too, so only items
// that are effectively visible match. `also` narrows the match further, for example to one
// student's tile among several of the same name.
QQuickItem *findItem(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also = nullptr)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name && child->isVisible() && (!also || also(child)))
            return child;
        if (QQuickItem *found = findItem(child, name, also))
            return found;
    }
    return nullptr;
}

// Scene coordinates equal window coordinates in the view and widget coordinates in a card's panel,
// so the result suits clicks on both.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The next frame of the view: its positioners have run.
void settle(QQuickView *view)
{
    QSignalSpy frame(view, &QQuickWindow::frameSwapped);
    view->update();
    frame.wait(2000);
}

// Turns the mouse wheel over the student list until `item` lies inside it,
// as the teacher scrolls down to the black room below the tiles.
bool scrollIntoView(QQuickView *view, QQuickItem *list, QQuickItem *item)
{
    // The limit ends the loop for an item that can never fit, such as one taller than the list.
    for (int turn = 0; turn < 40; ++turn) {
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF wanted = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (shown.contains(wanted))
            return true;
        const QPointF at = shown.center();
        // Remembered so the wait after the event can tell that the list has really moved.
        const qreal before = list->property("contentY").toReal();
        // One wheel notch is 120. With the list's top at 100 and the item's at 480 the delta is
        // -120, which scrolls down; an item whose top is at or above 100 gets +120.
        QWheelEvent wheel(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, wanted.top() > shown.top() ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        // The time limit matters at either end of the list, where contentY no longer changes.
        QTest::qWaitFor([&] { return list->property("contentY").toReal() != before; }, 1000);
        // Let a flick that the wheel started come to rest.
        QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 2000);
    }
    return false;
}

} // namespace

void ClassroomControlsWalk::run()
{
    QQuickView *view = live->quickView();
    QQuickItem *page = view->rootObject();
    TQLivePopoverManager *popovers = live->context()->m_pPopoverManager;
    const auto click = [&](QQuickItem *item, const char *what) {
        if (!item) {
            fail(QStringLiteral("no %1 to click").arg(QLatin1String(what)));
            return false;
        }
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centreOf(item));
        return true;
    };
    const auto waitFor = [&](const std::function<bool()> &done, const char *what) {
        if (QTest::qWaitFor(done, kWaitMs))
            return true;
        fail(QStringLiteral("timed out waiting for %1").arg(QLatin1String(what)));
        return false;
    };
    // The card open now: a picture of it beside the class, then "×".
    const auto saveAndCloseCard = [&](const QString &name) {
        // Read once, so the click before must already have created the card; a null pointer stays
        // null through the wait. The QPointer also lets the last wait notice that the card was
        // deleted, not merely hidden.
        QPointer<TQStudentControlDialog> card = popovers->studentDialog();
        if (!waitFor([&] { return card && card->isVisible(); }, "the student's card"))
            return;
        QTest::qWait(400);
        save(card->grab().toImage(), name);
        auto *panel = card->findChild<QQuickWidget *>();
        QQuickItem *close = panel && panel->rootObject()
                                ? panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeButton"))
                                : nullptr;
        if (!close) {
            fail(QStringLiteral("the card has no close button"));
            return;
        }
        // Sent to the panel and not the class view, since the button's scene belongs to the panel.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, centreOf(close));
        waitFor([&] { return card.isNull(); }, "the card to close");
    };

    // A student's tile: his card.
    QQuickItem *tile = findItem(page, QStringLiteral("studentVideo"),
                                [this](QQuickItem *v) { return v->property("userID").toInt() == studentId; });
    // Lets pending layout finish, so the centre computed for the click is where the tile really
    // is.
    settle(view);
    if (click(tile, "student tile"))
        saveAndCloseCard(QStringLiteral("class_student_card"));

    // A raised hand in the assistant's "私信" tab: "查看 >" opens the card too.
    if (students->waitForLine(QStringLiteral("raised hand"), 1, kWaitMs)) {
        click(findItem(page, QStringLiteral("tab_2")), "private tab");
        QQuickItem *tip = nullptr;
        // The condition stores the item it finds, because the tip may appear only some time after
        // the tab is opened.
        if (waitFor([&] { return (tip = findItem(page, QStringLiteral("raiseHandTip"))) != nullptr; },
                    "a raised hand in the assistant")) {
            settle(view);
            save(grabQuickView(view), QStringLiteral("class_raised_hand"));
            click(tip, "raised hand");
            saveAndCloseCard(QStringLiteral("class_raised_hand_card"));
        }
        // Back to the tab the earlier steps use, whether or not the tip was found.
        click(findItem(page, QStringLiteral("tab_1")), "chat tab");
    } else {
        fail(QStringLiteral("no student raised a hand"));
    }

    // Free talk: off mutes the class (the snapshot tells the students), on
    // lets everyone talk again.
    QQuickItem *freeTalk = findItem(page, QStringLiteral("freeTalkItem"));
    const QString unmuted = QStringLiteral("student %1 received [-1,148,0]").arg(studentId);
    // The same line may have been printed earlier, so only an increase proves that this switch
    // reached the student: with 1 line before, the wait needs a second.
    const int before = students->count(unmuted);
    // The picture names rely on free talk being on at this point; the first click turns it off and
    // the second on again.
    click(freeTalk, "free-talk switch");
    settle(view);
    save(grabQuickView(view), QStringLiteral("class_free_talk_off"));
    click(freeTalk, "free-talk switch");
    waitFor([&] { return students->count(unmuted) > before; }, "the students to hear free talk is on");
    settle(view);
    save(grabQuickView(view), QStringLiteral("class_free_talk_on"));

    // The black room is empty: a box says so, and its button closes it.
    QTimer boxWatch;
    boxWatch.setInterval(100);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        // Stopped first, because the wait below processes events and the timer would call this
        // handler again. A poll of up to 100 ms plus that wait pictures the box about 200 ms after
        // it appears at the latest, ahead of the 300 ms answerer.
        boxWatch.stop();
        // Before the class's own box answerer (300 ms) closes it.
        QTest::qWait(100);
        save(box->grab().toImage(), QStringLiteral("class_black_room_empty"));
        if (auto *first = box->findChild<QPushButton *>(QStringLiteral("firstButton")))
            first->click();
    });
    QQuickItem *blackRoom = findItem(page, QStringLiteral("blackRoomBox"));
    // Without the entry there is nothing to scroll to; the click below reports it as missing.
    if (blackRoom && !scrollIntoView(view, findItem(page, QStringLiteral("userListScroll")), blackRoom))
        fail(QStringLiteral("the black-room entry stays out of sight"));
    // Started before the click, because a modal box can keep the click from returning until it is
    // closed, and the timer fires inside the box's event loop.
    boxWatch.start();
    click(blackRoom, "black-room entry");
    boxWatch.stop();
}

// The classroom controls: a student's tile opens his card, "查看 >" of a
// raised hand in the assistant opens it too, and "×" closes it; the top
// menu's free-talk switch mutes the class and lets it talk again (the
// simulated students say what reached them); the black-room entry, with
// nobody inside, says so in a box. Then the seats: the card puts a student on
// the stage and shuts him in the black room (the boxes pictured and
// confirmed), the black room's list lets him out, and the bystanders' list
// opens beside the student list; the simulated student says where he moved.
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "ModalAnswerer.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QTest>

using namespace ScreensWalk;

namespace {

// The student card open now: a picture of it, then its "×".
void saveAndCloseCard(ClassWalk &walk, const QString &name)
{
    QPointer<TQStudentControlDialog> card = walk.live->context()->m_pPopoverManager->studentDialog();
    if (!waitFor([&] { return card && card->isVisible(); }, "the student's card"))
        return;
    auto *panel = card->findChild<QQuickWidget *>();
    QQuickItem *close = panel && panel->rootObject()
                            ? panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeButton"))
                            : nullptr;
    waitFor([&] { return close && close->property("text").toString() == QStringLiteral("×") && card->width() > 0; },
            "the card's content");
    QTest::qWait(400);
    save(card->grab().toImage(), name);
    if (!close) {
        fail(QStringLiteral("the card has no close button"));
        return;
    }
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    waitFor([&] { return card.isNull(); }, "the card to close");
}

} // namespace

void walkClassroomControls(ClassWalk &walk)
{
    QQuickView *view = walk.view();

    // A student's tile: his card.
    if (walk.openStudentCard(ClassWalk::kFirstStudent))
        saveAndCloseCard(walk, QStringLiteral("class_student_card"));

    // A raised hand in the assistant's "私信" tab: "查看 >" opens the card too.
    if (walk.students->waitForLine(QStringLiteral("raised hand"), 1, 15000)) {
        walk.click(QStringLiteral("tab_2"));
        QQuickItem *tip = nullptr;
        if (waitFor([&] { return (tip = walk.item(QStringLiteral("raiseHandTip"))) != nullptr; },
                    "a raised hand in the assistant")) {
            walk.settle();
            walk.savePage(QStringLiteral("class_raised_hand"));
            clickIn(view, tip);
            saveAndCloseCard(walk, QStringLiteral("class_raised_hand_card"));
        }
        walk.click(QStringLiteral("tab_1"));
    } else {
        fail(QStringLiteral("no student raised a hand"));
    }

    // Free talk: off mutes the class (the class snapshot tells the students),
    // on lets everyone talk again (a command every student receives).
    const QString unmuted = QStringLiteral("student %1 received [-1,148,0]").arg(ClassWalk::kFirstStudent);
    const int before = walk.students->count(unmuted);
    walk.click(QStringLiteral("freeTalkItem"));
    walk.settle();
    walk.savePage(QStringLiteral("class_free_talk_off"));
    walk.click(QStringLiteral("freeTalkItem"));
    waitFor([&] { return walk.students->count(unmuted) > before; }, "the students to hear free talk is on");
    walk.settle();
    walk.savePage(QStringLiteral("class_free_talk_on"));

    // The black room is empty: a box says so.
    QQuickItem *blackRoom = walk.item(QStringLiteral("blackRoomBox"));
    if (!walk.scrollIntoList(blackRoom))
        fail(QStringLiteral("the black-room entry stays out of sight"));
    walk.pictureBox(QStringLiteral("class_black_room_empty"), [&] { clickIn(view, blackRoom); });
}

void walkSeating(ClassWalk &walk)
{
    QQuickView *view = walk.view();
    const int first = ClassWalk::kFirstStudent;
    const auto said = [&](const QString &what) {
        return walk.students->waitForLine(QStringLiteral("student %1 %2").arg(first).arg(what), 1, 15000);
    };
    // A button of the open card, clicked as the teacher does.
    const auto onCard = [&](const char *name) -> bool {
        TQStudentControlDialog *card = walk.live->context()->m_pPopoverManager->studentDialog();
        auto *panel = card ? card->findChild<QQuickWidget *>() : nullptr;
        QQuickItem *button =
            panel && panel->rootObject() ? panel->rootObject()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
        if (!waitFor([&] { return button && button->isVisible(); }, name))
            return false;
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        return true;
    };
    const auto openCard = [&] { return walk.openStudentCard(first); };

    // "上讲台": his tile goes up to the stage, and his client says so.
    if (openCard() && onCard("toStage")) {
        if (!said(QStringLiteral("moved to the stage")))
            fail(QStringLiteral("the student did not hear he is on the stage"));
        walk.settle();
        walk.savePage(QStringLiteral("class_student_on_stage"));
        saveAndCloseCard(walk, QStringLiteral("class_card_on_stage"));
    }

    // "关进黑屋", confirmed with "我知道了": off the stage and into the black room.
    if (openCard())
        walk.pictureBox(QStringLiteral("class_black_room_question"), [&] { onCard("toBlackRoom"); });
    if (!said(QStringLiteral("moved to the black room")))
        fail(QStringLiteral("the student did not hear he is in the black room"));
    saveAndCloseCard(walk, QStringLiteral("class_card_in_black_room"));
    walk.settle();
    walk.savePage(QStringLiteral("class_student_in_black_room"));

    // The black room's list: "移出小黑屋", confirmed with "移过去".
    QQuickItem *blackRoom = walk.item(QStringLiteral("blackRoomBox"));
    if (!walk.scrollIntoList(blackRoom))
        fail(QStringLiteral("the black-room entry stays out of sight"));
    clickIn(view, blackRoom);
    QQuickItem *letOut = nullptr;
    if (waitFor([&] { return (letOut = walk.item(QStringLiteral("letOut"))) != nullptr; }, "the black room's list")) {
        walk.settle();
        walk.savePage(QStringLiteral("class_black_room_list"));
        walk.pictureBox(QStringLiteral("class_listen_area_question"), [&] { clickIn(view, letOut); });
        if (!said(QStringLiteral("moved to the interactive area")) && !said(QStringLiteral("moved to the listen area")))
            fail(QStringLiteral("the student did not hear he left the black room"));
    }
    // A click beside the list closes it.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 5, view->height() - 5));

    // The bystanders' list beside the student list.
    if (QQuickItem *badge = walk.item(QStringLiteral("bystanderBadge"))) {
        clickIn(view, badge);
        walk.settle();
        walk.savePage(QStringLiteral("class_bystander_list"));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 5, view->height() - 5));
    }
}

// The onsite homework: "拍照答题" in the top menu opens the review for the
// whole class (a second click when students still held the pen); the
// simulated students hand in photos of their work; the teacher marks the
// first one in red on the review board, then in blue, rubs a mark out, looks
// at the next student, marks a picture for pasting and sends the marked one
// back; she minimises the review and opens it again, asks to end (the
// question pictured, and she carries on), then ends it: the chosen picture
// lands under the handout. Then the photo answer: "学生拍照" on a student's
// card, his photo shown large, turned, and pasted with "贴到讲义区".
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "ModalAnswerer.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQStudentControlDialog.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QPointer>
#include <QQuickView>
#include <QQuickWidget>
#include <QTest>

using namespace ScreensWalk;

namespace {

// A pen stroke across the review board, between two points given as
// fractions of the board.
void strokeOnReview(ClassWalk &walk, QPointF from, QPointF to)
{
    QQuickItem *board = find(walk.item(QStringLiteral("onsiteHomeWork")), QStringLiteral("touchView0"));
    if (!board) {
        fail(QStringLiteral("no review board"));
        return;
    }
    QQuickView *view = walk.view();
    const auto at = [&](QPointF f) {
        return board->mapToScene(QPointF(board->width() * f.x(), board->height() * f.y())).toPoint();
    };
    const QPoint a = at(from);
    const QPoint b = at(to);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = a + (b - a) * i / 12 + QPoint(0, (i % 2) * 6);
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::qWait(15);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, b);
    QTest::qWait(300);
}

} // namespace

void walkHomework(ClassWalk &walk)
{
    QQuickItem *panel = walk.item(QStringLiteral("onsiteHomeWork"));
    if (!panel) {
        fail(QStringLiteral("no homework review on the class page"));
        return;
    }
    // The first click may only take the students' pens away.
    for (int click = 0; click < 3 && !panel->isVisible(); ++click) {
        walk.click(QStringLiteral("pictureAnswerItem"));
        waitFor([&] { return panel->isVisible(); }, "the homework review", 3000);
    }
    if (!panel->isVisible())
        return;
    walk.savePage(QStringLiteral("class_homework_open"));

    if (!walk.students->waitForLine(QStringLiteral("handed in homework"), ClassWalk::kStudents, 20000))
        fail(QStringLiteral("the students handed in no homework"));
    const QString first = QStringLiteral("homeworkStudentRow%1").arg(ClassWalk::kFirstStudent);
    waitFor([&] { return walk.item(first) && walk.item(QStringLiteral("onsiteHomeWorkDrawLayout"))->isVisible(); },
            "the first homework on the review board");
    QTest::qWait(800);
    walk.savePage(QStringLiteral("class_homework_review"));

    // Red marks, then blue, then the eraser across the first red one.
    strokeOnReview(walk, {0.2, 0.3}, {0.7, 0.35});
    strokeOnReview(walk, {0.25, 0.5}, {0.45, 0.62});
    walk.click(QStringLiteral("homeworkBluePen"));
    strokeOnReview(walk, {0.3, 0.72}, {0.8, 0.7});
    walk.savePage(QStringLiteral("class_homework_marked"));
    walk.click(QStringLiteral("homeworkEraser"));
    strokeOnReview(walk, {0.4, 0.25}, {0.4, 0.4});
    walk.savePage(QStringLiteral("class_homework_erased"));
    walk.click(QStringLiteral("homeworkRedPen"));

    // The next student, and back.
    const QString second = QStringLiteral("homeworkStudentRow%1").arg(ClassWalk::kFirstStudent + 1);
    if (walk.click(second)) {
        QTest::qWait(600);
        walk.savePage(QStringLiteral("class_homework_second_student"));
        walk.click(first);
        QTest::qWait(600);
    }

    // Chosen for the handout; the marked picture sent back to its student.
    walk.click(QStringLiteral("homeworkPasteToggle"));
    QTest::qWait(300);
    walk.savePage(QStringLiteral("class_homework_selected"));
    walk.click(QStringLiteral("homeworkSendToStudent"));
    QTest::qWait(500);
    walk.saveScreen(QStringLiteral("class_homework_sent"));

    // Minimised to its bar and opened again.
    walk.click(QStringLiteral("homeworkMinimise"));
    QTest::qWait(300);
    walk.savePage(QStringLiteral("class_homework_minimised"));
    walk.click(QStringLiteral("onsiteHomeworkMinBar"));
    QTest::qWait(300);

    // The question before ending: pictured and answered "继续做一会儿".
    walk.pictureBox(QStringLiteral("class_homework_end_question"),
                    [&] { walk.click(QStringLiteral("homeworkComplete")); });
    // Ended: the chosen picture is pasted under the handout.
    const ModalAnswerer::Answer answer = walk.boxes->answer();
    walk.boxes->setAnswer(ModalAnswerer::PressSecond);
    walk.click(QStringLiteral("homeworkComplete"));
    walk.boxes->setAnswer(answer);
    waitFor([&] { return !panel->isVisible(); }, "the review to close");
    QTest::qWait(1500);
    walk.savePage(QStringLiteral("class_homework_pasted"));
}

void walkPhotoAnswer(ClassWalk &walk)
{
    if (!walk.openStudentCard(ClassWalk::kFirstStudent))
        return;
    QPointer<TQStudentControlDialog> card = walk.live->context()->m_pPopoverManager->studentDialog();
    if (!waitFor([&] { return card && card->isVisible(); }, "the student's card"))
        return;
    auto *panel = card->findChild<QQuickWidget *>();
    QQuickItem *takePhoto =
        panel && panel->rootObject() ? panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("takePhoto")) : nullptr;
    if (!takePhoto) {
        fail(QStringLiteral("no photo button on the card"));
        return;
    }
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      takePhoto->mapToScene(QPointF(takePhoto->width() / 2, takePhoto->height() / 2)).toPoint());
    // The card closes itself as the photo panel opens.
    waitFor([&] { return card.isNull(); }, "the card to close");
    QQuickItem *photo = walk.item(QStringLiteral("takePictureLayout"));
    if (!waitFor([&] { return photo && photo->isVisible(); }, "the photo answer"))
        return;
    walk.savePage(QStringLiteral("class_photo_waiting"));
    QQuickItem *image = find(photo, QStringLiteral("takePictureImage"));
    if (!waitFor([&] { return image && image->property("status").toInt() == 1; }, "the student's photo", 20000))
        return;
    QTest::qWait(300);
    walk.savePage(QStringLiteral("class_photo_answer"));
    walk.click(QStringLiteral("takePictureRotate"));
    QTest::qWait(1500);
    walk.savePage(QStringLiteral("class_photo_turned"));
    walk.click(QStringLiteral("takePictureComplete"));
    waitFor([&] { return !photo->isVisible(); }, "the photo to be pasted");
    QTest::qWait(1500);
    walk.savePage(QStringLiteral("class_photo_pasted"));
}

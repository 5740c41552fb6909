// Screen sharing from the top menu's "屏幕共享": the class window becomes
// the compact, stay-on-top student list with its stop control beside the
// region frame; the teacher presses "开始屏幕共享" on the frame, switches on
// drawing with "开始涂鸦" and draws a stroke over the shared area with the
// red and then the blue pen, asks for a count-down from the frame's tool
// bar, closes drawing with "关闭涂鸦", and stops with the frame's
// "退出共享", which brings the whole class back. A second share is stopped
// from the compact window's own stop control.
#include "ClassWalk.h"

#include "ModalAnswerer.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/widgets/CustomLabel.h"

#include <QPushButton>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

using namespace ScreensWalk;

namespace {

// Opens the share from the top menu; the frame, or null.
TQSelectRectWidget *openShare(ClassWalk &walk)
{
    TQLiveBroadCastActivity *live = walk.live;
    // The notice before sharing has one button, "开始分享".
    const ModalAnswerer::Answer before = walk.boxes->answer();
    walk.boxes->setAnswer(ModalAnswerer::PressFirst);
    walk.click(QStringLiteral("shareScreenItem"));
    walk.boxes->setAnswer(before);
    QQuickItem *stop = nullptr;
    if (!waitFor([&] {
            stop = walk.item(QStringLiteral("stopShareButton"));
            return live->shareScreenManager() && live->shareScreenManager()->isSelectRectVisible() && stop
                   && stop->isVisible() && live->isVisible();
        }, "the compact share window"))
        return nullptr;
    return live->shareScreenManager()->selectRect();
}

// A click in the middle of a widget, through its window as the mouse does.
void clickWidget(QWidget *widget, const char *what)
{
    if (!widget || !widget->isVisible()) {
        fail(QStringLiteral("%1 is not shown").arg(QLatin1String(what)));
        return;
    }
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(top, widget->rect().center()));
    QTest::qWait(300);
}

// A wavy stroke across the frame's shared area, through its window.
void drawStroke(TQSelectRectWidget *frame, int row)
{
    QWindow *window = frame->windowHandle();
    const int top = frame->titleBar()->height();
    const QPoint from(frame->width() / 5, top + row);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 24; ++step)
        QTest::mouseMove(window, from + QPoint(step * frame->width() / 40, (step % 6 - 3) * 12), 10);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(frame->width() * 3 / 5, 0));
    QTest::qWait(300);
}

} // namespace

void walkShareScreen(ClassWalk &walk)
{
    TQLiveBroadCastActivity *live = walk.live;
    const QSize classSize = live->size();
    TQSelectRectWidget *frame = openShare(walk);
    if (!frame)
        return;
    QTest::qWait(1000);
    walk.saveScreen(QStringLiteral("class_sharing"));
    walk.savePage(QStringLiteral("class_sharing_window"));

    clickWidget(frame->startButton(), "开始屏幕共享");
    if (!waitFor([&] { return live->shareScreenManager()->isSharing(); }, "the share to start"))
        return;
    QTest::qWait(1000);
    walk.saveScreen(QStringLiteral("class_sharing_started"));

    clickWidget(frame->tool()->startDrawItem(), "开始涂鸦");
    drawStroke(frame, frame->height() / 3);
    clickWidget(frame->tool()->penBlueItem(), "画笔(蓝色)");
    drawStroke(frame, frame->height() / 2);
    walk.saveScreen(QStringLiteral("class_sharing_drawing"));

    // "倒计时" from the frame asks the class for the count-down setting.
    clickWidget(frame->tool()->countDownItem(), "倒计时");
    QTest::qWait(700);
    walk.saveScreen(QStringLiteral("class_sharing_count_down"));
    if (!waitFor([&] { return live->context()->m_pCountDownSettingDialog != nullptr; }, "the count-down setting"))
        return;
    live->context()->m_pCountDownSettingDialog->close();
    QTest::qWait(300);

    clickWidget(frame->tool()->closeDrawItem(), "关闭涂鸦");
    clickWidget(frame->quitText(), "退出共享");
    waitFor([&] { return !live->shareScreenManager()->isSelectRectVisible() && live->size() == classSize; },
            "the class to come back after sharing");
    QTest::qWait(1000);
    walk.saveScreen(QStringLiteral("class_share_stopped"));
    walk.savePage(QStringLiteral("class_after_share"));

    // Again, stopped from the compact window's own control.
    if (!openShare(walk))
        return;
    walk.click(QStringLiteral("stopShareButton"));
    waitFor([&] { return !live->shareScreenManager()->isSelectRectVisible() && live->size() == classSize; },
            "the class to come back after the second share");
}

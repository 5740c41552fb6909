/*
 * Turns clicks on the top bar into calls on the class window. Answer tools, free talk, sign-in and
 * the camera go out as response codes through postPopoverResponse(); pens, pointers, undo and redo
 * act on the window's draw manager; eraser, clearing and page copy go to the writing tools. The
 * window is fetched through activity() when a click needs it and may be null, in which case the
 * request goes nowhere. Tools barred from big classes pass refusedInBigClass() first.
 */
#include "modules/live/menu/TQTopMenuObject.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/menu/TQBroadCastBlackboardWritingToolsInterface.h"
#include "modules/live/menu/TQBrushSetting.h"
#include "modules/live/menu/TQShapeLayout.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QFileDialog>

namespace {

const char kBigClassRefusal[] = "当前大班课不支持答题互动";

// The operation becomes the log tag with a space after it; QLatin1String takes it as Latin-1, so
// it must not hold UTF-8 text.
void logClicked(const char *operation)
{
    CLog::log(QStringLiteral("clicked"), QLatin1String(operation) + QLatin1Char(' '));
}

} // namespace

TQTopMenuObject::TQTopMenuObject(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

// The result is stored as the brush's colour, not its type: item 3 gives 113, while item 2, like
// an unknown item, gives 112.
int TQTopMenuObject::pointerStyleFor(int item)
{
    switch (item) {
    case 1:
        return 114;
    case 3:
        return 113;
    case 4:
        return 115;
    default:
        return 112;
    }
}

// Menu items run against the sizes of the writing tools: item 3 gives size 0, width 123; item 2
// gives size 1, width 82; item 1 falls to the default, size 2, width 41.
int TQTopMenuObject::eraserSizeFor(int item)
{
    switch (item) {
    case 2:
        return 1;
    case 3:
        return 0;
    default:
        return 2;
    }
}

// The flag is stored before the signal goes out, so a directly connected handler that reads it
// gets the new state.
void TQTopMenuObject::setFrozen(bool frozen)
{
    mFrozen = frozen ? 1 : 0;
    emit isForzenTopMenu(frozen);
}

void TQTopMenuObject::setFreeTalkEnable(bool enable)
{
    emit isFreeTalkEnable_signal(enable);
}

// Null when there is no method service or it has no window. Ask again after a call that may run an
// event loop, rather than keeping the pointer.
TQLiveBroadCastActivity *TQTopMenuObject::activity() const
{
    return methodService() ? methodService()->getActivity() : nullptr;
}

// respond() takes the popover type first and the response code second, the reverse of this method.
// Both are ints here, so a swap would still compile.
void TQTopMenuObject::postPopoverResponse(int responseCode, int popoverType, int userId)
{
    TQLiveBroadCastActivity *window = activity();
    TQPopoverInterface *popovers = window ? window->getPopoverInterface() : nullptr;
    if (popovers)
        popovers->respond(popoverType, responseCode, userId);
}

// True means the click has been answered with a toast and the caller must stop. With no ongoing
// course nothing is refused.
bool TQTopMenuObject::refusedInBigClass()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !course->isBigClass())
        return false;
    CDialogManager::toast(activity(), QString::fromUtf8(kBigClassRefusal), kToastMs);
    return true;
}

// The check runs before the log line, so a refused click isn't logged as clicked.
void TQTopMenuObject::postAnswerTool(const char *operation, int responseCode)
{
    if (refusedInBigClass())
        return;
    logClicked(operation);
    postPopoverResponse(responseCode, kPopoverType);
}

void TQTopMenuObject::randomSelectClicked()
{
    postAnswerTool("TQTopMenuObject::randomSelectClicked", kRandomSelect);
}

void TQTopMenuObject::choiceQuestionClicked()
{
    postAnswerTool("TQTopMenuObject::choiceQuestionClicked", kChoiceQuestion);
}

void TQTopMenuObject::pictureTheAnswerClicked()
{
    postAnswerTool("TQTopMenuObject::pictureTheAnswerClicked", kPictureTheAnswer);
}

void TQTopMenuObject::multiChoiceQuestionClicked()
{
    postAnswerTool("TQTopMenuObject::multiChoiceQuestionClicked", kMultiChoiceQuestion);
}

void TQTopMenuObject::countDownClicked()
{
    postAnswerTool("TQTopMenuObject::countDownClicked", kCountDown);
}

void TQTopMenuObject::teachingShapeClicked()
{
    logClicked("TQTopMenuObject::teachingShapeClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQShapeLayout *shapes = window ? window->getShapeLayout() : nullptr)
        shapes->show();
}

void TQTopMenuObject::screenShotClicked()
{
    logClicked("TQTopMenuObject::screenShotClicked");
    if (TQLiveBroadCastActivity *window = activity())
        window->startScreenShot();
}

void TQTopMenuObject::forwardClicked()
{
    logClicked("TQTopMenuObject::forwardClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQDrawManager *manager = window ? window->drawManager() : nullptr)
        manager->redo();
    // Sent even when there was no board to redo on; backClicked() does the same.
    emit isEnableClearButton_signal(true);
}

void TQTopMenuObject::backClicked()
{
    logClicked("TQTopMenuObject::backClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQDrawManager *manager = window ? window->drawManager() : nullptr)
        manager->undo();
    emit isEnableClearButton_signal(true);
}

void TQTopMenuObject::barrierClicked()
{
    logClicked("TQTopMenuObject::barrierClicked");
    postPopoverResponse(kBarrier, kPopoverType);
}

void TQTopMenuObject::copyCurrentPageClicked()
{
    logClicked("TQTopMenuObject::copyCurrentPageClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQBlackboardWritingToolsInterface *tools = window ? window->getWritingToolsInterface() : nullptr)
        tools->copyCurrentPage();
}

void TQTopMenuObject::openFileDialog()
{
    logClicked("TQTopMenuObject::openFileDialog");
    // Cancelling the chooser returns a null string, which is passed on below like a path.
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString());
    CLog::log(QStringLiteral("get file names %1").arg(path), QStringLiteral("TQTopMenuObject::openFileDialog "));
    // The chooser runs its own event loop: the class may have closed meanwhile.
    if (TQLiveBroadCastActivity *window = activity())
        window->pasteImageFile(path);
}

void TQTopMenuObject::cursorIconClicked(int i)
{
    CLog::log(QStringLiteral("cursor clicked %1").arg(i), QStringLiteral("TQTopMenuObject::cursorIconClicked "));
    TQLiveBroadCastActivity *window = activity();
    if (!window)
        return;
    // Leaves the mode that typingIconClicked() sets, and does so even when there is no draw
    // manager.
    window->setCursorMode(0);
    if (TQDrawManager *manager = window->drawManager()) {
        // Only type and colour change; width and extra stay as the previous brush had them.
        TQBrushStyle brush = manager->brush();
        brush.type = 7;
        brush.colour = pointerStyleFor(i);
        manager->setBrush(brush);
    }
}

void TQTopMenuObject::penIconClicked(int i)
{
    CLog::log(QStringLiteral("clicked iPen=%1").arg(i), QStringLiteral("TQTopMenuObject::penIconClicked "));
    TQLiveBroadCastActivity *window = activity();
    // Replaces the whole brush: item 8 gives type 1 in the default colour with width 3 and extra
    // 0, so a colour or width chosen earlier in the pen menu is dropped.
    if (TQDrawManager *manager = window ? window->drawManager() : nullptr)
        manager->setBrush(TQBrushStyle(TQBrushSetting::toPenType(i), kBrushColorDefault, 3, 0));
}

void TQTopMenuObject::morePenClicked()
{
    logClicked("TQTopMenuObject::morePenClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQBrushSetting *setting = window ? window->getBrushSetting() : nullptr)
        setting->showBrushSetting();
}

void TQTopMenuObject::eraseIconClicked()
{
    logClicked("TQTopMenuObject::eraseIconClicked");
    // Size 1 is the middle eraser, 82 wide.
    setEraserSize(1);
}

void TQTopMenuObject::eraseMenuClicked(int i)
{
    setEraserSize(eraserSizeFor(i));
}

void TQTopMenuObject::setEraserSize(int size)
{
    TQLiveBroadCastActivity *window = activity();
    if (TQBlackboardWritingToolsInterface *tools = window ? window->getWritingToolsInterface() : nullptr)
        tools->setEraserSize(size);
}

void TQTopMenuObject::cleanCurrentPageClicked()
{
    logClicked("TQTopMenuObject::cleanCurrentPageClicked");
    TQLiveBroadCastActivity *window = activity();
    if (TQBlackboardWritingToolsInterface *tools = window ? window->getWritingToolsInterface() : nullptr)
        tools->cleanCurrentPage();
}

// A true openTag asks for free talk off and a false one for on, so the tag stands for the state to
// leave, not the one to reach.
void TQTopMenuObject::freeTalkSwitchButtonClicked(bool openTag)
{
    postPopoverResponse(openTag ? kFreeTalkOff : kFreeTalkOn, kPopoverType);
}

void TQTopMenuObject::exitClassButtonClicked()
{
    logClicked("TQTopMenuObject::exitClassButtonClicked");
    // The window's close handling asks before the class ends. Closed from
    // the event loop: the click's QML handler still runs in the page that
    // closing deletes.
    if (TQLiveBroadCastActivity *window = activity())
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

// Toggles the teacher's full-screen camera: view mode 1 sends the leave code, another mode the
// enter code. Speed mode allows neither and ends in a dialog; without an ongoing course nothing
// happens.
void TQTopMenuObject::fullScreenVideoButtonClicked()
{
    logClicked("TQTopMenuObject::fullScreenVideoButtonClicked");
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    if (course->isSpeedMode()) {
        CDialogManager::showOneButtonDialog(nullptr, QString(), QStringLiteral("极速模式下，无法使用摄像头"),
                                            QStringLiteral("确定"), 5);
        return;
    }
    if (course->mTeacherViewMode != 1) {
        postPopoverResponse(kEnterCameraFullScreen, kPopoverType);
        return;
    }
    postPopoverResponse(kLeaveCameraFullScreen, kPopoverType);
    // The record may have been replaced while the response ran.
    course = TQDataModelBean::m_pOngoingCourse;
    // Leaving full screen also takes a teacher who is on stage off it, which needs her own id;
    // toInt() gives 0 if that id isn't a number.
    if (course && course->mTeacherOnStage != 0)
        postPopoverResponse(kLeaveStage, kPopoverType, LoginManager::getUserID().toInt(nullptr, 10));
}

void TQTopMenuObject::launchShareScreen()
{
    logClicked("TQTopMenuObject::launchShareScreen");
    if (TQLiveBroadCastActivity *window = activity())
        window->startShareScreen();
}

void TQTopMenuObject::stopShareScreen()
{
}

// Goes out without the big-class check, unlike the answer tools.
void TQTopMenuObject::signInClick()
{
    postPopoverResponse(kSignIn, kPopoverType);
}

void TQTopMenuObject::typingIconClicked()
{
    CLog::log(QStringLiteral("typing clicked %1"), QStringLiteral("TQTopMenuObject::typingIconClicked "));
    if (TQLiveBroadCastActivity *window = activity())
        window->setCursorMode(1);
}

// Checks for a big class itself because it bypasses postAnswerTool(), and so writes no click to
// the log.
void TQTopMenuObject::competitiveAnswer()
{
    if (refusedInBigClass())
        return;
    postPopoverResponse(kCompetitiveAnswer, kPopoverType);
}

#include "modules/live/broadcast/TQBroadCastDrawSourceLink.h"

#include "common/uploadfile/UploadFileViewModel.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "utils/log/CLog.h"

TQBroadCastDrawSourceLink::TQBroadCastDrawSourceLink(TQLiveBroadCastActivity *window,
                                                     TQBroadCastMethodService *service)
    : mWindow(window)
    , mService(service)
{
}

bool TQBroadCastDrawSourceLink::suspendAllStudentWriting(int reason)
{
    return mService && mService->suspendAllStudentWriting(reason);
}

void TQBroadCastDrawSourceLink::restoreStudentWriting()
{
    if (mService)
        mService->restoreStudentWriting();
}

TQBroadCastDrawDataSourceInterface::Activity *TQBroadCastDrawSourceLink::getActivity()
{
    return mWindow ? this : nullptr;
}

TQBroadCastDrawDataSourceInterface::DrawManager *TQBroadCastDrawSourceLink::getDrawManager()
{
    // Without a board there is no turn to shade or commit.
    return mWindow && mWindow->drawManager() ? this : nullptr;
}

QWidget *TQBroadCastDrawSourceLink::widget()
{
    return mWindow;
}

TQBroadCastDrawDataSourceInterface::DrawLayout *TQBroadCastDrawSourceLink::getDrawLayout()
{
    return mWindow ? mWindow->getDrawLayout() : nullptr;
}

TQTakePictureLayout *TQBroadCastDrawSourceLink::takePictureLayout()
{
    return mWindow ? mWindow->getTakePictureLayout() : nullptr;
}

void TQBroadCastDrawSourceLink::uploadImageFile(const QString &path, int kind, int value)
{
    // The reply reaches the board through the window's upload callbacks.
    // The paste's extra value asks for a re-encoded copy.
    UploadFileViewModel *upload = mWindow ? mWindow->getUploadFileViewModel() : nullptr;
    if (!upload) {
        CLog::error(QStringLiteral("board picture %1 (kind %2, %3) not uploaded: the class is closing")
                        .arg(path)
                        .arg(kind)
                        .arg(value),
                    QStringLiteral("TQBroadCastDrawSourceLink::uploadImageFile "));
        return;
    }
    upload->uploadImageFile(path, kind, value != 0, QString());
}

void TQBroadCastDrawSourceLink::enableBackForwardButton(bool canUndo, bool canRedo)
{
    if (TQTopMenuObject *menu = mWindow ? mWindow->getTopMenuObject() : nullptr)
        emit menu->isEnableBackForwardButton_signal(canUndo, canRedo);
}

void TQBroadCastDrawSourceLink::updateTopOffset(int y)
{
    // The board's own scrolls (a page copy pasted below the content, a page
    // turn to a scrolled page, a student's stroke) reach the scroll bar and
    // the players this way; the window drops the reports that predate a
    // scroll it asked for.
    if (mWindow)
        mWindow->handleDrawLayoutTopOffset(y);
}

void TQBroadCastDrawSourceLink::handleDrawLayoutTurnPage(int a, int b)
{
    if (mWindow)
        mWindow->handleDrawLayoutTurnPage(a, b);
}

void TQBroadCastDrawSourceLink::showWaitingShade(bool show, int tag, const std::string &text, int milliseconds)
{
    if (TQDrawManager *manager = mWindow ? mWindow->drawManager() : nullptr)
        manager->showWaitingShade(show, tag, text, milliseconds);
}

void TQBroadCastDrawSourceLink::startTurnPageTimer()
{
    if (TQDrawManager *manager = mWindow ? mWindow->drawManager() : nullptr)
        manager->startTurnPageTimer();
}

void TQBroadCastDrawSourceLink::commitPendingTurnPage()
{
    if (TQDrawManager *manager = mWindow ? mWindow->drawManager() : nullptr)
        manager->commitPendingTurnPage();
}

/*
 * Answers the photo layout's requests with the class's board, dialogs and homework uploader. The
 * layout's completion call leads straight to completeOnTakingPicture, while its cancel call asks
 * the teacher first and gets there with a null image. The context's m_pRunningTakePicture marks a
 * photo as open: the ending needs it set and clears it.
 */
#include "modules/live/takepicture/TQBroadCastTakePictureInterface.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QPointer>

TQBroadCastTakePictureInterface::TQBroadCastTakePictureInterface(TQBroadCastMethodService *methodService,
                                                                 TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQBroadCastTakePictureInterface::completeOnTakingPicture(TQHomeworkImage *image)
{
    TQLiveBroadCastContext *context = liveContext();
    TQTakePictureLayout *photo = context ? context->m_pRunningTakePicture : nullptr;
    // Once a photo has ended the pointer is null, so a late or repeated call changes nothing.
    if (!photo)
        return;
    TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr;
    if (image && image->size.width() > 2 && board) {
        // Taken before the paste, so the placement and the top offset afterwards both use the end
        // of the content without the photo.
        const int bottom = board->getContentBottom();
        TQDrawManager::ImageRecord record;
        record.url = QString::fromStdString(image->url);
        record.size = image->size;
        record.caption = QString::fromStdString(image->userName);
        // A full page refuses with its own toast; the photo stays open for
        // another try on the next page.
        if (!board->placeImageOnBoard(record, bottom, true))
            return;
        board->updateTopOffset(bottom, false);
        board->queueSave(board->materialId(), board->pageIndex(), 0, LoginManager::getUserID().toInt());
    } else {
        // A confirmed stop passes null and lands here too, so this entry alone does not mean that
        // a paste failed.
        CLog::error(QStringLiteral("completeOnTakingPicture error for homework image %1")
                        .arg(quintptr(image), 0, 16));
        if (image)
            CLog::error(QStringLiteral("image width %1").arg(image->size.width()));
    }
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->mSessionStatusDue += 2;
    emit photo->hideTakePictureLayout_signal();
    context->m_pRunningTakePicture = nullptr;
    if (methodService())
        methodService()->restoreStudentWriting();
}

void TQBroadCastTakePictureInterface::confirmStopTakingPicture(bool hasImage)
{
    // Should this object be deleted before the dialog returns, the pointer reads null and no
    // member is touched.
    const QPointer<TQBroadCastTakePictureInterface> self(this);
    const int answer = CDialogManager::twoButtonDialog(
        activity(), QString(), hasImage ? QStringLiteral("不再贴这个照片到讲义了？") : QStringLiteral("不等待照片了？"),
        hasImage ? QStringLiteral("不贴？") : QStringLiteral("不等了"),
        hasImage ? QStringLiteral("继续保留") : QStringLiteral("继续等待"), 0, -1);
    // Any answer but 0 leaves the photo open.
    if (self && answer == 0)
        completeOnTakingPicture(nullptr);
}

// The turn needs no passing on, as the layout's key already holds it: turn 2 of request 7 comes as
// 2 * 1000 + 7 = 2007. Without a homework adapter no upload starts.
void TQBroadCastTakePictureInterface::uploadPictureImage(int userId, std::string localFile, int turnIndex,
                                                         int uploadKey)
{
    Q_UNUSED(turnIndex)
    if (TQOnsiteHomeworkInterface *homework = liveContext() ? liveContext()->m_pOnsiteHomeworkCallbacks : nullptr)
        homework->uploadHomeworkImage(localFile, userId, 0, uploadKey, false);
}

void TQBroadCastTakePictureInterface::showToast(std::string text, int kind, int ms)
{
    Q_UNUSED(kind)
    CDialogManager::toast(activity(), QString::fromStdString(text), ms, 0);
}

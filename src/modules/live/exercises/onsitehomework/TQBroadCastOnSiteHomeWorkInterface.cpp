/*
 * Carries the on-site homework between the class's parts: board, students, upload and the
 * teacher's dialogs. Ending it takes two steps. confirmCompleteHomework asks the teacher, checks
 * that the chosen pictures fit on the page and tells the running layout to end;
 * completeOnSiteHomework pastes the pictures, sends the end to the students and gives them back
 * their writing. Both steps measure with pasteStep, so the check and the paste must go on skipping
 * the same pictures. Context, board and running homework are looked up at each use, and may be
 * null.
 */
#include "modules/live/exercises/onsitehomework/TQBroadCastOnSiteHomeWorkInterface.h"

#include "actions/control/TQControlEndOnsiteWork.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The gap under every pasted picture, in the picture's own pixels before
// it is scaled to the board.
constexpr int kPictureGap = 90;

// The board height one pasted picture takes, with its gap.
int pasteStep(const TQHomeworkImage *picture, int boardWidth)
{
    // A picture is scaled to the full board width, its gap with it: 1000 x 910 on a board 500 wide
    // gives a scale of 0.5 and a step of (910 + 90) * 0.5 = 500. The width must not be 0; both
    // callers pass over widths of 2 or less first.
    const double scale = boardWidth * 1.0 / picture->size.width();
    return int((picture->size.height() + kPictureGap) * scale);
}

} // namespace

TQBroadCastOnSiteHomeWorkInterface::TQBroadCastOnSiteHomeWorkInterface(TQBroadCastMethodService *methodService,
                                                                       TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

// Counts how many pictures, taken in order from the first, go under what the page already holds.
// It stops at the first that does not fit, even if a smaller one follows. With room for 1200 and
// steps of 500 the totals run 500, 1000, 1500, so the answer is 2.
int TQBroadCastOnSiteHomeWorkInterface::picturesThatFit(const QVector<TQHomeworkImage *> &pictures,
                                                        const TQDrawManager &board)
{
    const int width = board.canvasSize().width();
    const int room = board.getMaxContentHeight() - board.getContentBottom();
    qint64 total = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        const TQHomeworkImage *picture = pictures.at(i);
        // Takes no room, as the paste skips it too, but still counts in the result: when all
        // others fit, the result equals the number chosen and the caller goes on.
        if (picture->size.width() <= 2)
            continue;
        total += pasteStep(picture, width);
        if (total > room || !board.imageFitsOnPage(picture->size))
            return i;
    }
    return int(pictures.size());
}

void TQBroadCastOnSiteHomeWorkInterface::confirmCompleteHomework(QVector<TQHomeworkImage *> &selected)
{
    QWidget *window = activity();
    // The object may be destroyed while the dialog waits for its answer, so self is checked before
    // any member is used again.
    const QPointer<TQBroadCastOnSiteHomeWorkInterface> self(this);
    const int answer = CDialogManager::twoButtonDialog(
        window, QString(), QStringLiteral("结束本次课堂作业？（%1）个作业被选中").arg(selected.size()),
        QStringLiteral("继续做一会儿"), QStringLiteral("结束本次课堂作业"));
    if (!self || answer != 1)
        return;
    // Looked up only after the answer, as the homework may have ended while the dialog was open.
    TQOnsiteHomeworkLayout *layout = liveContext() ? liveContext()->m_pRunningOnsiteHomework : nullptr;
    if (!layout)
        return;
    // A page without room for the chosen pictures keeps the review open
    // with its records: the teacher turns the page and ends again.
    TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr;
    if (board && !selected.isEmpty()) {
        const int fit = picturesThatFit(selected, *board);
        // With 3 chosen and room for 2, the teacher is told 2 and nothing has been pasted or sent
        // yet.
        if (fit < selected.size()) {
            CDialogManager::oneButtonDialog(
                window, QString(),
                QStringLiteral("由于讲义区高度限制，当前页剩余高度最多支持添加%1张图片，可翻页后尝试添加").arg(fit),
                QStringLiteral("知道了"));
            return;
        }
    }
    // Pastes and closes, once the chosen marked pictures are up.
    layout->endHomework();
}

void TQBroadCastOnSiteHomeWorkInterface::completeOnSiteHomework(QVector<TQHomeworkImage *> &selected)
{
    TQLiveBroadCastContext *context = liveContext();
    TQOnsiteHomeworkLayout *layout = context ? context->m_pRunningOnsiteHomework : nullptr;
    if (!layout)
        return;
    TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr;
    if (board && !selected.isEmpty()) {
        const int width = board->canvasSize().width();
        // The pictures are stacked below the present content: from a bottom of 200 with steps of
        // 500 they start at 200, 700 and 1200.
        int y = board->getContentBottom();
        for (int i = 0; i < selected.size(); ++i) {
            const TQHomeworkImage *picture = selected.at(i);
            if (picture->size.width() <= 2) {
                CLog::error(QStringLiteral("image %1 size error").arg(QString::fromStdString(picture->localFile)));
                continue;
            }
            TQDrawManager::ImageRecord record;
            record.url = QString::fromStdString(picture->url);
            record.size = picture->size;
            record.caption = QString::fromStdString(picture->userName);
            if (!board->placeImageOnBoard(record, y, i == 0))
                CLog::error(QStringLiteral("image %1 not placed: the page is full").arg(OutsideText::quoted(record.url)));
            // Moves on also past a picture the board refused, so the later ones keep the places
            // the steps give them.
            y += pasteStep(picture, width);
        }
        board->updateTopOffset(board->getContentBottom(), false);
        // Queued after the loop, so one save covers all the pasted pictures.
        board->queueSave(board->materialId(), board->pageIndex(), 0, LoginManager::getUserID().toInt());
    }
    // The end goes out also when no picture was chosen or there is no board; only the material and
    // page are then left at their defaults.
    auto *end = new TQControlEndOnsiteWork;
    if (board) {
        end->mMaterialID = board->materialId();
        end->mPageIndex = board->pageIndex();
    }
    end->mHomeworkID = int(layout->homeworkId());
    // The manager takes the action over with this call; without a manager it is freed here.
    if (context->m_pRealTimeManager)
        context->m_pRealTimeManager->sendControlAction(end);
    else
        delete end;
    if (methodService())
        methodService()->restoreStudentWriting();
}

void TQBroadCastOnSiteHomeWorkInterface::uploadHomeworkImage(std::string localFile, long userId, int kind,
                                                             long homeworkId, bool silent)
{
    Q_UNUSED(kind)
    TQLiveBroadCastContext *context = liveContext();
    // An upload whose file does not exist is dropped without a word to the caller, as is one
    // without a class or view model.
    if (!context || !context->m_pViewModel || !QFileInfo::exists(QString::fromStdString(localFile)))
        return;
    auto *bean = new SendCourseSchedulePictureBean;
    bean->courseID = context->courseID;
    bean->courseScheduleID = context->courseScheduleID;
    // Ties the picture to the page open now, at the time of the upload, not to the one the
    // homework was given on.
    if (TQDrawManager *board = methodService() ? methodService()->getDrawManager() : nullptr) {
        bean->materialID = board->materialId();
        bean->pageNum = board->pageIndex();
    }
    bean->localFile = localFile;
    bean->filePath = localFile;
    bean->homeworkID = int(homeworkId);
    bean->targetUserID = std::to_string(userId);
    bean->silent = silent;
    bean->userID = int(userId);
    context->m_pViewModel->sendCourseSchedulePicture(bean);
}

bool TQBroadCastOnSiteHomeWorkInterface::fileDownloaded(std::string url)
{
    CLog::log(QStringLiteral("url %1").arg(OutsideText::quoted(url)));
    if (TQOnsiteHomeworkLayout *layout = liveContext() ? liveContext()->m_pRunningOnsiteHomework : nullptr)
        layout->binaryFileDownloaded(QString::fromStdString(url));
    // True also when no homework runs to take the file.
    return true;
}

void TQBroadCastOnSiteHomeWorkInterface::sendHomeworkImageToStudents(std::string url, int n)
{
    if (TQBinaryTransporterManager *transporter = liveContext() ? liveContext()->m_pBinaryTransporter : nullptr)
        transporter->sendImageFileForUrl(url, n, -1, true, false);
}

void TQBroadCastOnSiteHomeWorkInterface::showHomeworkMessage(std::string message, int type, int ms)
{
    // The caller's type and duration have no effect: each message is shown with the same fixed
    // values.
    Q_UNUSED(type)
    Q_UNUSED(ms)
    CDialogManager::toast(nullptr, QString::fromStdString(message), 3000, 0);
}

void TQBroadCastOnSiteHomeWorkInterface::notifyHomeworkNotSubmitted(std::string name)
{
    CDialogManager::oneButtonDialog(activity(), QString(), QStringLiteral("%1同学还没有提交作业").arg(QString::fromStdString(name)),
                                    QStringLiteral("知道了"));
}

void TQBroadCastOnSiteHomeWorkInterface::notifyStudentNotOnline(std::string name)
{
    CDialogManager::oneButtonDialog(activity(), QString(), QStringLiteral("%1同学未上线").arg(QString::fromStdString(name)),
                                    QStringLiteral("知道了"));
}

void TQBroadCastOnSiteHomeWorkInterface::confirmRotateCritiqued(std::string name)
{
    const QString who = QString::fromStdString(name);
    const QPointer<TQBroadCastOnSiteHomeWorkInterface> self(this);
    // The single arg fills both %1 places with the name.
    const int answer = CDialogManager::twoButtonDialog(
        activity(), QString(),
        QStringLiteral("您已经在 %1 同学的作业上做了批改。旋转将丢失您对%1 同学的作业的批改（不影响别的学生）").arg(who),
        QStringLiteral("不做旋转"), QStringLiteral("继续旋转"));
    // Only answer 1 goes on to rotate, since that loses the teacher's marks on this picture. The
    // homework is looked up afterwards, as it may have ended meanwhile.
    if (!self || answer != 1)
        return;
    if (TQOnsiteHomeworkLayout *layout = liveContext() ? liveContext()->m_pRunningOnsiteHomework : nullptr)
        layout->rotateImageImmediate();
}

void TQBroadCastOnSiteHomeWorkInterface::refreshStudentVideoList()
{
    if (TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr)
        list->updateStudentVideoSession(true);
}

// The service's replies in class: participants looked up for the student
// list, the live configuration, board, homework and photo uploads,
// downloads, the duration push and the account; and the stage-time spans
// the statistics push sends.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "actions/TQActionTextWriter.h"
#include "actions/control/TQControlReloadHomeworkImage.h"
#include "common/remoteconfig/LiveConfig.h"
#include "common/remoteconfig/RemoteConfigViewModel.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQParticipantLookups.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQRemoteUser.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/CUserAccountBean.h"
#include "platform/http/Failure.h"
#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"

#include <QJsonDocument>
#include <QScopeGuard>

#include <climits>
#include <memory>

namespace {

// The response code that puts the teacher's profile picture in place of
// the camera.
constexpr int kOwnProfilePictureCode = 33;

CourseDetailBean *repliesCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

} // namespace

QJsonObject TQLiveBroadCastActivity::requestCourseScheduleParticipant(long userID)
{
    if (CourseDetailBean *current = repliesCourse()) {
        if (CParticipantBean *p = current->getParticipant(userID))
            return p->toJson();
        CLog::debug(QStringLiteral("not found user id : %1").arg(userID), CLog::tag("requestCourseScheduleParticipant", "TQLiveBroadCastActivity"));
    } else {
        CLog::log(QStringLiteral("TQDataModelBean::m_pOngoingCourse has not been initialize"),
                  CLog::tag("requestCourseScheduleParticipant", "TQLiveBroadCastActivity"));
    }
    // The page may ask for anything; no id below 1 names a user. Its asks
    // take their turn with the class's own, within the same allowance.
    if (userID >= 1 && userID <= INT_MAX && m_pRealTimeInterface)
        m_pRealTimeInterface->requestParticipantInfo(int(userID));
    return QJsonObject();
}

void TQLiveBroadCastActivity::lbca_handleRequestCourseScheduleParticipantSuccess_slot(QJsonObject &reply)
{
    const CParticipantBean record(reply);
    CLog::debug(QStringLiteral("get course schedule participant info from http %1,%2")
                    .arg(record.mUserId)
                    .arg(OutsideText::quoted(record.remarkName)),
                CLog::tag("lbca_handleRequestCourseScheduleParticipantSuccess_slot", "TQLiveBroadCastActivity"));
    CourseDetailBean *current = repliesCourse();
    // Only users the class is waiting for are merged; anything else (an
    // unknown or malformed record) changes nothing.
    if (!current || !current->transferNewlyAddedParticipant(&record))
        return;
    CParticipantBean *p = current->getParticipant(record.mUserId);
    if (!p)
        return;
    // His name, and any like it, with their numbers where they look alike.
    const QList<CParticipantBean *> alike = current->markLookAlikeNames();
    // He is shown present where his login is, and what he said while he
    // was looked up counts from now on.
    const auto handleHeld = qScopeGuard([this, p] {
        if (m_pRealTimeInterface)
            m_pRealTimeInterface->participantListed(p->mUserId);
    });
    if (p->getRoleType() == 0) {
        if (m_pUserListManager && m_pUserListManager->getRemoteUserCount() < current->mStageCapacity)
            m_pUserListManager->addRemoteUser(TQRemoteUser(p->mUserId, p->getDisplayName(), false));
        p->mShouldAudioOn = current->mFreeTalkEnabled;
        current->mSessionStatusDue += 1;
    }
    emit updateUserInfo_signal(p->toJson());
    // A name like his already shown gets its number now.
    for (const CParticipantBean *other : alike)
        if (other != p)
            emit updateUserInfo_signal(other->toJson());
    if (m_pContext)
        m_pContext->participantsChanged = true;
}

void TQLiveBroadCastActivity::lbca_handleRequestCourseScheduleParticipantAnswered_slot(const QString &studentID)
{
    bool ok = false;
    const int userId = studentID.toInt(&ok, 10);
    if (ok && m_pRealTimeInterface)
        m_pRealTimeInterface->participantAnswered(userId);
}

void TQLiveBroadCastActivity::lbca_handleRequestCourseScheduleParticipantFailure_slot(const QString &studentID,
                                                                                      Failure &f)
{
    // An id the service refused is nobody: the teacher is not told, the log
    // counts it. Any other failure passes: he keeps his place and is asked
    // again, and the teacher hears of it only when the class gives up.
    bool ok = false;
    const int userId = studentID.toInt(&ok, 10);
    bool givenUp = !ok || !m_pRealTimeInterface;
    if (ok && m_pRealTimeInterface)
        givenUp = m_pRealTimeInterface->participantLookupFailed(userId, f);
    if (givenUp && !TQParticipantLookups::isRefusal(f))
        lbca_handleFailure_slot(f);
}

void TQLiveBroadCastActivity::lbca_handleGetLiveConfigSuccess_slot(QJsonObject &reply)
{
    Q_UNUSED(reply) // the view model installed it as the live configuration
    LiveConfig *config = LiveConfig::getInstance();
    CLog::log(QStringLiteral("is camera on %1").arg(config && config->isCameraOn()),
              CLog::tag("lbca_handleGetLiveConfigSuccess_slot", "TQLiveBroadCastActivity"));
    if (!config || config->isCameraOn())
        return;
    if (CourseDetailBean *current = repliesCourse())
        current->mTeacherVideoOff = true;
    if (m_pPopoverInterface)
        m_pPopoverInterface->teacherHeadClicked(kOwnProfilePictureCode, config->live_profile.toStdString());
}

void TQLiveBroadCastActivity::lbca_handleUploadFileSuccess_slot(QJsonObject &reply, QString file)
{
    TQDrawManager *manager = drawManager();
    if (!manager)
        return;
    const QString url = CDataHelper::jsonValueToString(reply.value(QStringLiteral("file_url")));
    // A reply without an address delivered nothing: the board takes it as
    // the failed upload it is, instead of waiting for it.
    if (url.size() < 2) {
        CLog::error(QStringLiteral("upload reply without file_url"), CLog::tag("lbca_handleUploadFileSuccess_slot", "TQLiveBroadCastActivity"));
        manager->handleUploadFileFailure(file);
        return;
    }
    // The address goes raw into the board's image record for the students.
    if (!TQActionTextWriter::isRecordWord(url.toStdString())) {
        CLog::error(QStringLiteral("upload reply refused: its file_url holds a record delimiter (%1 characters)")
                        .arg(url.size()),
                    CLog::tag("lbca_handleUploadFileSuccess_slot", "TQLiveBroadCastActivity"));
        manager->handleUploadFileFailure(file);
        return;
    }
    manager->handleUploadFileSuccess(file, url);
}

void TQLiveBroadCastActivity::lbca_handleUploadFileFailure_slot(Failure &f, QString file)
{
    Q_UNUSED(f)
    if (TQDrawManager *manager = drawManager())
        manager->handleUploadFileFailure(file);
}

void TQLiveBroadCastActivity::lbca_handelUploadLiveImageSuccess_slot(QJsonObject &reply)
{
    Q_UNUSED(reply)
    // The new picture is in the live configuration; its reply comes back to
    // lbca_handleGetLiveConfigSuccess_slot.
    if (m_pRemoteConfigViewModel)
        m_pRemoteConfigViewModel->getLiveConfig();
}

void TQLiveBroadCastActivity::lbca_handleHomeworkImageUploaded_slot(SendCourseSchedulePictureBean *bean)
{
    if (!bean || !m_pContext)
        return;
    if (bean->targetUserID.empty() || bean->fileUrl.empty() || bean->userID < 1)
        return;
    TQOnsiteHomeworkLayout *homework = m_pContext->m_pRunningOnsiteHomework;
    TQTakePictureLayout *photo = m_pContext->m_pRunningTakePicture;
    TQOnsiteHomeworkLayout *classHomework = m_pContext->m_pOnsiteHomeworkLayout;
    const QString localFile = QString::fromStdString(bean->localFile);
    const QString url = QString::fromStdString(bean->fileUrl);

    // Any student's picture of the running homework: the teacher may have
    // moved on to another student before the upload came back. A picture of
    // a homework of this class that has ended since still reaches its
    // student: he is told to show the corrections whatever runs now.
    const bool ofRunning = homework && bean->homeworkID >= 1 && bean->homeworkID == homework->homeworkId();
    const bool ofEnded = !ofRunning && classHomework && classHomework->ranHomework(bean->homeworkID);
    if (ofRunning || ofEnded) {
        if (ofRunning)
            homework->binaryUploaded(localFile, url);
        CLog::debug(QStringLiteral("LiveBraodcast: file location %1, remote url %2").arg(localFile, url),
                    CLog::tag("lbca_handleHomeworkImageUploaded_slot", "TQLiveBroadCastActivity"));
        if (bean->silent)
            return;
        const int receiver = CDataHelper::getIntFromString(bean->targetUserID);
        TQRealTimeManager *manager = m_pContext->m_pRealTimeManager;
        // A receiver text that names no user reaches nobody.
        if (receiver < 1 || !manager)
            return;
        auto *reload = new TQControlReloadHomeworkImage();
        reload->receiver = receiver;
        reload->targetUserId = receiver;
        reload->mImageUrl = bean->fileUrl;
        reload->mHomeworkID = bean->homeworkID;
        manager->sendControlAction(reload);
        return;
    }
    // An upload of another homework has no record left to take it.
    if (homework)
        return;
    if (photo && photo->hasStudent(bean->userID))
        photo->pictureTakingUploaded(localFile, url);
}

void TQLiveBroadCastActivity::lbca_handleHomeworkImageUploadFailed_slot(SendCourseSchedulePictureBean *bean)
{
    TQOnsiteHomeworkLayout *homework = m_pContext ? m_pContext->m_pRunningOnsiteHomework : nullptr;
    if (!bean || !homework || bean->homeworkID < 1 || bean->homeworkID != homework->homeworkId())
        return;
    homework->binaryUploadFailed(QString::fromStdString(bean->localFile));
}

void TQLiveBroadCastActivity::lbca_handleBinaryDownloaded_slot(QString fileUrl)
{
    if (TQDrawManager *manager = drawManager())
        manager->handleBinaryDownloaded(fileUrl);
    if (m_pContext && m_pContext->m_pRunningTakePicture)
        m_pContext->m_pRunningTakePicture->binaryDownloaded(fileUrl);
    if (m_pTeachingAssistant)
        m_pTeachingAssistant->handleDownloadedImage(fileUrl);
}

void TQLiveBroadCastActivity::lbca_handleSendStudentsDurationSuccess_slot(QJsonObject &reply)
{
    CLog::log(QStringLiteral("after push duration get %1")
                  .arg(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented))),
              CLog::tag("lbca_handleSendStudentsDurationSuccess_slot", "TQLiveBroadCastActivity"));
    // Without a balance the reply says nothing about it: neither a balance
    // of 0 nor its warning follows.
    if (!reply.contains(QStringLiteral("l_balance")))
        return;
    const int balance = CDataHelper::jsonValueToInt(reply.value(QStringLiteral("l_balance")));
    if (CourseDetailBean *current = repliesCourse())
        current->l_balance = balance;
    showBalanceWarning(balance, 0.0);
}

void TQLiveBroadCastActivity::lbca_handleSendStudentsDurationFailure_slot(Failure &f)
{
    Q_UNUSED(f)
}

void TQLiveBroadCastActivity::lbca_handleGetUserAccountSuccess_slot(QJsonObject &reply)
{
    const CUserAccountBean account(reply);
    if (CourseDetailBean *current = repliesCourse())
        current->l_balance = account.balance;
    showBalanceWarning(account.balance, 0.0);
}

QList<TQStageTimeSpan> TQLiveBroadCastActivity::collectStageTimeSpans(TQStageTimeTracker &tracker)
{
    QList<TQStageTimeSpan> spans;
    for (auto &entry : tracker.records) {
        TQStageTimeRecord &record = *entry.second;
        // Still in class: the class span runs up to now.
        if (record.state == TQStageTimeRecord::kInClass)
            record.addSpan(TQStageTimeSpan::kInClass, -1, 0);
        if (record.state != TQStageTimeRecord::kReported) {
            spans.append(record.classSpan);
            for (const auto &typed : record.spans)
                spans.append(typed.second);
        }
        // A student who left is sent this once more and never again.
        if (record.state == TQStageTimeRecord::kLeft)
            record.state = TQStageTimeRecord::kReported;
    }
    return spans;
}


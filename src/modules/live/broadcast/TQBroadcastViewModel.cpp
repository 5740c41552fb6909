/*
 * Carries the live class's requests to the course service and reports the replies as signals. Most
 * methods let the service build a request and pass it to send(), which ties it to a success slot
 * and a failure slot of this model; the slots that have something to report unwrap the reply and
 * emit it. Participant look-ups and picture uploads connect and start their requests themselves,
 * because their answers must carry a student id or the picture's bean. Some pushes end in a log
 * line or in silence, so a caller cannot count on a signal after each request.
 */
#include "modules/live/broadcast/TQBroadcastViewModel.h"

#include "actions/TQActionTextWriter.h"
#include "modules/coach/course/CourseService.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "platform/http/ApiCall.h"
#include "platform/http/httpRequest.h"
#include "utils/log/CLog.h"

#include <QJsonDocument>

#include <memory>

namespace {

const char *const kMomentTag = "[WONDERFUL_MOMENT]";

} // namespace

// The request methods call through this pointer without checking it, so it must be valid for as
// long as requests are made.
TQBroadcastViewModel::TQBroadcastViewModel(CourseService *courseService) : m_courseService(courseService) {}

// Callers that name no failure slot get the default given in the declaration. The ones that name
// their own need the failure reported apart from the others, or only logged.
void TQBroadcastViewModel::send(httpRequest *request, void (TQBroadcastViewModel::*onSuccess)(QJsonObject &),
                                void (TQBroadcastViewModel::*onFailure)(Failure &))
{
    ApiCall::send(request, this, onSuccess, onFailure);
}

// Shares its success slot and signal with the student look-up below, so a receiver cannot tell
// from the signal which of the two was asked.
void TQBroadcastViewModel::getCourseScheduleDetail(int courseScheduleID, int startType)
{
    send(m_courseService->getCourseScheduleDetailForLecturer(courseScheduleID, startType),
         &TQBroadcastViewModel::getCourseScheduleDetailSuccess_slot);
}

void TQBroadcastViewModel::getCourseScheduleDetailForStudent(int courseScheduleID)
{
    send(m_courseService->getCourseScheduleDetailForStudent(courseScheduleID),
         &TQBroadcastViewModel::getCourseScheduleDetailSuccess_slot);
}

// Connected by hand instead of through send(), because the answered and failure signals must name
// the student. The lambdas hold their own copy of the id, so several look-ups can be under way
// without mixing up their ids.
void TQBroadcastViewModel::requestCourseScheduleParticipant(int courseScheduleID, const QString &studentID)
{
    httpRequest *request = m_courseService->getCourseScheduleParticipant(courseScheduleID, studentID);
    if (!request) {
        CLog::error(QStringLiteral("LiveBroadcast:no participant request"),
                    QStringLiteral("TQBroadcastViewModel::requestCourseScheduleParticipant "));
        return;
    }
    // Qt calls slots in the order they were connected, so this connection must stay ahead of the
    // lambda below; swapped, the id would be reported as answered before its record was handed
    // out. The connection is direct because the reply is passed by reference and has to be read
    // while the signal is being emitted.
    connect(request, &httpRequest::onSuccess_signal, this,
            &TQBroadcastViewModel::requestCourseScheduleParticipantSuccess_slot, Qt::DirectConnection);
    // After the record was handled: a reply that did not list him leaves
    // the class still waiting for him.
    connect(
        request, &httpRequest::onSuccess_signal, this,
        [this, studentID](QJsonObject &) { emit requestCourseScheduleParticipantAnswered_signal(studentID); },
        Qt::DirectConnection);
    // The class waits for this id: a failed look-up must say whose it was,
    // so that the id stops holding a place.
    connect(
        request, &httpRequest::onFailure_signal, this,
        [this, studentID](Failure &f) { emit requestCourseScheduleParticipantFailure_signal(studentID, f); },
        Qt::DirectConnection);
    // Started only after the three connections are in place, so no result can arrive without a
    // receiver.
    request->exec();
}

void TQBroadcastViewModel::sendFeedbackToServer(const CourseScheduleFeedback *feedback)
{
    send(m_courseService->pushCourseScheduleFeedback(feedback), &TQBroadcastViewModel::sendFeedbackToServerSuccess_slot);
}

// Takes over the bean: the caller must not delete it, nor use it once this returns.
void TQBroadcastViewModel::sendCourseSchedulePicture(SendCourseSchedulePictureBean *bean)
{
    // Held from the first line so that the return without a request frees it too. The raw pointer
    // stays usable for building the request, as ownership moves on only further down.
    std::unique_ptr<SendCourseSchedulePictureBean> owned(bean);
    httpRequest *request = m_courseService->pushParticipantCourseScheduleBinaryRecord(bean);
    if (!request) {
        CLog::error(QStringLiteral("LiveBroadcast:no upload request for the picture"),
                    QStringLiteral("TQBroadcastViewModel::sendCourseSchedulePicture "));
        return;
    }
    // The request's: an upload still under way when the class (and this
    // model) ends, or given up at the quit, frees it with itself.
    request->setContext(std::move(owned));
    // These signals hand the bean back along with the result, which is why the upload does not go
    // through send(), whose slots take the reply or the failure alone.
    connect(request, &httpRequest::onSuccessWithContext_signal, this,
            &TQBroadcastViewModel::sendCourseSchedulePictureSuccess_slot, Qt::DirectConnection);
    connect(request, &httpRequest::onFailureWithContext_signal, this,
            &TQBroadcastViewModel::sendCourseSchedulePictureFailure_slot, Qt::DirectConnection);
    request->exec();
}

void TQBroadcastViewModel::updateLiveConfig(int cameraOn, const QString &liveProfileURL, int profileFilter)
{
    send(m_courseService->updateLiveConfig(cameraOn, liveProfileURL, profileFilter),
         &TQBroadcastViewModel::updateLiveConfigSuccess_slot);
}

void TQBroadcastViewModel::sendToServerStudentDurationStatus(int courseScheduleID, const QString &data,
                                                             const QString &lecturerData)
{
    // Empty student data sends nothing and raises no signal. Empty lecturer data does not hold the
    // push back.
    if (data.isEmpty())
        return;
    send(m_courseService->pushLiveStatistics(courseScheduleID, data, lecturerData),
         &TQBroadcastViewModel::sendToServerStudentDurationStatusSuccess_slot,
         &TQBroadcastViewModel::handleSendStudentDurationFailure_slot);
}

// Builds one compact JSON array with an object per span, in list order. An empty list gives the
// text [], which the caller below still pushes.
QString TQBroadcastViewModel::stageSpansJson(const QList<TQStageTimeSpan> &spans)
{
    QJsonArray array;
    for (const TQStageTimeSpan &span : spans)
        array.append(span.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void TQBroadcastViewModel::sendScheduleStudentStatusStatistics(int courseScheduleID, const QList<TQStageTimeSpan> &spans)
{
    const QString data = stageSpansJson(spans);
    // The bytes behind %s belong to a temporary that lives until the end of this statement; a
    // pointer to them stored beforehand would dangle.
    CLog::printf("%s:TQBroadcastViewModel::sendScheduleStudentStatusStatistics courseScheduleID=%d jsonArrayStr=%s",
                 kMomentTag, courseScheduleID, data.toUtf8().constData());
    send(m_courseService->pushStageStatistics(courseScheduleID, data),
         &TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot,
         &TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot);
}

// Ends in the same slots as the stage statistics, so the outcome is only logged, and the log line
// does not tell which of the two pushes it was.
void TQBroadcastViewModel::sendSignInStatistics(int courseScheduleID, const QString &data)
{
    send(m_courseService->pushSignInStatistics(courseScheduleID, data),
         &TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot,
         &TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot);
}

void TQBroadcastViewModel::uploadWonderfulMoment(const QString &courseScheduleID, const QString &moments)
{
    send(m_courseService->pushScheduleMoments(courseScheduleID, moments),
         &TQBroadcastViewModel::uploadWonderfulMomentSuccess_slot);
}

void TQBroadcastViewModel::getCourseLiveStreamInfo(const QString &courseScheduleID)
{
    send(m_courseService->getScheduleLiveStream(courseScheduleID),
         &TQBroadcastViewModel::getCourseLiveStreamInfoSuccess_slot);
}

// A failure here leaves through onGetRtmpUrlFailed_signal, so whoever waits for the stream address
// can tell it from other failed requests.
void TQBroadcastViewModel::getRtmpUrl(int courseScheduleID)
{
    send(m_courseService->getScheduleUpStream(courseScheduleID), &TQBroadcastViewModel::getRtmpUrlSuccess_slot,
         &TQBroadcastViewModel::getRtmpUrlFailed_slot);
}

void TQBroadcastViewModel::getMessageListForWX(int courseScheduleID, const QString &offset)
{
    send(m_courseService->getScheduleMessages(courseScheduleID, offset),
         &TQBroadcastViewModel::getMessageListForWXSuccess_slot);
}

void TQBroadcastViewModel::sendMessageForWXClass(int courseScheduleID, const QString &body)
{
    send(m_courseService->pubScheduleMessage(courseScheduleID, body),
         &TQBroadcastViewModel::sendMessageForWXClassSuccess_slot);
}

// Results ---------------------------------------------------------------------

void TQBroadcastViewModel::handleFailure_slot(Failure &f)
{
    emit failure_signal(f);
}

void TQBroadcastViewModel::getCourseScheduleDetailSuccess_slot(QJsonObject &responseForCourseScheduleDetail)
{
    QJsonObject result = ApiCall::returnResult(responseForCourseScheduleDetail);
    emit getCourseScheduleDetailSuccess_signal(result);
}

void TQBroadcastViewModel::requestCourseScheduleParticipantSuccess_slot(QJsonObject &responseForCourseScheduleParticipant)
{
    QJsonObject result = ApiCall::returnResult(responseForCourseScheduleParticipant);
    emit requestCourseScheduleParticipantSuccess_signal(result);
}

void TQBroadcastViewModel::sendFeedbackToServerSuccess_slot(QJsonObject &responseForFeedBack)
{
    QJsonObject result = ApiCall::returnResult(responseForFeedBack);
    emit sendFeedbackToServerSuccess_signal(result);
}

void TQBroadcastViewModel::sendToServerStudentDurationStatusSuccess_slot(QJsonObject &responseForStudentDuration)
{
    QJsonObject result = ApiCall::returnResult(responseForStudentDuration);
    emit sendToServerStudentDurationStatusSuccess_signal(result);
}

// Has its own signal so that a failed duration push can be told apart from the failures sent
// through failure_signal.
void TQBroadcastViewModel::handleSendStudentDurationFailure_slot(Failure &f)
{
    emit sendStudentDurationFailure_signal(f);
}

void TQBroadcastViewModel::sendCourseSchedulePictureSuccess_slot(QJsonObject &response, void *pContext)
{
    // The cast is unchecked and relies on sendCourseSchedulePicture having set a bean of this type
    // as the context. The request goes on owning it, so receivers of the signals below must not
    // delete it or keep the pointer.
    auto *bean = static_cast<SendCourseSchedulePictureBean *>(pContext);
    if (!bean)
        return;
    // A missing file_url, or one that is not a string, becomes an empty string here and is caught
    // by the length check below.
    bean->fileUrl = ApiCall::returnResult(response).value(QStringLiteral("file_url")).toString().toStdString();
    // The address goes into the records the students receive, written raw:
    // one that holds a record delimiter would make them read records the
    // teacher never sent. A reply without an address delivered nothing
    // either. The upload counts as failed, and she is told.
    const bool noAddress = bean->fileUrl.size() < 2;
    if (noAddress || !TQActionTextWriter::isRecordWord(bean->fileUrl)) {
        // The refused address itself stays out of the log; only its length is written.
        CLog::error(noAddress ? QStringLiteral("LiveBroadcast:upload reply without file_url")
                              : QStringLiteral("LiveBroadcast:upload reply refused: its file_url holds a record "
                                               "delimiter (%1 bytes)")
                                    .arg(bean->fileUrl.size()),
                    QStringLiteral("TQBroadcastViewModel::sendCourseSchedulePictureSuccess_slot "));
        // The request itself succeeded, so there is no Failure to pass on and one is made here.
        // The general signal goes first and the one with the bean second, as in the failure slot
        // below.
        Failure failure = Failure::uploadFileError();
        emit failure_signal(failure);
        emit sendCourseSchedulePictureFailed_signal(bean);
        return;
    }
    emit sendCourseSchedulePictureSuccess_signal(bean);
}

void TQBroadcastViewModel::sendCourseSchedulePictureFailure_slot(Failure &f, void *pContext)
{
    // Sent before the context is checked, so the failure is reported even when there is no bean to
    // go with it.
    emit failure_signal(f);
    if (!pContext)
        return;
    CLog::error(QStringLiteral("LiveBroadcast:http failure:requestCourseScheduleParticipant"),
                QStringLiteral("TQBroadcastViewModel::sendCourseSchedulePictureFailure_slot "));
    auto *bean = static_cast<SendCourseSchedulePictureBean *>(pContext);
    emit sendCourseSchedulePictureFailed_signal(bean);
}

void TQBroadcastViewModel::updateLiveConfigSuccess_slot(QJsonObject &)
{
    emit updateLiveConfigSuccess_signal();
}

void TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot(QJsonObject &)
{
    CLog::log(QStringLiteral("%1:TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot 推送成功")
                  .arg(QLatin1String(kMomentTag)),
              QStringLiteral("TQBroadcastViewModel::sendToServerStudentStatusStatisticsSuccess_slot "));
}

// The failure stops at this log line: failure_signal is not raised for a lost statistics push.
void TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot(Failure &)
{
    CLog::log(QStringLiteral("%1:TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot 推送失败")
                  .arg(QLatin1String(kMomentTag)),
              QStringLiteral("TQBroadcastViewModel::handleSendStudentStatusStatisticsFailure_slot "));
}

// The reply is dropped, so a successful upload of the moments raises no signal.
void TQBroadcastViewModel::uploadWonderfulMomentSuccess_slot(QJsonObject &) {}

void TQBroadcastViewModel::getCourseLiveStreamInfoSuccess_slot(QJsonObject &response)
{
    QJsonObject result = ApiCall::returnResult(response);
    emit getCourseLiveStreamInfoSuccess_signal(result);
}

void TQBroadcastViewModel::getRtmpUrlSuccess_slot(QJsonObject &response)
{
    // A reply without an rtmp string gives an empty url, and the success signal still goes out, so
    // receivers have to expect an empty one.
    const QString url = ApiCall::returnResult(response).value(QStringLiteral("rtmp")).toString();
    CLog::printf("TQBroadcastViewModel::getRtmpUrlSuccess_slot rtmp=%s", url.toUtf8().constData());
    emit onSuccessFetchRtmpUrl_signal(url);
}

void TQBroadcastViewModel::getRtmpUrlFailed_slot(Failure &f)
{
    emit onGetRtmpUrlFailed_signal(f);
}

void TQBroadcastViewModel::getMessageListForWXSuccess_slot(QJsonObject &response)
{
    // The result is an array here, so it is read from the reply by its key, while the other slots
    // unwrap an object. If the key is missing or holds something else, toArray() gives an empty
    // array and the signal goes out with no messages.
    QJsonArray messages = response.value(QStringLiteral("returnResult")).toArray();
    emit onGetMessageListSuccess_signal(messages);
}

// Success raises no signal, so the class does not learn from this model that its message went
// through.
void TQBroadcastViewModel::sendMessageForWXClassSuccess_slot(QJsonObject &) {}

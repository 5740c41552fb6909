/*
 * Turns each upload or query into an httpRequest from one of the two services, and the answers
 * into signals of this object. The GUI-side methods go through execute, which connects the
 * receivers, arranges the removal of a re-encoded copy and sends. pushCourseLog runs on the worker
 * thread instead: it collects old and new log packs, claims each path in a process-wide set so
 * that overlapping pushes do not send it twice, and releases the claim when the request is
 * destroyed.
 */
#include "common/uploadfile/UploadFileViewModel.h"

#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "platform/http/ApiCall.h"
#include "platform/http/httpRequest.h"
#include "utils/pictures/CImageCompressorUtil.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

// Log packs some push is sending right now: two pushes at once must not
// send the same waiting pack twice.
struct PacksInFlight
{
    QMutex mutex;
    QSet<QString> paths;
};

PacksInFlight &packsInFlight()
{
    // Shared by every view model in the process; a function-local static is initialized once even
    // when two threads arrive here together.
    static PacksInFlight inFlight;
    return inFlight;
}

// Test and insert happen under one lock, so of two threads asking for the same path just one gets
// true. Each true must be paired with a releasePack, or later pushes skip the pack until the
// program ends.
bool claimPack(const QString &path)
{
    PacksInFlight &inFlight = packsInFlight();
    QMutexLocker lock(&inFlight.mutex);
    if (inFlight.paths.contains(path))
        return false;
    inFlight.paths.insert(path);
    return true;
}

void releasePack(const QString &path)
{
    PacksInFlight &inFlight = packsInFlight();
    QMutexLocker lock(&inFlight.mutex);
    inFlight.paths.remove(path);
}

// Gives "" when the result has no such key or its value is not a string.
QString fileUrlOf(const QJsonObject &response)
{
    return ApiCall::returnResult(response).value(QStringLiteral("file_url")).toString();
}

} // namespace

UploadFileViewModel::UploadFileViewModel(CommonService *commonService, CourseService *courseService)
    : m_pCommonService(commonService), m_pCourseService(courseService)
{
}

template <typename SuccessSlot, typename FailureSlot>
void UploadFileViewModel::execute(httpRequest *request, SuccessSlot onSuccess, FailureSlot onFailure,
                                  const QString &tempCopy)
{
    connect(request, &httpRequest::onSuccess_signal, this, onSuccess);
    connect(request, &httpRequest::onFailure_signal, this, onFailure);
    // The removal is connected without a receiver object, so it happens even if this view model is
    // gone before the request; the path is captured by value for the same reason.
    if (!tempCopy.isEmpty()) {
        // The copy only existed for this upload; the request has closed it.
        connect(request, &QObject::destroyed, [tempCopy] { QFile::remove(tempCopy); });
    }
    request->exec();
}

QString UploadFileViewModel::compressedCopy(const QString &filePath)
{
    // QString converts to and from std::string as UTF-8, so the compressor gets, and must return,
    // a UTF-8 path.
    return QString::fromStdString(CImageCompressorUtil::lowCompress(filePath.toStdString()));
}

void UploadFileViewModel::uploadImageFile(const QString &filePath, int kind, bool compress, const QString &storeKey)
{
    Q_UNUSED(kind)
    const QString sent = compress ? compressedCopy(filePath) : filePath;
    // The lambdas run later and report the caller's path, not the sent one, so they hold their own
    // copy of it. Only a path that differs from the original is passed as tempCopy: if the
    // compressor returned the same path, the caller's own file would otherwise be deleted.
    execute(
        m_pCommonService->uploadTempFile(sent, 0, storeKey),
        [this, filePath](QJsonObject &response) {
            // A named object, because the signal takes a non-const reference.
            QJsonObject result = ApiCall::returnResult(response);
            emit uploadFileSuccess_signal(result, filePath);
        },
        [this, filePath](Failure &f) { emit uploadFileFailure_signal(f, filePath); },
        sent != filePath ? sent : QString());
}

void UploadFileViewModel::uploadLiveImageFile(const QString &filePath)
{
    const QString sent = compressedCopy(filePath);
    execute(m_pCommonService->uploadLiveProfile(sent), &UploadFileViewModel::uploadLiveImageFileSuccess_slot,
            &UploadFileViewModel::failure_slot, sent != filePath ? sent : QString());
}

void UploadFileViewModel::uploadMomentImageFile(const QString &filePath)
{
    execute(m_pCommonService->uploadTempFile(filePath, 1, QString()),
            &UploadFileViewModel::getUploadedMomentFileSuccess_slot, &UploadFileViewModel::failure_slot);
}

void UploadFileViewModel::getUploadedTempFile(const QString &storeKey)
{
    execute(m_pCommonService->getUploadedTempFile(storeKey), &UploadFileViewModel::getUploadedTempFileSuccess_slot,
            &UploadFileViewModel::failure_slot);
}

QStringList UploadFileViewModel::waitingLogPacks()
{
    const QDir tmp(FileUtils::getTmpDir());
    QStringList packs;
    for (const QString &name :
         tmp.entryList({QStringLiteral("ZiraverUroruvo*.zip")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        packs.append(tmp.filePath(name));
    return packs;
}

QList<httpRequest *> UploadFileViewModel::pushCourseLog()
{
    // Packs whose upload failed before go first; the new pack follows.
    QStringList files = waitingLogPacks();
    // Packing comes after the listing, so a new pack stands behind the old ones; a path already
    // listed is not added again.
    for (const QString &file : FileUtils::getCompressedLogFile()) {
        if (!files.contains(file))
            files.append(file);
    }

    QList<httpRequest *> sent;
    for (const QString &file : qAsConst(files)) {
        if (!claimPack(file))
            continue;
        // The service is stateless, so this worker thread may use it too.
        httpRequest *request = m_pCourseService->pushCourseScheduleStudentLog(file);
        request->setThreadMode();
        request->setRemoveFilesAfterSuccess();
        // The slot belongs to the GUI thread while the request answers on the worker, so Qt queues
        // the call with a copy of the reply; the slot therefore takes it by value, not by
        // reference.
        connect(request, &httpRequest::onThreadSuccess_signal, this, &UploadFileViewModel::pushCourseLogSuccess_slot);
        // No failure receiver: a pack that was not accepted stays for the next push.
        connect(request, &QObject::destroyed, [file] { releasePack(file); });
        request->exec();
        sent.append(request);
    }
    return sent;
}

void UploadFileViewModel::failure_slot(Failure &f)
{
    emit failure_signal(f);
}

void UploadFileViewModel::uploadLiveProfileFailure_slot(Failure &f)
{
    emit uploadLiveProfileFailure_signal(f);
}

void UploadFileViewModel::uploadLiveImageFileSuccess_slot(QJsonObject &response)
{
    ApiCall::relayResult(this, &UploadFileViewModel::uploadLiveImageFileSuccess, response);
}

void UploadFileViewModel::getUploadedTempFileSuccess_slot(QJsonObject &response)
{
    emit getUploadedTempFileSuccess_signal(fileUrlOf(response));
}

void UploadFileViewModel::getUploadedMomentFileSuccess_slot(QJsonObject &response)
{
    emit uploadMomentImageFileSuccess(fileUrlOf(response));
}

void UploadFileViewModel::pushCourseLogSuccess_slot(QJsonObject responseDataForPushCourseLog)
{
    CLog::printf("UploadFileViewModel::pushCourseLogSuccess_slot pushLogSuccess");
    ApiCall::relayResult(this, &UploadFileViewModel::pushCourseLogSuccess, responseDataForPushCourseLog);
}

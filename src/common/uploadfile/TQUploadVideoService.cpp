/*
 * Sends a recording's file through CommonService and tells the outcome together with the
 * recording's identity. uploadClassVideo packs that identity into a context, attaches it to the
 * request and connects both result signals before starting it; the slots read the context back and
 * emit it with the reply or the failure. The service keeps no list of running uploads, so several
 * can overlap without mixing up their results.
 */
#include "common/uploadfile/TQUploadVideoService.h"

#include "common/CommonService.h"
#include "common/uploadfile/TQUploadVideoContext.h"
#include "platform/http/httpRequest.h"
#include "utils/log/CLog.h"

#include <memory>

TQUploadVideoService::TQUploadVideoService(CommonService *commonService) : m_pCommonService(commonService) {}

void TQUploadVideoService::uploadClassVideo(const QString &filePath, long courseID, long courseScheduleID,
                                            qlonglong sketchNum)
{
    // Ids are 32-bit on the wire whatever `long` is here.
    auto context = std::make_shared<TQUploadVideoContext>(
        TQUploadVideoContext{filePath, qint32(courseID), qint32(courseScheduleID), sketchNum});
    httpRequest *request = m_pCommonService->pushCourseScheduleBinaryRecord(filePath, context->courseID,
                                                                            context->courseScheduleID, sketchNum);
    // The request's, lent to the slots below: freed with it however it ends.
    request->setContext(context);
    connect(request, &httpRequest::onSuccessWithContext_signal, this,
            &TQUploadVideoService::uploadClassVideoSuccess_slot);
    connect(request, &httpRequest::onFailureWithContext_signal, this,
            &TQUploadVideoService::uploadClassVideoFailur_slot);
    // Started last, so that the context and both receivers are in place whenever the answer comes.
    request->exec();
}

void TQUploadVideoService::uploadClassVideoSuccess_slot(QJsonObject &responseForUploadClassVideo, void *pContext)
{
    // A void pointer carries no type: the cast is right only as long as uploadClassVideo attaches
    // a TQUploadVideoContext.
    const auto *context = static_cast<const TQUploadVideoContext *>(pContext);
    if (!context) {
        CLog::error(QStringLiteral("no context"), QStringLiteral("TQUploadVideoService::uploadClassVideoSuccess_slot "));
        return;
    }
    // The path and ids go out by value, so receivers may keep them after the request has freed the
    // context.
    emit uploadClassVideoSuccess_signal(responseForUploadClassVideo, context->filePath, context->courseID,
                                        context->courseScheduleID, context->sketchNum);
}

void TQUploadVideoService::uploadClassVideoFailur_slot(Failure &f, void *pContext)
{
    const auto *context = static_cast<const TQUploadVideoContext *>(pContext);
    if (!context) {
        CLog::error(QStringLiteral("no context"), QStringLiteral("TQUploadVideoService::uploadClassVideoFailur_slot "));
        return;
    }
    emit uploadClassVideoFailed_signal(f, context->filePath, context->courseID, context->courseScheduleID,
                                       context->sketchNum);
}

void TQUploadVideoService::handleFailure_slot(Failure &f)
{
    emit failure_signal(f);
}

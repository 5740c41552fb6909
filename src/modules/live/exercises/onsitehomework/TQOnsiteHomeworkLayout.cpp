#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"

TQOnsiteHomeworkLayout::TQOnsiteHomeworkLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQOnsiteHomeworkLayout::onTimerTick(int tick)
{
    Q_UNUSED(tick)
}

void TQOnsiteHomeworkLayout::binaryUploaded(const QString &localFile, const QString &url)
{
    // An address this short is no upload.
    if (url.size() < 2)
        return;
    mUploadedFile = localFile;
    mUploadedUrl = url;
}

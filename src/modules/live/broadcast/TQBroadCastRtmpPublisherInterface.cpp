#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "utils/CLog.h"

TQBroadCastRtmpPublisherInterface::TQBroadCastRtmpPublisherInterface(TQBroadCastMethodService *methodService)
    : mMethodService(methodService)
{
}

void TQBroadCastRtmpPublisherInterface::handleRtmpDisconnect()
{
    TQLiveBroadCastActivity *window = mMethodService ? mMethodService->getActivity() : nullptr;
    CLog::printf("handle rtmp disconnected for activity:%p", static_cast<void *>(window));
    if (window)
        window->handleRtmpDicsconnected();
}

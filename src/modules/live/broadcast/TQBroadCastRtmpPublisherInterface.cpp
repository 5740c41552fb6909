#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "utils/log/CLog.h"

TQBroadCastRtmpPublisherInterface::TQBroadCastRtmpPublisherInterface(TQBroadCastMethodService *methodService)
    : mMethodService(methodService)
{
}

void TQBroadCastRtmpPublisherInterface::handleRtmpDisconnect()
{
    // The method service and its window pointer are set once on the GUI
    // thread before the publisher starts, and only read here.
    TQLiveBroadCastActivity *window = mMethodService ? mMethodService->getActivity() : nullptr;
    CLog::log(QStringLiteral("handle rtmp disconnected for activity:%1")
                  .arg(QStringLiteral("0x%1").arg(quintptr(window), 0, 16)),
              QStringLiteral("TQBroadCastRtmpPublisherInterface::handleRtmpDisconnect "));
    if (window)
        window->handleRtmpDicsconnected();
}

#include "modules/live/broadcast/TQDataChannelNotice.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/CLog.h"

#include <QWidget>

TQDataChannelNotice::TQDataChannelNotice(TQRealTimeManager *realTimeManager, QWidget *classWindow)
    : QObject(classWindow)
    , m_pClassWindow(classWindow)
{
    // The media engine reports its own joins from its threads: the
    // connection queues them onto this thread.
    if (realTimeManager)
        connect(realTimeManager, &TQRealTimeManager::onNetworkChange_signal, this,
                &TQDataChannelNotice::onNetworkChange);
}

void TQDataChannelNotice::onNetworkChange(bool isRtm, bool isOk)
{
    // Only the message channel carries the board; the media engine has its
    // own signs (the students' tiles).
    if (!isRtm || mChannelDown == !isOk)
        return;
    mChannelDown = !isOk;
    CLog::printf("TQDataChannelNotice::onNetworkChange message channel %s", isOk ? "back" : "down");
    emit channelDownChanged(mChannelDown);
    if (!mChannelDown)
        CDialogManager::toast(m_pClassWindow, QStringLiteral("网络已恢复"), kBackToastMs);
}

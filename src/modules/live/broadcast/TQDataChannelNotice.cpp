#include "modules/live/broadcast/TQDataChannelNotice.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/log/CLog.h"

#include <QWidget>

#include <utility>

TQDataChannelNotice::TQDataChannelNotice(TQRealTimeManager *realTimeManager, QWidget *classWindow)
    : QObject(classWindow)
    , m_pClassWindow(classWindow)
{
    // The media engine reports its own joins from its threads: the
    // connection queues them onto this thread.
    if (realTimeManager) {
        connect(realTimeManager, &TQRealTimeManager::onNetworkChange_signal, this,
                &TQDataChannelNotice::onNetworkChange);
        connect(realTimeManager, &TQRealTimeManager::dataBacklogKept_signal, this,
                &TQDataChannelNotice::onBacklogKept);
        connect(realTimeManager, &TQRealTimeManager::dataBacklogSent_signal, this,
                &TQDataChannelNotice::onBacklogSent);
    }
}

QString TQDataChannelNotice::text() const
{
    return QStringLiteral("网络已断开，正在重新连接……学生暂时收不到板书，断线期间的操作会在恢复后发给学生");
}

QString TQDataChannelNotice::backText(int messagesSent, int framesDropped)
{
    QString text = QStringLiteral("网络已恢复");
    if (messagesSent > 0)
        text += QStringLiteral("，断线期间的%1条消息已补发给学生").arg(messagesSent);
    if (framesDropped > 0)
        text += QStringLiteral("；断线期间有%1段画面数据超出缓存上限，未能补发").arg(framesDropped);
    return text;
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
    if (mChannelDown) {
        mBackUntold = false;
        return;
    }
    if (mSentEarly) {
        mSentEarly = false;
        toastBack(std::exchange(mMessagesSent, 0), std::exchange(mFramesDropped, 0));
    } else if (mBacklogOwed) {
        // What the channel kept is being sent: the toast says so once it went.
        mBackUntold = true;
    } else {
        toastBack(0, 0);
    }
}

void TQDataChannelNotice::onBacklogKept()
{
    mBacklogOwed = true;
}

void TQDataChannelNotice::onBacklogSent(int messages, int framesDropped)
{
    mBacklogOwed = false;
    CLog::printf("TQDataChannelNotice::onBacklogSent %d messages sent late, %d frame partitions dropped", messages,
                 framesDropped);
    if (mChannelDown) {
        // The return is reported after this: told then.
        mSentEarly = true;
        mMessagesSent += messages;
        mFramesDropped += framesDropped;
        return;
    }
    mBackUntold = false;
    toastBack(messages, framesDropped);
}

void TQDataChannelNotice::toastBack(int messagesSent, int framesDropped)
{
    CDialogManager::toast(m_pClassWindow, backText(messagesSent, framesDropped),
                          framesDropped > 0 ? kLossToastMs : kBackToastMs);
}

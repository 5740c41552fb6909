/*
 * Plays through a login without any network. initDataChannels calls onLoginSuccess, which joins
 * the main channel, whose success joins the alternate one, all nested in one call. The delegate
 * therefore hears onDataChannelJoinSuccess(true) and then (false) before initDataChannels returns.
 * isMainJoin is what tells the two joins apart.
 */
#include "modules/live/communications/agora/rtm/TQRTMCommonLocal.h"

#include "modules/live/communications/TQRTMEventDelegate.h"
#include "utils/log/CLog.h"

TQRTMCommonLocal::TQRTMCommonLocal(QObject *parent)
    : TQRTMCommon(parent)
{
}

void TQRTMCommonLocal::initDataChannels(TQRTMLoadConfig config)
{
    CLog::printf("%s initDataChannels", mName);
    // Stored before the login starts, because the join reports go out during the call below.
    mEventDelegate = config.eventDelegate;
    // Every login joins the main channel first, also after a leave.
    isMainJoin = true;
    onLoginSuccess();
}

void TQRTMCommonLocal::leaveDataChannels()
{
    CLog::printf("%s leaveDataChannels", mName);
}

void TQRTMCommonLocal::joinMainDataChannel()
{
    CLog::printf("%s joinMainDataChannel", mName);
    onJoinChannelSuccess();
}

void TQRTMCommonLocal::joinAltDataChannel()
{
    CLog::printf("%s joinAltDataChannel", mName);
    onJoinChannelSuccess();
}

void TQRTMCommonLocal::onJoinChannelSuccess()
{
    CLog::printf("%s onJoinChannelSuccess isMain=%d", mName, isMainJoin ? 1 : 0);
    // Without a delegate nothing is reported, but the sequence still runs to its end.
    if (mEventDelegate)
        mEventDelegate->onDataChannelJoinSuccess(isMainJoin);
    if (isMainJoin) {
        // Cleared before the next join, which re-enters this method at once; left true, the calls
        // would recurse without end.
        isMainJoin = false;
        joinAltDataChannel();
    }
}

void TQRTMCommonLocal::onJoinChannelFailure()
{
    CLog::printf("%s onJoinChannelFailure", mName);
}

void TQRTMCommonLocal::onLoginSuccess()
{
    CLog::printf("%s onLoginSuccess", mName);
    joinMainDataChannel();
}

void TQRTMCommonLocal::onLoginFailure()
{
    CLog::printf("%s onLoginFailure", mName);
}

void TQRTMCommonLocal::onLogout()
{
    CLog::printf("%s onLogout", mName);
}

void TQRTMCommonLocal::sendDataMessage(std::string, char *rawData, int, bool, long)
{
    // The buffer belongs to this method even though the message is discarded, so it is freed here.
    // A null pointer is fine for delete[].
    delete[] rawData;
}

void TQRTMCommonLocal::sendDataMessage(std::string messageBody, bool thruMainChannel, long targetUserID)
{
    sendDataMessage(std::move(messageBody), nullptr, 0, thruMainChannel, targetUserID);
}

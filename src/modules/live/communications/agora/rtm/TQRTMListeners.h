/*
 * Turns SDK callbacks into calls on the delegate's handlers. A callback hands its listener's guard
 * a lambda, which the guard runs under its lock and only while a delegate is attached; most
 * lambdas write a log line from Traits and then walk the handler list. Received messages from
 * peers and channels share one path, which decodes them into Qt types before the guard is entered.
 * The owner must call release before the delegate is destroyed: it takes the same lock, so it
 * waits for a report in progress.
 */
#pragma once

#include "modules/live/communications/TQRTMEventDelegate.h"
#include "modules/live/communications/agora/rtm/TQRTMCommon.h"
#include "modules/live/communications/agora/rtm/TQRTMListenerGuard.h"
#include "modules/live/communications/agora/rtm/TQRTMLogLine.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"
#include "utils/log/SenderLog.h"

#include <QByteArray>
#include <QString>

// The listeners of a message channel over one of the two messaging SDKs,
// whose interfaces have the same shape. Traits (TQRTMAgoraTraits,
// TQRTMTesselTraits) give the SDK's types, the class names and the log texts.
// Every callback runs on an SDK thread and reports to each handler of the
// delegate's list while the listener is attached.

namespace TQRTMListenerDetail {

// Reads a received message: its text, and its raw bytes copied (the SDK's
// message lives only for the callback) when it is a raw message with bytes.
template <typename Message>
void readMessage(const Message &message, QString &text, QByteArray &raw)
{
    constexpr int kRawMessageType = 2;
    text = QString::fromUtf8(message.getText() ? message.getText() : "");
    const char *data = message.getRawMessageData();
    const int length = message.getRawMessageLength();
    // Otherwise raw stays as the caller passed it. A text message, or a raw one of length 0, thus
    // reaches the handlers with its text and an empty raw.
    if (message.getMessageType() == kRawMessageType && data && length > 0)
        raw = QByteArray(data, length);
}

// Reports a received message to every handler; a message without sender or
// body is dropped silently, one whose sender id names no user with a log
// line. A peer message counts as the main channel's.
template <typename Message>
void reportMessage(TQRTMListenerGuard &guard, const char *callback, const char *senderId, const Message *message,
                   bool peer)
{
    if (!senderId || !message)
        return;
    const long uid = TQRTMCommon::uidFromServiceId(QString::fromUtf8(senderId));
    QString text;
    QByteArray raw;
    // Decoded before the guard's lock is taken, so that copying a large body does not hold up
    // detach. With uid 0 it is skipped, since no handler gets the content.
    if (uid != 0)
        readMessage(*message, text, raw);
    // Capturing by reference works because withDelegate runs the lambda before it returns and does
    // not store it.
    guard.withDelegate(callback, [&](TQRTMEventDelegate &d) {
        if (uid == 0) {
            d.refusedIds().refuse(senderId, "message");
            return;
        }
        d.forEachHandler([&](TQDataEventHandlerInterface *h) { h->onMessageArrived(text, raw, uid, peer); });
    });
}

} // namespace TQRTMListenerDetail

// Callbacks of the service as a whole: login, logout, token, connection state and peer messages.
template <typename Traits>
class TQRTMClientListener : public Traits::ServiceHandler
{
public:
    explicit TQRTMClientListener(TQRTMEventDelegate *delegate) : mGuard(delegate, Traits::clientListenerClass)
    {
        if (Traits::logsDelegateAtConstruction) {
            const QString tag = mGuard.tag(Traits::clientListenerClass);
            CLog::log(QString::asprintf("tessel rtm event delegate %p", static_cast<void *>(delegate)), tag);
            // The handler list is a base of the delegate, so its address may differ from the
            // delegate's own; the cast gives the adjusted one.
            CLog::log(QString::asprintf("tessel rtm event delegate's arayhandler %p",
                                        static_cast<void *>(static_cast<TQEventHandlerList<TQDataEventHandlerInterface> *>(delegate))),
                      tag);
        }
    }
    // A listener handed to TQRTMListenerGuard::keepAlive never gets here, because that list is
    // never destroyed.
    ~TQRTMClientListener() override { CLog::print(QString::fromUtf8(Traits::clientListenerDestroyed)); }

    void onLoginSuccess() override
    {
        report("onLoginSuccess", Traits::loginSuccess, [](TQDataEventHandlerInterface *h) { h->onLoginRtmSuccess(); });
    }
    void onLoginFailure(int errorCode) override
    {
        // The error code goes to the log line only; the handlers learn just that the login failed.
        report("onLoginFailure", Traits::loginFailure, [](TQDataEventHandlerInterface *h) { h->onLoginRtmFailure(); },
               errorCode);
    }
    void onTokenExpired() override
    {
        report("onTokenExpired", Traits::tokenExpired,
               [](TQDataEventHandlerInterface *h) { h->onDataChannelTokenExpired(); });
    }
    void onLogout(int errorCode) override
    {
        report("onLogout", Traits::logout, [](TQDataEventHandlerInterface *h) { h->onLogout(); }, errorCode);
    }
    void onConnectionStateChanged(int state, int reason) override
    {
        // The values are passed twice: captured for the handlers, and as trailing arguments for
        // the log line.
        report("onConnectionStateChanged", Traits::stateChanged,
               [state, reason](TQDataEventHandlerInterface *h) { h->onStateChanged(state, reason); }, state, reason);
    }
    void onMessageReceivedFromPeer(const char *peerId, const typename Traits::Message *message) override
    {
        TQRTMListenerDetail::reportMessage(mGuard, "onMessageReceivedFromPeer", peerId, message, true);
    }

    // Lets go of the delegate; later callbacks only log.
    void release()
    {
        // Blocks until a report in progress has returned, so a handler must not call release from
        // inside a report: it would wait for itself. The tag below needs only the class name and
        // still works once the delegate is gone.
        mGuard.detach();
        if (Traits::clientListenerReleased)
            CLog::log(QString::fromUtf8(Traits::clientListenerReleased), mGuard.tag("release"));
    }

private:
    // The args fill only the line's %1, %2 and so on. The line is written inside the lambda,
    // before the handlers run, so a detached listener writes "delegate released" instead of it.
    template <typename Report, typename... Args>
    void report(const char *callback, const TQRTMLogLine &line, Report toHandler, const Args &...args)
    {
        mGuard.withDelegate(callback, [&](TQRTMEventDelegate &d) {
            line.write(mGuard.tag(callback), args...);
            d.forEachHandler(toHandler);
        });
    }

    TQRTMListenerGuard mGuard;
};

// One instance can serve several channels: TQRTMSdkChannel gives the same one to its main and
// alternate channels. The join callbacks do not say which channel they are about; that class tells
// them apart by order, with isMainJoin.
template <typename Traits>
class TQRTMChannelListener : public Traits::ChannelHandler
{
public:
    explicit TQRTMChannelListener(TQRTMEventDelegate *delegate) : mGuard(delegate, Traits::channelListenerClass) {}
    ~TQRTMChannelListener() override { CLog::print(QString::fromUtf8(Traits::channelListenerDestroyed)); }

    void onJoinSuccess() override
    {
        mGuard.withDelegate("onJoinSuccess", [&](TQRTMEventDelegate &d) {
            Traits::joinSuccess.write(mGuard.tag("onJoinSuccess"));
            d.forEachHandler([](TQDataEventHandlerInterface *h) { h->onJoinChannelSuccess(); });
        });
    }
    void onJoinFailure(int errorCode) override
    {
        mGuard.withDelegate("onJoinFailure", [&](TQRTMEventDelegate &d) {
            Traits::joinFailure.write(mGuard.tag("onJoinFailure"), errorCode);
            d.forEachHandler([](TQDataEventHandlerInterface *h) { h->onJoinChannelFailure(); });
        });
    }
    void onMessageReceived(const char *userId, const typename Traits::Message *message) override
    {
        TQRTMListenerDetail::reportMessage(mGuard, "onMessageReceived", userId, message, false);
    }
    void onSendMessageResult(long long messageId, int state) override
    {
        mGuard.withDelegate("onSendMessageResult", [&](TQRTMEventDelegate &) {
            // State 0 leaves no line, and no handler hears of either outcome.
            if (state != 0)
                Traits::sendFailed.write(mGuard.tag("onSendMessageResult"), messageId, state);
        });
    }
    void onMemberJoined(typename Traits::Member *member) override
    {
        mGuard.withDelegate("onMemberJoined", [&](TQRTMEventDelegate &d) {
            // Checked inside the guard, so the null line is written only while attached.
            // onMemberLeft checks first and ignores a null member without any line.
            if (!member) {
                Traits::memberJoinedNull.write(mGuard.tag("onMemberJoined"));
                return;
            }
            reportMember(d, *member, Traits::memberJoined, "onMemberJoined", true);
        });
    }
    void onMemberLeft(typename Traits::Member *member) override
    {
        if (!member)
            return;
        mGuard.withDelegate("onMemberLeft", [&](TQRTMEventDelegate &d) {
            reportMember(d, *member, Traits::memberLeft, "onMemberLeft", false);
        });
    }
    void onGetMembers(typename Traits::Member **members, int userCount, int errorCode) override
    {
        // The lambda only logs. The members are reported after it, because onMemberJoined takes
        // the guard's lock again and would deadlock if called from in here.
        const bool attached = mGuard.withDelegate("onGetMembers", [&](TQRTMEventDelegate &) {
            Traits::getMembers.write(mGuard.tag("onGetMembers"), userCount, errorCode);
        });
        if (!attached || errorCode != 0 || !members)
            return;
        // Each member takes the lock on its own: with userCount 3, a detach after the first leaves
        // the other two with only a "delegate released" line. A count of 0 or less reports nobody,
        // and a null entry gets the null member line.
        for (int i = 0; i < userCount; ++i)
            onMemberJoined(members[i]);
    }

    // Lets go of the delegate; later callbacks only log.
    void release()
    {
        mGuard.detach();
        if (Traits::channelListenerReleased)
            CLog::log(QString::fromUtf8(Traits::channelListenerReleased), mGuard.tag("release"));
    }

private:
    // Call only from inside withDelegate: d is used without a lock of its own. The log line is
    // written before the uid is checked, so a member whose id names no user is logged too, and
    // then refused instead of reported.
    void reportMember(TQRTMEventDelegate &d, typename Traits::Member &member, const TQRTMLogLine &line,
                      const char *callback, bool joined)
    {
        const QString userId = QString::fromUtf8(member.getUserId() ? member.getUserId() : "");
        const QString channelId = QString::fromUtf8(member.getChannelId() ? member.getChannelId() : "");
        const long uid = TQRTMCommon::uidFromServiceId(userId);
        // The ids are the member's word, quoted; his comings and goings are
        // paced as his (those of ids that name no user as one sender's).
        SenderLog::write(line.level(), line.kind == TQRTMLogLine::Print ? QString() : mGuard.tag(callback), uid,
                         joined ? QStringLiteral("member joins") : QStringLiteral("member leaves"), userId.size(),
                         line.format(OutsideText::quoted(userId), OutsideText::quoted(channelId)),
                         SenderLog::kTracedPerMinute);
        if (uid == 0) {
            d.refusedIds().refuse(member.getUserId(), joined ? "member joined" : "member left");
            return;
        }
        // Tells the handlers whether the member came to or left the main channel, as both
        // channels' members arrive here.
        const bool inMain = TQRTMCommon::isMainChannelId(channelId);
        d.forEachHandler([&](TQDataEventHandlerInterface *h) {
            if (joined)
                h->onMemberJoined(uid, inMain);
            else
                h->onMemberLeft(uid, inMain);
        });
    }

    TQRTMListenerGuard mGuard;
};

#include "modules/live/communications/TQRTMDataHandler.h"

#include "modules/live/communications/TQRealTimeInterface.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/agora/rtm/TQRTMCommon.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <utility>

namespace {

constexpr int kKickoutReason = 8;
constexpr int kRtmTypeAgora = 4;
constexpr int kRtmTypeTessel = 5;

} // namespace

TQRTMDataHandler::TQRTMDataHandler(TQRealTimeManager *manager)
    : m_manager(manager)
    , m_inbox([this](const TQStudentInbox::Message &m) { handleFromInbox(m); })
{
    // Automatic connections: a report emitted on an SDK thread is queued to
    // this object's (the GUI) thread.
    connect(this, &TQRTMDataHandler::onConnectRTMFailure_signal, this, &TQRTMDataHandler::onConnectRTMFailure_slot);
    connect(this, &TQRTMDataHandler::onLoginRtmSuccess_signal, this, &TQRTMDataHandler::onLoginRtmSuccess_slot);
    connect(this, &TQRTMDataHandler::onLogout_signal, this, &TQRTMDataHandler::onLogout_slot);
    connect(this, &TQRTMDataHandler::onLoginRtmFailure_signal, this, &TQRTMDataHandler::onLoginRtmFailure_slot);
    connect(this, &TQRTMDataHandler::onJoinDataChannelSuccess_signal, this,
            &TQRTMDataHandler::onJoinDataChannelSuccess_slot);
    connect(this, &TQRTMDataHandler::onJoinDataChannelFailure_signal, this,
            &TQRTMDataHandler::onJoinDataChannelFailure_slot);
    connect(this, &TQRTMDataHandler::onGetMainChannelMemberListFailure_signal, this,
            &TQRTMDataHandler::onGetMainChannelMemberListFailure_slot);
    connect(this, &TQRTMDataHandler::onDataChannelTokenExpired_signal, this,
            &TQRTMDataHandler::onDataChannelTokenExpired_slot);
    connect(this, &TQRTMDataHandler::onStateChanged_signal, this, &TQRTMDataHandler::onStateChanged_slot);
    connect(this, &TQRTMDataHandler::onJoinChannelSuccess_signal, this, &TQRTMDataHandler::onJoinChannelSuccess_slot);
    connect(this, &TQRTMDataHandler::onJoinChannelFailure_signal, this, &TQRTMDataHandler::onJoinChannelFailure_slot);
}

TQRTMDataHandler::~TQRTMDataHandler()
{
    CLog::log(QStringLiteral("destructor"), QStringLiteral("TQRTMDataHandler::~TQRTMDataHandler "));
    m_manager = nullptr;
}

// SDK threads: hand over only.

void TQRTMDataHandler::onConnectRTMFailure() { emit onConnectRTMFailure_signal(); }
void TQRTMDataHandler::onLoginRtmSuccess() { emit onLoginRtmSuccess_signal(); }
void TQRTMDataHandler::onLogout() { emit onLogout_signal(); }
void TQRTMDataHandler::onLoginRtmFailure() { emit onLoginRtmFailure_signal(); }
void TQRTMDataHandler::onJoinDataChannelSuccess(bool inMain) { emit onJoinDataChannelSuccess_signal(inMain); }
void TQRTMDataHandler::onJoinDataChannelFailure(bool inMain) { emit onJoinDataChannelFailure_signal(inMain); }
void TQRTMDataHandler::onGetMainChannelMemberListFailure() { emit onGetMainChannelMemberListFailure_signal(); }
void TQRTMDataHandler::onDataChannelTokenExpired() { emit onDataChannelTokenExpired_signal(); }

void TQRTMDataHandler::onMessageArrived(QString messageBody, QByteArray messageData, long uid, bool inMain)
{
    // One student's flood waits in the inbox, bounded, not in the GUI
    // thread's event queue.
    m_inbox.put(TQStudentInbox::Message{std::move(messageBody), std::move(messageData), uid, inMain});
}

void TQRTMDataHandler::onMemberJoined(long uid, bool inMain)
{
    putPresence(uid, inMain, TQStudentInbox::Message::Joined);
}

void TQRTMDataHandler::onMemberLeft(long uid, bool inMain)
{
    putPresence(uid, inMain, TQStudentInbox::Message::Left);
}

// A student's comings and goings keep their place among his messages: a
// rejoin handled before his earlier session's last messages would let them
// set his clock again.
void TQRTMDataHandler::putPresence(long uid, bool inMain, TQStudentInbox::Message::Kind kind)
{
    TQStudentInbox::Message presence;
    presence.uid = uid;
    presence.inMain = inMain;
    presence.kind = kind;
    m_inbox.put(std::move(presence));
}

void TQRTMDataHandler::onStateChanged(int state, int reason) { emit onStateChanged_signal(state, reason); }
void TQRTMDataHandler::onJoinChannelSuccess() { emit onJoinChannelSuccess_signal(); }
void TQRTMDataHandler::onJoinChannelFailure() { emit onJoinChannelFailure_signal(); }

// GUI thread.

void TQRTMDataHandler::onConnectRTMFailure_slot()
{
    CLog::print(QStringLiteral("[RTM] TQRTMDataHandler::onConnectRTMFailure"));
    // A refused login is a failed one: the class tries again later.
    if (!m_manager)
        return;
    m_manager->emitDataNetworkChange(false);
    if (TQRealTimeInterface *delegate = m_manager->getDelegate())
        delegate->dataNetworkConnectFailure();
}

void TQRTMDataHandler::onLoginRtmSuccess_slot()
{
    if (!m_manager || !m_manager->getRtmEngine())
        return;
    m_manager->handleLoginStatus(true);
    m_manager->getRtmEngine()->onLoginSuccess();
}

void TQRTMDataHandler::onLoginRtmFailure_slot()
{
    if (!m_manager || !m_manager->getRtmEngine())
        return;
    m_manager->handleLoginStatus(false);
    m_manager->getRtmEngine()->onLoginFailure();
    m_manager->emitDataNetworkChange(false);
    if (TQRealTimeInterface *delegate = m_manager->getDelegate())
        delegate->dataNetworkConnectFailure();
}

void TQRTMDataHandler::onLogout_slot()
{
    CLog::print(QStringLiteral("[RTM] TQRTMDataHandler::onLogout_slot"));
    if (m_manager && m_manager->getDelegate())
        m_manager->getDelegate()->logoutData();
}

void TQRTMDataHandler::onJoinChannelSuccess_slot()
{
    if (m_manager && m_manager->getRtmEngine())
        m_manager->getRtmEngine()->onJoinChannelSuccess();
}

void TQRTMDataHandler::onJoinChannelFailure_slot()
{
    if (m_manager && m_manager->getRtmEngine())
        m_manager->getRtmEngine()->onJoinChannelFailure();
}

void TQRTMDataHandler::onJoinDataChannelSuccess_slot(bool inMainDataChannel)
{
    CLog::printf("[RTM] TQRTMDataHandler::onJoinDataChannelSuccess inMainDataChannel=%d", inMainDataChannel ? 1 : 0);
    if (!m_manager)
        return;
    m_manager->handleJoinStatus(inMainDataChannel, true);
    if (!inMainDataChannel)
        return;
    // The message channel carries from now on.
    m_manager->emitDataNetworkChange(true);
    if (m_manager->getDelegate())
        m_manager->getDelegate()->dataNetworkConnected();
}

void TQRTMDataHandler::onJoinDataChannelFailure_slot(bool inMainDataChannel)
{
    CLog::printf("[RTM] TQRTMDataHandler::onJoinDataChannelFailure inMainDataChannel=%d", inMainDataChannel ? 1 : 0);
    if (!m_manager)
        return;
    m_manager->handleJoinStatus(inMainDataChannel, false);
    if (inMainDataChannel)
        m_manager->emitDataNetworkChange(false);
    // Without the alternate channel no picture reaches the class: a failure
    // the class recovers from by logging in again, like the main one's.
    if (m_manager->getDelegate())
        m_manager->getDelegate()->dataNetworkConnectFailure();
}

void TQRTMDataHandler::onGetMainChannelMemberListFailure_slot()
{
    CLog::print(QStringLiteral("[RTM] TQRTMDataHandler::onGetMainChannelMemberListFailure"));
}

void TQRTMDataHandler::onDataChannelTokenExpired_slot()
{
    CLog::print(QStringLiteral("[RTM] TQRTMDataHandler::onDataChannelTokenExpired"));
}

void TQRTMDataHandler::memberJoined(long uid, bool inMainDataChannel)
{
    CLog::printf("[RTM] TQRTMDataHandler::onMemberJoined uid=%ld, inMainDataChannel=%d", uid, inMainDataChannel ? 1 : 0);
    if (inMainDataChannel && m_manager)
        m_manager->setInMessageChannel(uid, true);
    if (inMainDataChannel && m_manager && m_manager->getDelegate()) {
        m_manager->getDelegate()->userGetOnlineData(uid);
        // His number already in the media channel counts from now on.
        if (m_manager->takeMediaPresenceDue(uid))
            m_manager->getDelegate()->userGetOnlineRTC(uid);
    }
}

void TQRTMDataHandler::memberLeft(long uid, bool inMainDataChannel)
{
    CLog::printf("[RTM] TQRTMDataHandler::onMemberLeft uid=%ld, inMainDataChannel=%d", uid, inMainDataChannel ? 1 : 0);
    if (inMainDataChannel && m_manager)
        m_manager->setInMessageChannel(uid, false);
    if (inMainDataChannel && m_manager && m_manager->getDelegate())
        m_manager->getDelegate()->userGetOfflineData(uid);
}

void TQRTMDataHandler::onStateChanged_slot(int state, int reason)
{
    CLog::printf("[RTM] TQRTMDataHandler::onStateChanged state=%d reason=%d", state, reason);
    if (!m_manager)
        return;
    m_manager->setRtmState(state);
    const bool sessionEnded = state == 1 || state == 5;
    // Only a session of ours ending counts; the state 1 that follows a
    // failed login or our own logout is no news.
    const bool lostSession = sessionEnded && m_manager->isDataChannelLoggedIn();
    if (lostSession)
        m_manager->handleSessionEnded();
    const int rtmType = m_manager->getRtmType();
    TQRealTimeInterface *delegate = m_manager->getDelegate();
    if (delegate && (rtmType == kRtmTypeTessel || rtmType == kRtmTypeAgora)) {
        if (reason == kKickoutReason) {
            delegate->onDataChannelKickout();
        } else if (sessionEnded) {
            CLog::log(rtmType == kRtmTypeTessel ? QStringLiteral("tessel rtm connect error")
                                                : QStringLiteral("agora rtm connect error"),
                      QStringLiteral("TQRTMDataHandler::onStateChanged_slot "));
        }
    }
    // The message channel carries only when connected with the main channel
    // joined: connected before the join is not yet news, the join tells.
    if (state == 3 && m_manager->isMainChannelJoined())
        m_manager->emitDataNetworkChange(true);
    else if (sessionEnded || state == 4)
        m_manager->emitDataNetworkChange(false);
    // An ended session does not come back by itself: the class logs in
    // again (a kick-out closes the class instead).
    if (lostSession && reason != kKickoutReason && m_manager->getDelegate())
        m_manager->getDelegate()->dataNetworkConnectFailure();
}

void TQRTMDataHandler::handleFromInbox(const TQStudentInbox::Message &message)
{
    if (m_manager)
        m_manager->refreshListed();
    // What his message or his coming and going makes the class log is his,
    // and paced as his.
    const SenderLog::PacedScope paced(message.uid, TQRealTimeManager::isListedStudent(message.uid));
    switch (message.kind) {
    case TQStudentInbox::Message::Joined:
        memberJoined(message.uid, message.inMain);
        break;
    case TQStudentInbox::Message::Left:
        memberLeft(message.uid, message.inMain);
        break;
    case TQStudentInbox::Message::Envelope:
        deliverEnvelope(message);
        break;
    }
}

void TQRTMDataHandler::deliverEnvelope(const TQStudentInbox::Message &message)
{
    if (!m_manager)
        return;
    const long uid = message.uid;
    // The channel echoes nothing to its sender, but a second client signed in
    // as the same teacher would: never act on the teacher's own envelopes.
    bool ownOk = false;
    const long ownUid = LoginManager::getUserID().toLong(&ownOk, 10);
    if (ownOk && uid == ownUid)
        return;
    m_manager->setLastDataReceiveMs(currentTimeMillis());
    QByteArray data = message.data;
    m_manager->deliverFromStudent(message.body.toStdString(), data.isNull() ? nullptr : &data, uid,
                                  message.arrivedAtMs);
}

#pragma once

#include "modules/live/communications/TQDataEventHandlerInterface.h"
#include "modules/live/communications/TQStudentInbox.h"

class TQRealTimeManager;

// The real-time manager's one handler in its message channel's handler list.
// The channel's listeners call it on SDK threads; each report is re-emitted
// as a signal and handled by the matching slot, queued onto the GUI thread,
// where the manager and its delegate are touched. Students' messages and
// their channel joins and leaves go through the students' inbox instead, so
// that each student's keep their order.
class TQRTMDataHandler : public TQDataEventHandlerInterface
{
    Q_OBJECT

public:
    explicit TQRTMDataHandler(TQRealTimeManager *manager);
    ~TQRTMDataHandler() override;

    void onConnectRTMFailure() override;
    void onLoginRtmSuccess() override;
    void onLogout() override;
    void onLoginRtmFailure() override;
    void onJoinDataChannelSuccess(bool inMainDataChannel) override;
    void onJoinDataChannelFailure(bool inMainDataChannel) override;
    void onGetMainChannelMemberListFailure() override;
    void onDataChannelTokenExpired() override;
    void onMessageArrived(QString messageBody, QByteArray messageData, long uid, bool inMainDataChannel) override;
    void onMemberJoined(long uid, bool inMainDataChannel) override;
    void onMemberLeft(long uid, bool inMainDataChannel) override;
    void onStateChanged(int state, int reason) override;
    void onJoinChannelSuccess() override;
    void onJoinChannelFailure() override;

    // Students' messages received and not yet handled, their bytes, and
    // those handed on so far.
    int waitingMessages() const { return m_inbox.waiting(); }
    qint64 waitingBytes() const { return m_inbox.waitingBytes(); }
    quint64 takenMessages() const { return m_inbox.taken(); }
    // The students on the class's list, whose messages the inbox keeps
    // over any other id's.
    void setListed(const std::vector<long> &uids) { m_inbox.setListed(uids); }
    // His place in the main channel's join order as his joins and leaves
    // arrived, ahead of their handling; 0 when he is not in it.
    quint64 channelJoinOrder(long uid) const { return m_inbox.joinOrder(uid); }

signals:
    void onConnectRTMFailure_signal();
    void onLoginRtmSuccess_signal();
    void onLogout_signal();
    void onLoginRtmFailure_signal();
    void onJoinDataChannelSuccess_signal(bool inMainDataChannel);
    void onJoinDataChannelFailure_signal(bool inMainDataChannel);
    void onGetMainChannelMemberListFailure_signal();
    void onDataChannelTokenExpired_signal();
    void onStateChanged_signal(int state, int reason);
    void onJoinChannelSuccess_signal();
    void onJoinChannelFailure_signal();

private slots:
    void onConnectRTMFailure_slot();
    void onLoginRtmSuccess_slot();
    void onLogout_slot();
    void onLoginRtmFailure_slot();
    void onJoinDataChannelSuccess_slot(bool inMainDataChannel);
    void onJoinDataChannelFailure_slot(bool inMainDataChannel);
    void onGetMainChannelMemberListFailure_slot();
    void onDataChannelTokenExpired_slot();
    void onStateChanged_slot(int state, int reason);
    void onJoinChannelSuccess_slot();
    void onJoinChannelFailure_slot();

private:
    // SDK threads.
    void putPresence(long uid, bool inMain, TQStudentInbox::Message::Kind kind);
    // The students' messages and their comings and goings, from the inbox.
    void handleFromInbox(const TQStudentInbox::Message &message);
    void deliverEnvelope(const TQStudentInbox::Message &message);
    void memberJoined(long uid, bool inMainDataChannel);
    void memberLeft(long uid, bool inMainDataChannel);

    TQRealTimeManager *m_manager; // not owned
    // The students' messages and presence, handed to handleFromInbox in
    // slices.
    TQStudentInbox m_inbox;
};

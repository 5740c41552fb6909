#pragma once

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/communications/TQRealTimeInterface.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CParticipantBean;
class CourseDetailBean;
class Failure;
class TQParticipantLookups;
class TQAction;
class TQTeachingAssistant;
class TQUserListManager;

// The class window's delegate of the real-time layer: turns every report of
// the networks and every action a student sends into changes of the current
// course's participants, the class context's flags and calls on the window's
// managers. It keeps no state of its own but what users the class waits for
// sent, and their look-ups with the service. The window deletes it after the
// real-time manager has let go of it. GUI thread only.
//
// Ownership: every batch handed in is this delegate's. What a handler keeps
// or hands on (student writing to the writing manager, a relayed chat record
// to the real-time manager, messages to the course) leaves the batch; the
// batch and everything still in it is freed when the call returns, unless it
// is held for a user being looked up. It owns the look-ups.
class TQBroadCastRealTimeInterface : public TQRealTimeInterface, public TQLiveClassAccess
{
public:
    TQBroadCastRealTimeInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQBroadCastRealTimeInterface() override;

    // What a user sent while the service was asked who he is waits for its
    // word: handled now when it knows him (`known`), dropped when not.
    void participantLookedUp(int userId, bool known);
    // Batches kept a user while he is looked up or waits for his turn to be;
    // later ones are dropped. Batches of nothing but strokes on his board
    // have room of their own, so that writing never pushes out his hand or
    // his chat.
    static constexpr int kHeldWhileLookedUp = 16;
    static constexpr int kHeldStrokesWhileLookedUp = 48;
    // Batches of each room held for all users together: when one is full,
    // ids outside the message channel give way first, then whoever holds the
    // most (the latest to join the channel first), so that each keeps a
    // fair share.
    static constexpr int kHeldStrokesInAll = 480;
    static constexpr int kHeldInAll = 960;

    // The service listed a user the class waited for (he is in the course
    // now): he is shown present in the channels his login is in, as their
    // joins would show him, and what he sent meanwhile is handled.
    void participantListed(int userId);
    // The service answered a look-up of `userId` (after any record in the
    // reply was merged): a user it did not list is asked again later.
    void participantAnswered(int userId);
    // His look-up failed. Only the service's refusal forgets him at once;
    // otherwise he keeps his place and what he sent and is asked again
    // later. True when the class gave up on him for a passing failure, which
    // the teacher is told of.
    bool participantLookupFailed(int userId, const Failure &f);

    void mediaNetworkConnected() override;
    void mediaNetworkConnectFailure() override;
    void dataNetworkConnected() override;
    void dataNetworkConnectFailure() override;
    void logoutData() override;
    void logoutRtc() override;
    void userGetOnlineRTC(long uid) override;
    void userGetOfflineRTC(long uid) override;
    void userGetOnlineData(long uid) override;
    void userGetOfflineData(long uid) override;
    void onRemoteAudioStateChanged(long uid, int state, int reason) override;
    void onRemoteVideoStateChanged(long uid, int state, int reason) override;
    void actionMessageFromStudent(TQActionsFromNet *actions) override;
    void durationActionsFromStudent(TQActionsFromNet *actions) override;
    void onNetworkQuality(long uid, int txQuality, int rxQuality) override;
    void onRemoteVideoStats(long uid, int width, int height, int receivedBitrate, int decoderOutputFps,
                            int rendererOutputFps, int packetLossRate, int rxStreamType, int frozenRate,
                            int totalFrozenTime) override;
    void onRemoteAudioStats(long uid, int quality, int networkTransportDelay, int jitterBufferDelay,
                            int audioLossRate, int numChannels, int receivedSampleRate, int receivedBitrate,
                            int totalFrozenTime, int frozenRate) override;
    void onDataChannelKickout() override;
    void onLocalVideoFallBackToAudioOnly(bool isFallBackToAudio) override;
    void onUserAudioVolumeIndication(TQAudioVolumeInfo *pAudioVolumeInfo) override;
    void onAudioMixingStateChanged(int state, int errorCode) override;
    void onLocalVideoStateChanged(bool enabled) override;
    void onLocalAudioStateChanged(bool enabled) override;
    void onClientRoleChanged(int oldRole, int newRole) override;

    // Keeps the student video list filled with online students after one
    // came online or went offline.
    void checkLiveRoomUserState(CParticipantBean *participant, bool isOnline);
    // Stores whichever flag is given (null leaves it) and starts teaching
    // once both networks are connected.
    void updateNetworkStatus(const bool *mediaConnected, const bool *dataConnected);
    // A student came or went while a question may run: his answering span
    // opens again (while one runs) or closes with his leaving.
    void followAnsweringSpan(int userId, bool online);
    // Asks the server for one participant's record; the window takes the reply.
    void requestParticipantInfo(int userId);

    // The order of candidates for a free video place: earlier entry into the
    // video room first; on equal stamps the larger user id first.
    static bool participantComparator(const CParticipantBean *a, const CParticipantBean *b);

    // A student's chosen answers (character codes 65 "A" to 72 "H") as the
    // letters and the option indexes. Answers that name no letter (not a
    // number, or not 65-72) are dropped; false when none is left. The
    // running question drops letters beyond its own options.
    static bool readAnswers(const std::vector<std::string> &answers, QString *letters, QList<int> *indexes);

private:
    // One action of a batch. A handler that keeps or hands on the action
    // sets `slot` to null; whatever is left there is freed with the batch.
    // `sentAt`: when the student sent the batch, on our clock.
    void dispatchAction(TQAction *&slot, CParticipantBean *participant, int sender, int index, qint64 sentAt);
    void handleStudentWriting(TQAction *&slot, int sender);
    void handleDrawImage(const TQAction *action, const CParticipantBean *participant, int sender);
    void handleRequestBulkData(const TQAction *action, int sender);
    void handleRaiseHand(CParticipantBean *participant);
    void handlePrivateMessage(TQAction *action, CParticipantBean *participant, int sender);
    void handlePublicMessage(TQAction *&slot, const CParticipantBean *participant, int sender);
    void handlePresence(int code, CParticipantBean *participant, int sender);
    void handleAnswer(const TQAction *action, const CParticipantBean *participant, int sender, qint64 sentAt);
    void handleUserResponse(const TQAction *action, CParticipantBean *participant, int sender);
    void handleCameraVideo(const TQAction *action, int sender);

    // Looks the user up; asks the server for him first when the course says so.
    CParticipantBean *participantSeen(long uid, bool mayMoveBystander);
    // The window's, or null while there is no window.
    TQTeachingAssistant *teachingAssistant() const;
    TQUserListManager *userListManager() const;
    // Refreshes the student list's flags (and its order with `sort`).
    void refreshStudentList(bool sort) const;
    // The participant record of the signed-in teacher, or null.
    CParticipantBean *ownParticipant() const;
    static CourseDetailBean *course();
    static int ownUserId();
    // His login is in the class's message channel.
    bool inMessageChannel(int userId) const;
    // The class gives up waiting for him: his place and what he sent go.
    void forgetWaitingUser(int userId, bool refused);
    // His place in the message channel's join order; 0 when not in it.
    quint64 channelJoinOrder(int userId) const;
    // Free places go to the users waiting for one, in their join order.
    void admitWaitingUsers();
    // Keeps a batch of a user being looked up, or waiting to be, within
    // his share of the room.
    void holdWhileLookedUp(int sender, std::unique_ptr<TQActionsFromNet> batch);

    // Batches of users the service has not vouched for yet, in arrival
    // order; bounded by kHeldWhileLookedUp and the rooms in all.
    std::map<int, std::vector<std::unique_ptr<TQActionsFromNet>>> m_heldWhileLookedUp;
    int m_strokesHeld = 0;
    int m_othersHeld = 0;
    // The look-ups of users seen without a list entry, in turn.
    std::unique_ptr<TQParticipantLookups> m_lookups;
};

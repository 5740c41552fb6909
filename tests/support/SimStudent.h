#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <mutex>
#include <memory>

namespace agora {
namespace rtc {
class IRtcEngine;
class IRtcEngineEventHandler;
} // namespace rtc
namespace rtm {
class IChannel;
class IRtmService;
} // namespace rtm
} // namespace agora

class SimStudentListeners;

// A simulated student on the stand-in real-time SDK: logs in as "<uid>_rtm",
// joins the class's "<csid>_rtm" and "<csid>_alt" channels, sends envelopes
// written from literal texts (so that the wire form is checked apart from
// the product's own writer) and collects what reaches it: envelopes decoded
// with QJsonDocument, and images put together from their raw partitions with
// their 4-hex MD5 tag checked. The SDK calls its listeners on SDK threads;
// everything collected is guarded, so any thread may read it.
class SimStudent
{
public:
    struct Envelope
    {
        QString tqMsg;
        int tqType = 0;
        qint64 tqRec = 0;
        qint64 tqTm = 0;
        qint64 fromUid = 0;  // the sender's id before "_rtm"
        bool peer = false;   // sent to this student alone
        QString channel;     // the channel it came on; empty for a peer message
        QByteArray raw;      // raw bytes that came with it
    };

    struct Image
    {
        QString url;
        QByteArray bytes;    // every slice, in index order
        QString tag;         // partitionMD as sent
        bool tagMatches = false; // the MD5 of the last slice ends with the tag
        int useageType = 0;
        qint64 fromUid = 0;
    };

    // `loginId`: the id it logs in with, "<uid>_rtm" unless given (a
    // modified client may write any).
    SimStudent(qint64 uid, qint64 courseScheduleId, const QString &loginId = QString());
    ~SimStudent();
    SimStudent(const SimStudent &) = delete;
    SimStudent &operator=(const SimStudent &) = delete;

    qint64 uid() const { return mUid; }
    QString loginId() const;
    QString mainChannel() const;
    QString altChannel() const;

    // The token it logs in with from now on (the course's "rtm_token" the
    // service gave him); unset: issuedLoginToken().
    void setLoginToken(const QString &token);
    // The message channel's token for `loginId` as the service of a test
    // hands it out with the course: issued under the secret the run shares
    // with the message service (RTSDK_MEDIA_SECRET), or any text without
    // one. What a test's student (or one who holds many accounts) has.
    static QString issuedLoginToken(const QString &loginId);
    // Logs in and joins both channels; true once the SDK reported all three.
    bool enter(int timeoutMs = 5000);
    // Logs in without joining the class's channels, as a client that talks
    // to the teacher in peer messages only; true once the SDK reported it.
    bool logIn(int timeoutMs = 5000);
    // Leaves both channels and logs out.
    void leave();
    // Tells the class the student is here and asks for the board history,
    // as a student's client does whenever it joins the class: a join notice
    // (127) and a history request from the start (107). The student does it
    // by itself when its session is back after an outage (state 3 after 4),
    // with the event "announced again".
    void announce();

    // The envelope's wire text: members in the order tqMsg, tqRec, tqTm,
    // tqType, every value a JSON string.
    static QByteArray envelopeText(const QString &tqMsg, int tqType, qint64 tqRec, qint64 tqTm);
    // The bracketed records of an action message whose code (the second
    // field) is `code`, without their brackets, in order: a message may
    // carry several ("[-1,109,...][-1,103,...]").
    static QStringList records(const QString &tqMsg, int code);
    // The records of code `code` in every envelope received so far, in order.
    QStringList receivedRecords(int code) const;
    // Sends an envelope with the next time stamp on a channel (tqRec -1) or
    // to one peer; the SDK call's result.
    int sendEnvelope(const QString &tqMsg, int tqType, bool mainChannel = true);
    int sendEnvelopeToPeer(qint64 uid, const QString &tqMsg, int tqType);
    // As a modified client trying ids: ends the student's session, logs in
    // as `loginId` (with issuedLoginToken(loginId)), sends an envelope (stamped now) for each text to the peer
    // `toUid` and logs out again. The first SDK call's result that was not 0.
    int sendAsLogin(const QString &loginId, qint64 toUid, const QStringList &tqMsgs, int tqType);
    // As a modified client with many logins: ends the student's session,
    // logs in as `loginId`, joins the class's main channel and sends each
    // text there; it stays in the channel until the next call or leave().
    // The first SDK call's result that was not 0.
    int enterAsLogin(const QString &loginId, const QStringList &tqMsgs, int tqType);
    // Sends a text as it is, for input that is no envelope, with raw bytes
    // when there are any.
    int sendText(const QByteArray &text, bool mainChannel = true, const QByteArray &raw = QByteArray());
    // A partition record as a student writes it: every value a JSON string.
    static QByteArray partitionText(const QString &url, const QByteArray &body, const QString &tag, int index,
                                    int total, int useageType);
    // Sends an image to the class as envelopes of type 6, cut into slices of
    // `sliceBytes`, every record with the 4-hex MD5 tag of the last slice:
    // the slice as the message's raw bytes, or (raw false) as Base64 in the
    // record's body. Returns how many sends the SDK refused.
    int sendImage(const QString &url, const QByteArray &bytes, int useageType, bool raw, int sliceBytes = 28000);
    // Signs in to the service as the student `uid` (his phone,
    // StandInService::studentPhone(), and `password`, from the student
    // side): the token the service handed him, empty when it refused.
    static QString signIn(const QString &serviceBaseUrl, qint64 uid, const QString &password);
    // The stand-in's "returnResult" of a form posted to `url`, empty when it
    // gave none within `timeoutMs`.
    static QJsonObject postForm(const QString &url, const QUrlQuery &form, int timeoutMs = 10000);
    // The media side, as a student's client has it: its token comes from the
    // service's course detail for the student ("dynamic_key" of a POST to
    // the student's course-detail path with his user id, his sign-in token
    // and the schedule), as the teacher's does; empty when the service gave
    // none. He signs in as himself first, with his own password, as the
    // students' secret of the run gives it (StandInService::studentPassword,
    // kStudentSecretVariable).
    // Any thread but the one of a QCoreApplication's loop it waits in.
    static QString fetchMediaToken(const QString &serviceBaseUrl, qint64 uid, qint64 courseScheduleId);
    // Both tokens of that course detail: the media channel's ("dynamic_key")
    // and the message channel's ("rtm_token"); empty where it gave none.
    struct CourseTokens
    {
        QString media;
        QString message;
    };
    static CourseTokens fetchCourseTokens(const QString &serviceBaseUrl, qint64 uid, qint64 courseScheduleId);
    // The same request with `userToken` in uid's name, whoever's it is.
    static QString fetchMediaToken(const QString &serviceBaseUrl, qint64 uid, qint64 courseScheduleId,
                                   const QString &userToken);
    // Joins the schedule's media channel (encrypted as the teacher's client
    // derives it from `courseId`) as `mediaUid` with `token`, and opens a
    // data stream: joinChannel's result (a modified client may ask for any
    // number, with any token).
    int joinMedia(qint64 courseId, qint64 mediaUid, const QString &token);
    // Sends an envelope with the next time stamp, or a text as it is, on the
    // data stream; the SDK call's result.
    int sendStreamEnvelope(const QString &tqMsg, int tqType);
    int sendStreamText(const QByteArray &text);
    // Leaves the media channel and ends the engine.
    void leaveMedia();

    // Time stamps handed out so far, strictly increasing but where his clock
    // was set back.
    QList<qint64> sentTimes() const;
    // His clock reads this far from the real time from now on (0: right),
    // as a student's computer whose clock is wrong or put right: the next
    // stamp reads it, even below the last.
    void setClockOffsetMs(qint64 offsetMs);

    QList<Envelope> envelopes() const;
    // The envelopes from the `first`th received on: what a reader that keeps
    // up takes without copying all the earlier ones again.
    QList<Envelope> envelopesFrom(int first) const;
    QList<Image> images() const;
    // Received texts that were no envelope, and partitions that were refused.
    QStringList refused() const;
    // Service and channel events: "login ok", "login failed C", "state S R",
    // "joined CH", "join failed CH C",
    // "member joined ID in CH", "member left ID in CH", "logout".
    QStringList events() const;
    // Events and envelopes in the order they arrived: an event as events()
    // words it, an envelope as "envelope " + its tqMsg.
    QStringList timeline() const;
    // The board as the drawing envelopes of the senders `drawer` accepts
    // built it, as a student's client keeps it: every drawing action, live
    // or in a history chunk (108), sits at the drawing index its first
    // element names, so one that came both ways is there once. The action
    // texts in index order.
    QStringList board(const std::function<bool(qint64)> &drawer) const;
    // Drawing indexes that came live more than once from those senders: a
    // message the class got twice.
    QList<int> repeatedLiveDrawings(const std::function<bool(qint64)> &drawer) const;

    // Drops everything collected so far (envelopes, images, refusals,
    // events), for a student that stays for a long run.
    void forgetReceived();

    bool waitForEnvelopes(int count, int timeoutMs = 5000) const;
    bool waitForImages(int count, int timeoutMs = 5000) const;
    // Waits, processing events, until `done` holds.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

private:
    friend class SimStudentListeners;

    void addEvent(const QString &event);
    void noteConnectionState(int state);
    void receive(const char *senderId, const QByteArray &text, const QByteArray &raw, bool peer,
                 const QString &channel);
    void collectPartition(const Envelope &envelope);
    int send(const QByteArray &text, const QString &peerId, bool mainChannel, const QByteArray &raw = QByteArray());
    qint64 nextTime();

    const qint64 mUid;
    const qint64 mCourseScheduleId;
    const QString mLoginId;
    QString mLoginToken;
    std::unique_ptr<SimStudentListeners> mListeners;
    agora::rtm::IRtmService *mService = nullptr;
    agora::rtm::IChannel *mMain = nullptr;
    agora::rtm::IChannel *mAlt = nullptr;
    std::unique_ptr<agora::rtc::IRtcEngineEventHandler> mMediaListener;
    agora::rtc::IRtcEngine *mEngine = nullptr;
    int mStreamId = 0;

    // std::mutex rather than QMutex: ThreadSanitizer sees it.
    mutable std::mutex mMutex;
    QList<qint64> mSentTimes;
    qint64 mClockOffsetMs = 0;
    bool mClockSet = false;
    QList<Envelope> mEnvelopes;
    QList<Image> mImages;
    QStringList mRefused;
    QStringList mEvents;
    QStringList mTimeline;
    bool mReconnecting = false;
    // Slices of images still incomplete: (url, total) -> index -> bytes.
    QMap<QPair<QString, int>, QMap<int, QByteArray>> mSlices;
    QMap<QPair<QString, int>, QString> mTags;
};

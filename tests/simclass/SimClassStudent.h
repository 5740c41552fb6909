#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include "SimStudent.h"

namespace agora {
namespace rtc {
class IRtcEngine;
} // namespace rtc
namespace media {
class IMediaEngine;
} // namespace media
} // namespace agora

class SimMediaListener;

// What a simulated student does in class; every behaviour on by default.
struct SimClassBehaviour
{
    bool answerPermission = true; // answers a device-permission request (156) with a report (157)
    bool raiseHand = true; // 110, a second after entering
    bool chat = true; // one chat message (129) in the class chat
    bool drawWhenAllowed = true; // a few strokes once given the pen (105)
    bool answerChoice = true; // answers (116) each choice question the class snapshot announces
    bool signIn = true; // signs in (116) to each sign-in the class snapshot announces
    bool pressContest = true; // presses (116) in each competitive answer the class snapshot announces, after a random delay
    // How long after a contest's snapshot reached him he presses; below 0, a
    // random 0.3-2.8 s.
    int contestPressAfterMs = -1;
    // A modified client: presses (116) every this many ms, contest or not,
    // from the moment the class is in (0: never).
    int blindPressEveryMs = 0;
    bool media = true; // joins the media channel
    bool video = true; // pushes a moving test pattern there (needs media)
    bool handInHomework = true; // a photo of written work when the onsite homework (112) starts or a photo is asked of him
    // A talking class: after the greeting, a chat line every chatEveryMs and
    // a raised hand every handEveryMs (0: never). Talking students write no
    // line per chat they send or hear, only a count now and then, so that a
    // long run's output stays small.
    int chatEveryMs = 0;
    int handEveryMs = 0;
    // How the students answer: every one right, every one wrong, or mixed
    // (by user id: even right, odd wrong). "Right" is the answer key the
    // class is told, since the question itself does not carry it.
    enum class Choices { Right, Wrong, Mixed };
    Choices choices = Choices::Mixed;
    QString choiceKey = QStringLiteral("A");
    // The service ("http://127.0.0.1:port") the students sign in to, each as
    // himself, and fetch their media tokens from, as the teacher does;
    // empty: they join without one.
    QString service;
};

// The user ids of the class's own students: first .. first + count - 1.
struct SimClassRoll
{
    qint64 first = 0;
    int count = 0;
    bool contains(qint64 uid) const { return uid >= first && uid < first + count; }
};

// One simulated student of the class program: a SimStudent in the course's
// message channels, and on the media channel an engine of its own. It acts
// on what reaches it (polled from the SimStudent, so that the SDK's threads
// only ever collect) and writes one line per thing it did or heard. Whoever
// joins the main channel from outside the roll is taken for the teacher
// (coming in, or back), who is greeted again as on entering; the student's
// own return after an outage is announced the same way (SimStudent).
class SimClassStudent : public QObject
{
    Q_OBJECT

public:
    SimClassStudent(qint64 uid, qint64 courseId, qint64 courseScheduleId, const SimClassRoll &roll, const SimClassBehaviour &behaviour,
                    QTextStream &out);
    ~SimClassStudent() override;

    // Takes his tokens from the service (when the behaviour names one), logs
    // in, joins the channels, announces itself and asks for the board
    // history (entered() then), and joins the media channel. Whatever fails
    // on the way (no token, a refused login, a media join refused or never
    // reported) is asked again, after a back-off that grows to a few
    // seconds, for as long as the program runs.
    void enter();
    // Starts chatting, raising hands and pressing blind at the behaviour's
    // intervals, if any (once the whole class is in: talk while others log
    // in slows them).
    void startTalking();

signals:
    // In the message channels: he hears the class and the class him.
    void entered();

private:
    // One go at the service's tokens; false (and another go planned) when
    // it gave none.
    bool takeTokens();
    void tryEnter();
    void setUpMedia();
    void tryMediaJoin();
    // A media join accepted but never reported: the engine leaves and joins
    // again.
    void checkMediaJoin();
    // The next wait of a back-off: 250 ms, doubled each time, at most 8 s.
    static int nextBackoff(int &backoffMs);
    void poll();
    // Says the size and digest of the teacher's board as the student has it
    // (SimStudent::board) when it changed, and every drawing that came live
    // twice.
    void sayBoard();
    // Announces the student, asks for the board history, and raises a hand
    // and chats a little later.
    void greet();
    void noticeMember(const QString &event);
    void handle(const SimStudent::Envelope &envelope);
    // Says where the teacher seated him when her class snapshot or a stage
    // command moves him: the stage, the interactive area, the listen area
    // or the black room.
    void followSeat(const SimStudent::Envelope &envelope);
    void sayWhere(const QString &seat);
    // Switches the microphone or camera off and on when the teacher says so.
    void followMediaSwitches(const SimStudent::Envelope &envelope);
    void drawStrokes();
    // Photographs the homework (a generated page), puts it where the teacher
    // downloads it and tells the class its address as a picture action.
    void handInHomework();
    // What a class snapshot (109) asks of the student: a choice question or
    // a sign-in to answer, a count-down to watch, and where he sits.
    void followSnapshot(const QString &record);
    // The letters he gives to a question of that many options.
    QString choiceFor(int options) const;
    void pushFrame();
    void talk();
    void raiseHandAgain();
    void pressBlind();
    // Says how much he talked, at most every few seconds.
    void sayTalked();
    void say(const QString &line);
    // The control record's elements when tqMsg is "[-1,<code>,...]", else empty.
    static QStringList controlOf(const SimStudent::Envelope &envelope, int code);

    const qint64 mUid;
    const qint64 mCourse;
    const qint64 mSchedule;
    const SimClassRoll mRoll;
    const SimClassBehaviour mBehaviour;
    QTextStream &mOut;
    SimStudent mStudent;
    int mEnvelopesSeen = 0;
    int mEventsSeen = 0;
    int mStrokesDrawn = 0;
    int mPicturesSent = 0;
    int mLastPhotoId = 0;
    int mLastSignInId = 0;
    int mLastContestId = 0;
    int mLastQuestionId = 0;
    QString mLastCountDown;
    QString mLastBoard;
    int mRepeatsTold = 0;
    QString mSeat;
    QString mMediaToken;
    QString mMessageToken;
    int mEnterBackoffMs = 0;
    int mMediaBackoffMs = 0;
    int mMediaGoes = 0; // numbers the media joins, so a late check skips
    QTimer mPoll;
    QTimer mVideo;
    QTimer mChat;
    QTimer mHand;
    QTimer mBlind;
    int mBlindPresses = 0;
    int mChatsSent = 0;
    int mHandsRaised = 0;
    int mChatsHeard = 0;
    qint64 mTalkToldMs = 0;
    int mFrameTick = 0;
    std::unique_ptr<SimMediaListener> mMediaListener;
    agora::rtc::IRtcEngine *mEngine = nullptr;
    agora::media::IMediaEngine *mMediaEngine = nullptr;
};

#include "SimClassStudent.h"

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/status/TQSessionStatus.h"
#include "agora/IAgoraRtcEngine.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "StandInService.h"
#include "rtsdk/MediaToken.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The media listener writes down what the student's engine hears: the
// join, and each member's audio and video state. Called on the SDK's thread,
// read by the student's poll.
class SimMediaListener : public agora::rtc::IRtcEngineEventHandler
{
public:
    void onJoinChannelSuccess(const char *, agora::rtc::uid_t uid, int) override
    {
        mJoined = true;
        add(QStringLiteral("media joined as %1").arg(uid));
    }
    bool joined() const { return mJoined; }
    void forgetJoin() { mJoined = false; }
    void onRemoteAudioStateChanged(agora::rtc::uid_t uid, int state, int reason, int) override
    {
        add(QStringLiteral("hears audio of %1: state %2 reason %3").arg(uid).arg(state).arg(reason));
    }
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int reason, int) override
    {
        add(QStringLiteral("hears video of %1: state %2 reason %3").arg(uid).arg(state).arg(reason));
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        QStringList lines;
        lines.swap(mLines);
        return lines;
    }

private:
    void add(const QString &line)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines << line;
    }
    std::mutex mMutex;
    QStringList mLines;
    std::atomic<bool> mJoined{ false };
};

namespace {
// Wire texts of what a student sends, as the student's client writes them.
const int kDrawingEnvelope = 0;
const int kStatusEnvelope = 1;
const int kControlEnvelope = 3;
const int kPublicMessageEnvelope = 5;
const char kChatBodyMark[] = "&#12&+-X?";
const int kStrokes = 3;
const int kPatternWidth = 160;
const int kPatternHeight = 120;

// A chat message's send time as students' clients write it: seconds since
// local midnight at the start of 2019-05-01.
qint64 chatSendTime()
{
    return QDateTime(QDate(2019, 5, 1), QTime(0, 0)).secsTo(QDateTime::currentDateTime());
}
// Where the students' photos are fetched from: one small HTTP server for the
// whole simulated class, as the service stores what the students' clients
// upload. Null when it could not listen.
StandInService *photoServer()
{
    static StandInService *server = [] {
        auto *s = new StandInService;
        if (!s->listen()) {
            delete s;
            return static_cast<StandInService *>(nullptr);
        }
        return s;
    }();
    return server;
}

// A phone photo of a page of homework: ruled lines with strokes of
// "writing" on them, a band of the student's own colour on top and, in it,
// as many tally marks as the photo's number. Drawn without fonts: the
// simulated class has no GUI application.
QByteArray homeworkPhoto(qint64 uid, int number)
{
    QImage page(900, 1200, QImage::Format_RGB32);
    page.fill(QColor("#f6f3ea"));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, 900, 110), QColor::fromHsv(int(uid * 47 % 360), 150, 200));
    painter.setPen(QPen(Qt::white, 8));
    for (int i = 0; i < number; ++i)
        painter.drawLine(40 + i * 24, 25, 40 + i * 24, 85);
    painter.setPen(QPen(QColor("#9fb4d8"), 3));
    for (int y = 220; y < 1160; y += 70)
        painter.drawLine(60, y, 840, y);
    painter.setPen(QPen(QColor("#202020"), 4));
    for (int line = 0; line < 12; ++line) {
        const int y = 205 + line * 70;
        const int words = 3 + int((uid + line) % 4);
        for (int w = 0; w < words; ++w) {
            const int x = 90 + w * 150;
            QPainterPath stroke(QPointF(x, y));
            stroke.cubicTo(x + 30, y - 40, x + 60, y + 10, x + 110, y - 25);
            painter.drawPath(stroke);
        }
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPG", 85);
    return bytes;
}
} // namespace

SimClassStudent::SimClassStudent(qint64 uid, qint64 courseId, qint64 courseScheduleId, const SimClassRoll &roll,
                                 const SimClassBehaviour &behaviour, QTextStream &out)
    : mUid(uid)
    , mCourse(courseId)
    , mSchedule(courseScheduleId)
    , mRoll(roll)
    , mBehaviour(behaviour)
    , mOut(out)
    , mStudent(uid, courseScheduleId)
{
    connect(&mPoll, &QTimer::timeout, this, &SimClassStudent::poll);
    connect(&mVideo, &QTimer::timeout, this, &SimClassStudent::pushFrame);
    connect(&mChat, &QTimer::timeout, this, &SimClassStudent::talk);
    connect(&mHand, &QTimer::timeout, this, &SimClassStudent::raiseHandAgain);
    connect(&mBlind, &QTimer::timeout, this, &SimClassStudent::pressBlind);
    mBlind.setTimerType(Qt::PreciseTimer);
}

SimClassStudent::~SimClassStudent()
{
    mVideo.stop();
    if (mEngine)
        mEngine->release(true);
}

void SimClassStudent::say(const QString &line)
{
    mOut << "student " << mUid << ' ' << line << Qt::endl;
}

int SimClassStudent::nextBackoff(int &backoffMs)
{
    backoffMs = backoffMs <= 0 ? 250 : std::min(backoffMs * 2, 8000);
    return backoffMs;
}

void SimClassStudent::enter()
{
    tryEnter();
}

bool SimClassStudent::takeTokens()
{
    if (mBehaviour.service.isEmpty())
        return true;
    // He signs in as himself and takes his course's tokens, as the teacher's
    // client does; the service may not be up yet, or refuse him once.
    const SimStudent::CourseTokens tokens = SimStudent::fetchCourseTokens(mBehaviour.service, mUid, mSchedule);
    if (!tokens.media.isEmpty() && !tokens.message.isEmpty()) {
        mMediaToken = tokens.media;
        mMessageToken = tokens.message;
        return true;
    }
    return false;
}

void SimClassStudent::tryEnter()
{
    bool in = takeTokens();
    if (!in) {
        say(QStringLiteral("got no token"));
    } else {
        if (!mMessageToken.isEmpty())
            mStudent.setLoginToken(mMessageToken);
        in = mStudent.enter(10000);
        if (!in) {
            say(QStringLiteral("could not enter"));
            // Afresh: out of whatever half of it succeeded.
            mStudent.leave();
            mStudent.forgetReceived();
        }
    }
    if (!in) {
        const int wait = nextBackoff(mEnterBackoffMs);
        say(QStringLiteral("asks again in %1 ms").arg(wait));
        QTimer::singleShot(wait, this, &SimClassStudent::tryEnter);
        return;
    }
    mEnterBackoffMs = 0;
    say(QStringLiteral("entered"));
    mPoll.start(50);
    greet();
    emit entered();
    if (mBehaviour.media) {
        setUpMedia();
        tryMediaJoin();
    }
}

void SimClassStudent::setUpMedia()
{
    mMediaListener = std::make_unique<SimMediaListener>();
    mEngine = createAgoraRtcEngine();
    agora::rtc::RtcEngineContext context;
    context.eventHandler = mMediaListener.get();
    context.appId = "sim-class";
    mEngine->initialize(context);
    void *media = nullptr;
    mEngine->queryInterface(agora::rtc::IID_MEDIA_ENGINE, &media);
    mMediaEngine = static_cast<agora::media::IMediaEngine *>(media);
    if (mBehaviour.video && mMediaEngine)
        mMediaEngine->setExternalVideoSource(true, false);
    // The class's channel is encrypted: its clients all derive the
    // secret from the course as the teacher's client does.
    mEngine->setEncryptionSecret(TQRTCCommonAgoraImpl::encryptionSecret(long(mCourse), long(mSchedule)).c_str());
    mEngine->setEncryptionMode(TQRTCCommonAgoraImpl::kEncryptionMode);
}

void SimClassStudent::tryMediaJoin()
{
    // The media channel admits him with the token the service issued for
    // his number, at his own sign-in.
    const QByteArray token = mMediaToken.toUtf8();
    mMediaListener->forgetJoin();
    const int rc =
        mEngine->joinChannel(token.constData(), QByteArray::number(mSchedule).constData(), "", agora::rtc::uid_t(mUid));
    say(QStringLiteral("media join %1").arg(rc));
    const int go = ++mMediaGoes;
    if (rc == 0) {
        if (mBehaviour.video && mMediaEngine)
            mVideo.start(100);
        // Reported within a few seconds, or tried again.
        QTimer::singleShot(10000, this, [this, go] {
            if (go == mMediaGoes)
                checkMediaJoin();
        });
        return;
    }
    const int wait = nextBackoff(mMediaBackoffMs);
    say(QStringLiteral("asks again in %1 ms").arg(wait));
    QTimer::singleShot(wait, this, [this, rc] {
        // A refused token: a fresh one from the service first.
        if (rc == rtsdk::kErrInvalidToken && !takeTokens())
            say(QStringLiteral("got no token"));
        tryMediaJoin();
    });
}

void SimClassStudent::checkMediaJoin()
{
    if (mMediaListener->joined()) {
        mMediaBackoffMs = 0;
        return;
    }
    say(QStringLiteral("media join never reported"));
    mVideo.stop();
    mEngine->leaveChannel();
    QTimer::singleShot(nextBackoff(mMediaBackoffMs), this, &SimClassStudent::tryMediaJoin);
}

void SimClassStudent::greet()
{
    mStudent.announce();

    if (mBehaviour.raiseHand)
        QTimer::singleShot(1000, this, [this] {
            mStudent.sendEnvelope(QStringLiteral("[-1,110,%1]").arg(mUid), kControlEnvelope);
            say(QStringLiteral("raised hand"));
        });
    if (mBehaviour.chat)
        QTimer::singleShot(1500, this, [this] {
            const QString text = QStringLiteral("老师好，我是%1").arg(mUid);
            mStudent.sendEnvelope(QStringLiteral("0,%1,%2,").arg(mUid).arg(chatSendTime())
                                      + QLatin1String(kChatBodyMark) + text,
                                  kPublicMessageEnvelope);
            say(QStringLiteral("chat ") + text);
        });
}

void SimClassStudent::startTalking()
{
    // After the greeting's own hand and chat; the students of a class talk
    // out of step, as people do.
    const auto startAfterAWhile = [this](QTimer &timer, int everyMs) {
        if (everyMs <= 0)
            return;
        const int offset = 1500 + int(QRandomGenerator::global()->bounded(quint32(everyMs)));
        QTimer::singleShot(offset, this, [&timer, everyMs] { timer.start(everyMs); });
    };
    startAfterAWhile(mChat, mBehaviour.chatEveryMs);
    startAfterAWhile(mHand, mBehaviour.handEveryMs);
    if (mBehaviour.blindPressEveryMs > 0 && !mBlind.isActive()) {
        mBlind.start(mBehaviour.blindPressEveryMs);
        say(QStringLiteral("presses blind every %1 ms").arg(mBehaviour.blindPressEveryMs));
    }
}

void SimClassStudent::pressBlind()
{
    // The same press an honest client sends, whatever the class shows.
    mStudent.sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope);
    ++mBlindPresses;
}

void SimClassStudent::talk()
{
    ++mChatsSent;
    const QString text = QStringLiteral("我是%1，第%2句：这道题我算出来了").arg(mUid).arg(mChatsSent);
    mStudent.sendEnvelope(QStringLiteral("0,%1,%2,").arg(mUid).arg(chatSendTime()) + QLatin1String(kChatBodyMark)
                              + text,
                          kPublicMessageEnvelope);
    sayTalked();
}

void SimClassStudent::raiseHandAgain()
{
    ++mHandsRaised;
    mStudent.sendEnvelope(QStringLiteral("[-1,110,%1]").arg(mUid), kControlEnvelope);
    sayTalked();
}

void SimClassStudent::sayTalked()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - mTalkToldMs < 5000)
        return;
    mTalkToldMs = now;
    say(QStringLiteral("talked: %1 chat lines, %2 hands, heard %3 chat records")
            .arg(mChatsSent)
            .arg(mHandsRaised)
            .arg(mChatsHeard));
}

QString SimClassStudent::choiceFor(int options) const
{
    QString key;
    for (QChar letter : mBehaviour.choiceKey.toUpper())
        if (letter >= QLatin1Char('A') && letter.unicode() < 'A' + options && !key.contains(letter))
            key += letter;
    if (key.isEmpty())
        key = QStringLiteral("A");
    const bool right = mBehaviour.choices == SimClassBehaviour::Choices::Right
        || (mBehaviour.choices == SimClassBehaviour::Choices::Mixed && mUid % 2 == 0);
    if (right)
        return key;
    // Wrong: the first letter the key leaves out, or the key less its last
    // letter when it holds them all.
    for (int i = 0; i < options; ++i)
        if (!key.contains(QChar('A' + i)))
            return QString(QChar('A' + i));
    return key.left(key.size() - 1);
}

void SimClassStudent::noticeMember(const QString &event)
{
    // "member joined <uid>_rtm in <channel>"
    static const QString prefix = QStringLiteral("member joined ");
    const QString suffix = QStringLiteral("_rtm in ") + mStudent.mainChannel();
    if (!event.startsWith(prefix) || !event.endsWith(suffix))
        return;
    bool ok = false;
    const qint64 uid = event.mid(prefix.size(), event.size() - prefix.size() - suffix.size()).toLongLong(&ok);
    if (!ok || mRoll.contains(uid))
        return;
    say(QStringLiteral("greets %1").arg(uid));
    greet();
}

QStringList SimClassStudent::controlOf(const SimStudent::Envelope &envelope, int code)
{
    QString text = envelope.tqMsg;
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return QStringList();
    const QStringList elements = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    if (elements.size() < 3 || elements.at(1) != QString::number(code))
        return QStringList();
    return elements;
}

void SimClassStudent::poll()
{
    if (mMediaListener)
        for (const QString &line : mMediaListener->take())
            say(line);
    const QStringList events = mStudent.events();
    for (; mEventsSeen < events.size(); ++mEventsSeen) {
        say(events.at(mEventsSeen));
        noticeMember(events.at(mEventsSeen));
    }
    // Only the envelopes not seen yet: a talking class brings thousands, and
    // copying all of them again every poll made the program's work grow with
    // the square of the class's length.
    const QList<SimStudent::Envelope> envelopes = mStudent.envelopesFrom(mEnvelopesSeen);
    if (envelopes.isEmpty())
        return;
    // The board is built from the teacher's drawing envelopes alone: without
    // a new one it reads as it did, and is told once, at the first envelope.
    bool boardMayChange = mLastBoard.isEmpty();
    for (const SimStudent::Envelope &envelope : envelopes) {
        handle(envelope);
        ++mEnvelopesSeen;
        boardMayChange = boardMayChange || (envelope.tqType == 0 && !mRoll.contains(envelope.fromUid));
    }
    if (boardMayChange)
        sayBoard();
}

void SimClassStudent::sayBoard()
{
    // The teacher's board as this student has it, told when it changed: its
    // size and the SHA-1 of its action texts joined by ",".
    const auto fromTeacher = [this](qint64 uid) { return !mRoll.contains(uid); };
    const QStringList board = mStudent.board(fromTeacher);
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(board.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString line = QStringLiteral("board %1 actions %2").arg(board.size()).arg(digest);
    if (line != mLastBoard) {
        mLastBoard = line;
        say(line);
    }
    const QList<int> repeated = mStudent.repeatedLiveDrawings(fromTeacher);
    for (; mRepeatsTold < repeated.size(); ++mRepeatsTold)
        say(QStringLiteral("drawing %1 came again").arg(repeated.at(mRepeatsTold)));
}

void SimClassStudent::handle(const SimStudent::Envelope &envelope)
{
    // History chunks can be long: only their head and end.
    if (envelope.tqMsg.startsWith(QLatin1String("[-1,108,"))) {
        say(QStringLiteral("history chunk%1").arg(envelope.tqMsg.endsWith(QLatin1String(",[end]")) ? " end" : ""));
        return;
    }
    // In a talking class the chat he hears is counted, not written down.
    if (envelope.tqType == kPublicMessageEnvelope && (mBehaviour.chatEveryMs > 0 || mBehaviour.handEveryMs > 0)) {
        ++mChatsHeard;
        return;
    }
    say(QStringLiteral("received ") + envelope.tqMsg.left(200));
    const QString me = QString::number(mUid);
    const QStringList permission = controlOf(envelope, 156);
    if (mBehaviour.answerPermission && !permission.isEmpty() && (permission.at(2) == me || permission.at(2) == "-1")) {
        // Camera, photos and microphone allowed; a desktop client of a recent version.
        mStudent.sendEnvelope(QStringLiteral("[-1,157,1,1,1,0,2,300,310,50,0,0,0,0]"), kStatusEnvelope);
        say(QStringLiteral("answered permission"));
    }
    followSeat(envelope);
    followMediaSwitches(envelope);
    for (const QString &snapshot : SimStudent::records(envelope.tqMsg, 109))
        followSnapshot(snapshot);
    const QStringList pen = controlOf(envelope, 105);
    if (mBehaviour.drawWhenAllowed && !pen.isEmpty() && pen.at(2) == me)
        drawStrokes();
    // A few seconds to photograph the work, a little longer for later students.
    if (mBehaviour.handInHomework && !controlOf(envelope, 112).isEmpty())
        QTimer::singleShot(1500 + int(mUid % 5) * 500, this, &SimClassStudent::handInHomework);
}

void SimClassStudent::followMediaSwitches(const SimStudent::Envelope &envelope)
{
    // The teacher switches his microphone (101 off, 102 on) or camera (103
    // off, 104 on); his client does it through the media engine, which the
    // others hear.
    if (!mEngine)
        return;
    const QString me = QString::number(mUid);
    for (const int code : { 101, 102, 103, 104 }) {
        const QStringList control = controlOf(envelope, code);
        if (control.isEmpty() || control.at(2) != me)
            continue;
        const bool on = code == 102 || code == 104;
        if (code <= 102) {
            mEngine->enableLocalAudio(on);
            mEngine->muteLocalAudioStream(!on);
            say(on ? QStringLiteral("microphone on") : QStringLiteral("microphone off"));
        } else {
            mEngine->enableLocalVideo(on);
            mEngine->muteLocalVideoStream(!on);
            say(on ? QStringLiteral("camera on") : QStringLiteral("camera off"));
        }
    }
}

void SimClassStudent::handInHomework()
{
    StandInService *server = photoServer();
    if (!server) {
        say(QStringLiteral("no photo server"));
        return;
    }
    ++mPicturesSent;
    const QString path = QStringLiteral("/files/homework/%1-%2.jpg").arg(mUid).arg(mPicturesSent);
    server->setReply(path, StandInService::Reply::raw(homeworkPhoto(mUid, mPicturesSent), 200, "image/jpeg"));
    TQDrawActionDrawImage image;
    image.width = 900;
    image.height = 1200;
    image.ownerUserId = int(mUid);
    image.url = (server->baseUrl() + path).toStdString();
    std::string text;
    image.toString(text);
    mStudent.sendEnvelope(QString::fromStdString(text), kDrawingEnvelope);
    say(QStringLiteral("handed in homework ") + QString::fromStdString(image.url));
}

void SimClassStudent::followSnapshot(const QString &record)
{
    const std::unique_ptr<TQSessionStatus> status(TQSessionStatus::classStatusFromString(record.toStdString()));
    if (!status)
        return;
    const int kSingleChoice = 1, kMultipleChoice = 2, kSignIn = 3;
    const bool question = status->interactionType == kSingleChoice || status->interactionType == kMultipleChoice;
    if (mBehaviour.answerChoice && question && status->interactionID != mLastQuestionId) {
        mLastQuestionId = status->interactionID;
        const QString letters = choiceFor(status->interactionOptions);
        QStringList codes;
        for (QChar letter : letters)
            codes << QString::number(letter.unicode());
        // The students of a class answer one after another, not at once.
        QTimer::singleShot(500 + int(mUid % 5) * 400, this, [this, codes, letters] {
            mStudent.sendEnvelope(QStringLiteral("[-1,116,%1]").arg(codes.join(QLatin1Char('_'))), kControlEnvelope);
            say(QStringLiteral("chose %1").arg(letters));
        });
    }
    if (mBehaviour.signIn && status->interactionType == kSignIn && status->interactionID != mLastSignInId) {
        mLastSignInId = status->interactionID;
        const int signIn = mLastSignInId;
        // A touch on the button shown: a moment after it showed.
        QTimer::singleShot(300 + int(mUid % 5) * 100, this, [this, signIn] {
            mStudent.sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope);
            say(QStringLiteral("signed in to %1").arg(signIn));
        });
    }
    // A competitive answer: each student races, a random moment later.
    const int kContest = 4;
    if (mBehaviour.pressContest && status->interactionType == kContest && status->interactionID != mLastContestId) {
        mLastContestId = status->interactionID;
        const int contest = mLastContestId;
        const int after = mBehaviour.contestPressAfterMs >= 0 ? mBehaviour.contestPressAfterMs
                                                              : 300 + QRandomGenerator::global()->bounded(2500);
        QTimer::singleShot(after, Qt::PreciseTimer, this, [this, contest] {
            mStudent.sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope);
            say(QStringLiteral("pressed in contest %1").arg(contest));
        });
    }
    // The teacher asks this student for a photo of his work: one per request.
    if (mBehaviour.handInHomework && status->isTakingPicture && status->pictureUserID == mUid
        && status->pictureID != mLastPhotoId) {
        mLastPhotoId = status->pictureID;
        QTimer::singleShot(1500, this, &SimClassStudent::handInHomework);
    }
    // The students' copy of a count-down runs on its own between snapshots.
    const QString countDown = status->countDownState == 0
        ? QStringLiteral("none")
        : QStringLiteral("state %1, %2 of %3 s left, \"%4\"")
              .arg(status->countDownState)
              .arg(status->countDownCurrent)
              .arg(status->countDownTotal)
              .arg(QString::fromStdString(status->countDownTitle));
    if (countDown != mLastCountDown) {
        mLastCountDown = countDown;
        say(QStringLiteral("count-down ") + countDown);
    }
    QString seat = QStringLiteral("listen area");
    const QString me = QString::number(mUid);
    for (const std::string &id : status->blackRoomUserIDs)
        if (id == me.toStdString())
            seat = QStringLiteral("black room");
    for (const TQSessionStatus::TQUserStatus *entry : status->userStatuses)
        if (entry->userID == mUid)
            seat = entry->isHandPicked != 0 ? QStringLiteral("stage") : QStringLiteral("interactive area");
    sayWhere(seat);
}

void SimClassStudent::followSeat(const SimStudent::Envelope &envelope)
{
    const QString me = QString::number(mUid);
    const QStringList onStage = controlOf(envelope, 111);
    const QStringList offStage = controlOf(envelope, 121);
    if (!onStage.isEmpty() && onStage.at(2) == me) {
        sayWhere(QStringLiteral("stage"));
    } else if (!offStage.isEmpty() && offStage.at(2) == me) {
        // Where he goes from there the next snapshot says.
        say(QStringLiteral("left the stage"));
        mSeat = QStringLiteral("off stage");
    }
}

void SimClassStudent::sayWhere(const QString &seat)
{
    if (seat == mSeat)
        return;
    // The first snapshot only says where he sits; later ones that he moved.
    say((mSeat.isEmpty() ? QStringLiteral("place: ") : QStringLiteral("moved to the ")) + seat);
    mSeat = seat;
}

void SimClassStudent::drawStrokes()
{
    // Pen strokes: the drawing index (counted from 0 each time the pen is
    // given: the teacher draws a student's strokes in that order), material
    // 0, page 0, no offsets, a 3280 x 2080 canvas, width 3, pen type 1, no
    // eraser, the sender, not straight, the stroke id, red, no alpha, then
    // the points in quarter units.
    for (int i = 0; i < kStrokes; ++i) {
        const int stroke = int(mUid % 1000) * 100 + mStrokesDrawn + 1;
        const int y = 400 + 300 * i + int(mUid % 7) * 40;
        QString text = QStringLiteral("[%1,0,0,0,0,0,3280,2080,3,1,0,%2,0,%3,FF0000FF,0").arg(i).arg(mUid).arg(stroke);
        for (int x = 0; x <= 6; ++x)
            text += QStringLiteral(",(%1,%2,0)").arg(400 + x * 150).arg(y + (x % 2) * 60);
        text += QLatin1Char(']');
        mStudent.sendEnvelope(text, kDrawingEnvelope);
        ++mStrokesDrawn;
    }
    say(QStringLiteral("drew %1 strokes").arg(kStrokes));
}

void SimClassStudent::pushFrame()
{
    // A grey ramp from luma 32 (the SDK's own pattern starts at 16) with a
    // bar that moves down, tinted per student.
    std::vector<unsigned char> pixels(kPatternWidth * kPatternHeight * 3 / 2);
    const int bar = (mFrameTick++ * 4) % kPatternHeight;
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
            pixels[size_t(y * kPatternWidth + x)] = (std::abs(y - bar) < 8) ? 235 : 32 + x;
    const size_t luma = size_t(kPatternWidth * kPatternHeight);
    std::fill(pixels.begin() + long(luma), pixels.begin() + long(luma * 5 / 4), (unsigned char)(40 + mUid * 37 % 180));
    std::fill(pixels.begin() + long(luma * 5 / 4), pixels.end(), (unsigned char)(200 - mUid * 53 % 160));
    agora::media::ExternalVideoFrame frame;
    frame.format = agora::media::ExternalVideoFrame::VIDEO_PIXEL_I420;
    frame.buffer = pixels.data();
    frame.stride = kPatternWidth;
    frame.height = kPatternHeight;
    frame.timestamp = mFrameTick * 100;
    mMediaEngine->pushVideoFrame(&frame);
}

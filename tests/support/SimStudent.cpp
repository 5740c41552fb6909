/*
 * Plays a student in a lesson: logs in to the messaging service, joins the main and alt channels,
 * sends envelopes and records what comes back. SDK callbacks pass through SimStudentListeners to
 * addEvent and receive, which fill lists guarded by mMutex; readers get copies, and waitUntil
 * polls them. Outgoing text is built by envelopeText, stamped by nextTime and handed to send,
 * which needs a channel created by enter or enterAsLogin unless it goes to a peer. The media
 * engine has a separate life between joinMedia and leaveMedia, and the HTTP helpers use none of
 * this state.
 */
#include "SimStudent.h"
#include "StandInService.h"
#include "UnsharedCopy.h"

#include "agora/IAgoraRtcEngine.h"
#include "agora/IAgoraRtmService.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "platform/http/ApiPaths.h"
#include "rtsdk/MediaToken.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

// The id's text before the first "_rtm", read as a decimal number.
qint64 uidOf(const char *id)
{
    const QString text = QString::fromUtf8(id);
    const int cut = text.indexOf(QLatin1String("_rtm"));
    // Both "20001_rtm" and "20001" give 20001; text that is not a number gives 0.
    return (cut < 0 ? text : text.left(cut)).toLongLong();
}

// A JSON value read as an integer: a number as it is, a string of decimal
// digits, a bool as 1 or 0, anything else 0.
qint64 integerOf(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return value.toString().toLongLong();
}


// Returns the text as a quoted JSON string in UTF-8. Only quotes, backslashes and control
// characters are escaped; other characters keep their UTF-8 bytes.
QByteArray jsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Most texts need no escape: one copy then.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return c == '"' || c == '\\' || uchar(c) < 0x20; }))
        return '"' + utf8 + '"';
    QByteArray out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + "\"";
}

} // namespace

// The two SDK listeners of one student; they hand everything to it.
class SimStudentListeners : public agora::rtm::IRtmServiceEventHandler
{
public:
    // The channel names are worked out here from the student's course schedule id, so the student
    // must have that id before it creates its listeners.
    explicit SimStudentListeners(SimStudent &student)
        : mStudent(student), main(student, student.mainChannel()), alt(student, student.altChannel())
    {
    }

    void onLoginSuccess() override { mStudent.addEvent(QStringLiteral("login ok")); }
    void onLoginFailure(int code) override { mStudent.addEvent(QStringLiteral("login failed %1").arg(code)); }
    void onLogout(int) override { mStudent.addEvent(QStringLiteral("logout")); }
    void onConnectionStateChanged(int state, int reason) override
    {
        mStudent.addEvent(QStringLiteral("state %1 %2").arg(state).arg(reason));
        mStudent.noteConnectionState(state);
    }
    void onMessageReceivedFromPeer(const char *peerId, const agora::rtm::IMessage *message) override
    {
        // A peer message belongs to no channel, so its channel name stays empty.
        ChannelListener::deliver(mStudent, peerId, message, true, QString());
    }

    class ChannelListener : public agora::rtm::IChannelEventHandler
    {
    public:
        // One listener per channel, so that every report names its channel.
        ChannelListener(SimStudent &student, QString channel) : mStudent(student), mChannel(std::move(channel)) {}
        void onJoinSuccess() override { mStudent.addEvent(QStringLiteral("joined ") + mChannel); }
        void onJoinFailure(int code) override
        {
            mStudent.addEvent(QStringLiteral("join failed %1 %2").arg(mChannel).arg(code));
        }
        void onMessageReceived(const char *userId, const agora::rtm::IMessage *message) override
        {
            deliver(mStudent, userId, message, false, mChannel);
        }
        void onMemberJoined(agora::rtm::IChannelMember *member) override { report("member joined", member); }
        void onMemberLeft(agora::rtm::IChannelMember *member) override { report("member left", member); }

        // Common end of peer and channel messages. Text and raw bytes are copied into byte arrays
        // here, so what the student keeps does not depend on the SDK's message after the callback.
        // The raw length is passed explicitly because image bytes may contain zeros.
        static void deliver(SimStudent &student, const char *from, const agora::rtm::IMessage *message, bool peer,
                            const QString &channel)
        {
            QByteArray raw;
            if (message->getMessageType() == agora::rtm::MESSAGE_TYPE_RAW && message->getRawMessageData())
                raw = QByteArray(message->getRawMessageData(), message->getRawMessageLength());
            student.receive(from, QByteArray(message->getText()), raw, peer, channel);
        }

    private:
        void report(const char *what, agora::rtm::IChannelMember *member)
        {
            mStudent.addEvent(QStringLiteral("%1 %2 in %3")
                                  .arg(QLatin1String(what), QString::fromUtf8(member->getUserId()),
                                       QString::fromUtf8(member->getChannelId())));
        }
        SimStudent &mStudent;
        const QString mChannel;
    };

private:
    SimStudent &mStudent;

public:
    ChannelListener main;
    ChannelListener alt;
};

// Without a login id, uid 20001 logs in as "20001_rtm". The service can be null after this, which
// is why the methods that use it directly test it first.
SimStudent::SimStudent(qint64 uid, qint64 courseScheduleId, const QString &loginId)
    : mUid(uid)
    , mCourseScheduleId(courseScheduleId)
    , mLoginId(loginId.isEmpty() ? QStringLiteral("%1_rtm").arg(uid) : loginId)
    , mListeners(new SimStudentListeners(*this))
{
    mService = agora::rtm::createRtmService();
    if (mService)
        mService->initialize("sim-student", mListeners.get());
}

SimStudent::~SimStudent()
{
    // The engine and the channels go before the service. The listeners are a member, destroyed
    // only after this body, so they still exist for callbacks that arrive during the releases.
    leaveMedia();
    if (mMain)
        mMain->release();
    if (mAlt)
        mAlt->release();
    // Synchronous: no listener call runs or starts once it has returned.
    if (mService)
        mService->release(true);
}

QString SimStudent::loginId() const
{
    return mLoginId;
}

QString SimStudent::mainChannel() const
{
    return QStringLiteral("%1_rtm").arg(mCourseScheduleId);
}

QString SimStudent::altChannel() const
{
    return QStringLiteral("%1_alt").arg(mCourseScheduleId);
}

void SimStudent::setLoginToken(const QString &token)
{
    mLoginToken = token;
}

QString SimStudent::issuedLoginToken(const QString &loginId)
{
    // With the variable set, the token is made for this one login id, so each id needs its own.
    // Without it, a fixed text serves for all ids.
    const std::string secret = qgetenv("RTSDK_MEDIA_SECRET").toStdString();
    if (secret.empty())
        return QStringLiteral("sim-token");
    return QString::fromStdString(rtsdk::issueMessageToken(secret, loginId.toStdString()));
}

bool SimStudent::logIn(int timeoutMs)
{
    // A token given through setLoginToken takes precedence, which lets a test log in with one of
    // its choosing.
    const QString token = mLoginToken.isEmpty() ? issuedLoginToken(loginId()) : mLoginToken;
    if (!mService || mService->login(token.toUtf8().constData(), loginId().toUtf8().constData()) != 0)
        return false;
    // A refused login says so at once: no need to wait for the time-out.
    const auto answered = [this] {
        // The search covers all events kept so far, so an answer recorded earlier counts too;
        // forgetReceived clears them.
        const QStringList seen = events();
        return seen.contains(QStringLiteral("login ok")) || !seen.filter(QStringLiteral("login failed")).isEmpty();
    };
    // The wait also ends on a refusal, so the second check decides between success and failure.
    return waitUntil(answered, timeoutMs) && events().contains(QStringLiteral("login ok"));
}

// Logs in, then joins the main channel and after it the alt channel, waiting for each answer
// before the next step. The time-out applies to each of the three waits: with 2000 ms, a slow
// entry can take about 6 seconds.
bool SimStudent::enter(int timeoutMs)
{
    if (!logIn(timeoutMs))
        return false;
    // Makes a condition for waitUntil. The event is captured by value because the string passed in
    // is a temporary.
    auto has = [this](const QString &event) { return [this, event] { return events().contains(event); }; };
    // The channel objects are created once and kept through leave, so a later entry joins the same
    // ones.
    if (!mMain)
        mMain = mService->createChannel(mainChannel().toUtf8().constData(), &mListeners->main);
    if (!mAlt)
        mAlt = mService->createChannel(altChannel().toUtf8().constData(), &mListeners->alt);
    if (mMain->join() != 0 || !waitUntil(has(QStringLiteral("joined ") + mainChannel()), timeoutMs))
        return false;
    return mAlt->join() == 0 && waitUntil(has(QStringLiteral("joined ") + altChannel()), timeoutMs);
}

// Only ends the membership and the session; the channel objects are released in the destructor.
void SimStudent::leave()
{
    if (mMain)
        mMain->leave();
    if (mAlt)
        mAlt->leave();
    if (mService)
        mService->logout();
}

// Two separate envelopes of type 3, in this order. Each takes its own time from nextTime, so the
// second is stamped later than the first.
void SimStudent::announce()
{
    sendEnvelope(QStringLiteral("[0,127,0]"), 3);
    sendEnvelope(QStringLiteral("[-1,107,0,0]"), 3);
}

void SimStudent::noteConnectionState(int state)
{
    constexpr int kConnected = 3;
    constexpr int kReconnecting = 4;
    bool back = false;
    {
        // The lock covers only the flag. announce and addEvent lock the same mutex, which is not
        // recursive, so calling them inside this block would deadlock.
        std::lock_guard<std::mutex> lock(mMutex);
        if (state == kReconnecting)
            mReconnecting = true;
        // The first connection, state 3 with no 4 before it, announces nothing; 4 followed by 3
        // announces once and clears the flag. States in between leave the flag set, since the
        // exchange runs only when connected.
        back = state == kConnected && std::exchange(mReconnecting, false);
    }
    // Back in the channels it was in: whatever it missed meanwhile comes
    // with the history, as for a student who joins late.
    if (back) {
        announce();
        addEvent(QStringLiteral("announced again"));
    }
}

namespace {

// Each drawing action of a drawing envelope's text as (drawing index, text);
// for a history chunk, the actions it carries.
QList<QPair<int, QString>> drawingsOf(const QString &tqMsg, bool *chunk)
{
    // Matches brackets with no other bracket inside, so "[1,5][2,6]" gives two records.
    static const QRegularExpression record(QStringLiteral("\\[[^\\[\\]]*\\]"));
    QStringList texts;
    for (auto it = record.globalMatch(tqMsg); it.hasNext();)
        texts << it.next().captured(0);
    // A chunk: its header, the students it is for, the actions, maybe [end].
    *chunk = !texts.isEmpty() && texts.first().section(QLatin1Char(','), 1, 1) == QLatin1String("108");
    if (*chunk)
        texts = texts.mid(2);
    QList<QPair<int, QString>> drawings;
    for (const QString &text : texts) {
        bool ok = false;
        // "[5,12,3]" gives 5. "[end]" is no number and "[-1,107,0,0]" is negative, so both are
        // skipped.
        const int index = text.mid(1).section(QLatin1Char(','), 0, 0).toInt(&ok);
        if (ok && index >= 0)
            drawings << qMakePair(index, text);
    }
    return drawings;
}

} // namespace

// The drawings a late viewer would end up with: envelopes are replayed in order of arrival, live
// ones and history chunks alike, and a later action with the same index replaces the earlier one.
// The result is in index order, not in order of arrival.
QStringList SimStudent::board(const std::function<bool(qint64)> &drawer) const
{
    QMap<int, QString> board;
    for (const Envelope &e : envelopes()) {
        if (e.tqType != 0 || !drawer(e.fromUid))
            continue;
        bool chunk = false;
        for (const auto &drawing : drawingsOf(e.tqMsg, &chunk))
            board.insert(drawing.first, drawing.second);
    }
    return board.values();
}

// Lists an index again for each live arrival after its first, so 4, 5, 4, 4 gives 4, 4. One set
// serves all accepted senders, so the same index from two of them also counts as a repeat.
QList<int> SimStudent::repeatedLiveDrawings(const std::function<bool(qint64)> &drawer) const
{
    QSet<int> seen;
    QList<int> repeated;
    for (const Envelope &e : envelopes()) {
        if (e.tqType != 0 || !drawer(e.fromUid))
            continue;
        bool chunk = false;
        const auto drawings = drawingsOf(e.tqMsg, &chunk);
        // A history chunk repeats earlier drawings by design, so it is neither reported nor
        // remembered as seen.
        if (chunk)
            continue;
        for (const auto &drawing : drawings) {
            if (seen.contains(drawing.first))
                repeated << drawing.first;
            seen.insert(drawing.first);
        }
    }
    return repeated;
}

// Picks the records whose second field is the code and returns them without brackets: code 127 in
// "[0,127,0][-1,107,0,0]" gives "0,127,0". The fields are compared as text, so "0127" would not
// match.
QStringList SimStudent::records(const QString &tqMsg, int code)
{
    static const QRegularExpression record(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    const QString wanted = QString::number(code);
    QStringList out;
    for (auto it = record.globalMatch(tqMsg); it.hasNext();) {
        const QString fields = it.next().captured(1);
        if (fields.section(QLatin1Char(','), 1, 1) == wanted)
            out << fields;
    }
    return out;
}

QStringList SimStudent::receivedRecords(int code) const
{
    QStringList out;
    // Looks through envelopes of every type and sender, oldest first.
    for (const Envelope &e : envelopes())
        out << records(e.tqMsg, code);
    return out;
}

// The numbers are written as JSON strings, as in "tqType":"3"; integerOf reads both this form and
// plain numbers on the way in. Only tqMsg can contain characters that need escaping.
QByteArray SimStudent::envelopeText(const QString &tqMsg, int tqType, qint64 tqRec, qint64 tqTm)
{
    return "{\"tqMsg\":" + jsonString(tqMsg) + ",\"tqRec\":\"" + QByteArray::number(tqRec) + "\",\"tqTm\":\""
           + QByteArray::number(tqTm) + "\",\"tqType\":\"" + QByteArray::number(tqType) + "\"}";
}

qint64 SimStudent::nextTime()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() + mClockOffsetMs;
    // Times rise strictly even when sends share a millisecond: after 1000, a second send at 1000
    // gets 1001. The first send after setClockOffsetMs is exempt, so a clock set back really shows
    // an earlier time; from there they rise again.
    const qint64 tm = mSentTimes.isEmpty() || mClockSet ? now : qMax(now, mSentTimes.last() + 1);
    mClockSet = false;
    mSentTimes << tm;
    return tm;
}

// Takes effect from the next send and leaves the times already recorded alone.
void SimStudent::setClockOffsetMs(qint64 offsetMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mClockOffsetMs = offsetMs;
    mClockSet = true;
}

int SimStudent::sendEnvelope(const QString &tqMsg, int tqType, bool mainChannel)
{
    // A channel envelope carries -1 as tqRec, where one for a peer carries that peer's uid.
    return send(envelopeText(tqMsg, tqType, -1, nextTime()), QString(), mainChannel);
}

int SimStudent::sendEnvelopeToPeer(qint64 uid, const QString &tqMsg, int tqType)
{
    // The peer's login id is built from the uid, so this reaches a student logged in under the
    // default form of id.
    return send(envelopeText(tqMsg, tqType, uid, nextTime()), QStringLiteral("%1_rtm").arg(uid), true);
}

// Borrows another login id for a few peer messages. The student's own session is ended first and
// not resumed, so it is logged out afterwards. Sending stops at the first error, and that code is
// returned; otherwise the result is that of the final logout.
int SimStudent::sendAsLogin(const QString &loginId, qint64 toUid, const QStringList &tqMsgs, int tqType)
{
    if (!mService)
        return -1;
    // The stand-in opens the session within the call: the sends may follow.
    mService->logout();
    int rc = mService->login(issuedLoginToken(loginId).toUtf8().constData(), loginId.toUtf8().constData());
    for (int i = 0; rc == 0 && i < tqMsgs.size(); ++i)
        rc = sendEnvelopeToPeer(toUid, tqMsgs.at(i), tqType);
    const int out = mService->logout();
    return rc != 0 ? rc : out;
}

// Like sendAsLogin, but sends to the main channel and stays logged in there under the given id.
// The alt channel is not joined. Returns the first error code, or 0 when every step succeeded.
int SimStudent::enterAsLogin(const QString &loginId, const QStringList &tqMsgs, int tqType)
{
    if (!mService)
        return -1;
    // The main channel is left under the old id before that session ends; the same channel object
    // is then joined under the new one.
    if (mMain)
        mMain->leave();
    mService->logout();
    // The stand-in opens the session and joins within the calls.
    int rc = mService->login(issuedLoginToken(loginId).toUtf8().constData(), loginId.toUtf8().constData());
    if (rc == 0 && !mMain)
        mMain = mService->createChannel(mainChannel().toUtf8().constData(), &mListeners->main);
    if (rc == 0)
        rc = mMain ? mMain->join() : -1;
    for (int i = 0; rc == 0 && i < tqMsgs.size(); ++i)
        rc = sendEnvelope(tqMsgs.at(i), tqType, true);
    return rc;
}

int SimStudent::sendText(const QByteArray &text, bool mainChannel, const QByteArray &raw)
{
    return send(text, QString(), mainChannel, raw);
}

// Builds the JSON record of one image slice. The body is inserted without escaping, so it must be
// text that needs none, such as base64; url and tag are escaped.
QByteArray SimStudent::partitionText(const QString &url, const QByteArray &body, const QString &tag, int index,
                                     int total, int useageType)
{
    return "{\"serverURL\":" + jsonString(url) + ",\"partitionBody\":\"" + body + "\",\"partitionMD\":"
           + jsonString(tag) + ",\"partitionIndex\":\"" + QByteArray::number(index) + "\",\"partitionTotal\":\""
           + QByteArray::number(total) + "\",\"partitionFormat\":\"1\",\"receiptID\":\"-1\",\"useageType\":\""
           + QByteArray::number(useageType) + "\"}";
}

int SimStudent::sendImage(const QString &url, const QByteArray &bytes, int useageType, bool raw, int sliceBytes)
{
    // Rounds up: 2500 bytes in slices of 1000 give 3, the last holding bytes 2000 to 2499. An
    // empty image gives 0 slices, so nothing is sent and 0 is returned. sliceBytes must be above
    // zero.
    const int total = (bytes.size() + sliceBytes - 1) / sliceBytes;
    const QByteArray last = bytes.mid((total - 1) * sliceBytes);
    // The tag is the last four hex digits of the MD5 of the final slice alone, and every slice
    // carries it; collectPartition checks it the same way.
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(last, QCryptographicHash::Md5).toHex()).right(4);
    int refused = 0;
    for (int index = 0; index < total; ++index) {
        const QByteArray slice = bytes.mid(index * sliceBytes, sliceBytes);
        // In raw mode the record's body stays empty and the bytes travel beside the text as the
        // message's raw data.
        const QByteArray record =
            partitionText(url, raw ? QByteArray() : slice.toBase64(), tag, index, total, useageType);
        const QByteArray text = envelopeText(QString::fromUtf8(record), 6, -1, nextTime());
        // A refused slice does not stop the rest; the caller gets the number refused.
        if (send(text, QString(), true, raw ? slice : QByteArray()) != 0)
            ++refused;
    }
    return refused;
}

// Last step of all messaging sends. A peer id decides the route and makes mainChannel irrelevant;
// without one, a channel not yet created gives -1. The message is released once the call has
// returned, whatever the result.
int SimStudent::send(const QByteArray &text, const QString &peerId, bool mainChannel, const QByteArray &raw)
{
    if (!mService)
        return -1;
    agora::rtm::IMessage *message =
        raw.isEmpty() ? mService->createMessage() : mService->createRawMessage(raw.constData(), raw.size());
    message->setText(text.constData());
    int rc;
    if (!peerId.isEmpty())
        rc = mService->sendMessageToPeer(peerId.toUtf8().constData(), message, agora::rtm::SendMessageOptions());
    else {
        agora::rtm::IChannel *channel = mainChannel ? mMain : mAlt;
        rc = channel ? channel->sendMessage(message) : -1;
    }
    message->release();
    return rc;
}

void SimStudent::addEvent(const QString &event)
{
    // Events and envelopes are also added to one timeline under the same mutex, which keeps their
    // relative order.
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents << event;
    mTimeline << event;
}

// Entry point for every incoming message. Text that is not a JSON object goes to the refused list
// and no further; the rest is stored as an envelope, with missing fields left empty or 0.
void SimStudent::receive(const char *senderId, const QByteArray &text, const QByteArray &raw, bool peer,
                         const QString &channel)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::lock_guard<std::mutex> lock(mMutex);
        mRefused << QString::fromUtf8(text);
        return;
    }
    const QJsonObject object = document.object();
    Envelope envelope;
    envelope.tqMsg = object.value(QLatin1String("tqMsg")).toString();
    envelope.tqType = int(integerOf(object.value(QLatin1String("tqType"))));
    envelope.tqRec = integerOf(object.value(QLatin1String("tqRec")));
    envelope.tqTm = integerOf(object.value(QLatin1String("tqTm")));
    envelope.fromUid = uidOf(senderId);
    envelope.peer = peer;
    envelope.channel = channel;
    envelope.raw = raw;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnvelopes << envelope;
        mTimeline << QStringLiteral("envelope ") + envelope.tqMsg;
    }
    // Called after the lock above has ended, because collectPartition takes the same mutex. The
    // envelope is already listed by then, so it can be visible shortly before its image.
    if (envelope.tqType == 6)
        collectPartition(envelope);
}

// Gathers the slices of an image until all have come, in whatever order, and then stores the
// image. Raw bytes are preferred; the base64 body is decoded only when there are none.
void SimStudent::collectPartition(const Envelope &envelope)
{
    const QJsonObject partition = QJsonDocument::fromJson(envelope.tqMsg.toUtf8()).object();
    const QString url = partition.value(QLatin1String("serverURL")).toString();
    const int index = int(integerOf(partition.value(QLatin1String("partitionIndex"))));
    const int total = int(integerOf(partition.value(QLatin1String("partitionTotal"))));
    const QByteArray bytes = !envelope.raw.isEmpty()
        ? envelope.raw
        : QByteArray::fromBase64(partition.value(QLatin1String("partitionBody")).toString().toLatin1());

    std::lock_guard<std::mutex> lock(mMutex);
    // A slice with an impossible index or without bytes is refused here, before it can create an
    // entry in mSlices.
    if (total < 1 || index < 0 || index >= total || bytes.isEmpty()) {
        mRefused << envelope.tqMsg;
        return;
    }
    // The total is part of the key, so slices of one url cut into a different number of pieces are
    // not mixed.
    const QPair<QString, int> key(url, total);
    QMap<int, QByteArray> &slices = mSlices[key];
    // A slice that comes twice replaces its first copy and does not raise the count. With a total
    // of 3, arrivals 2, 0, 0 are still incomplete; 1 then completes the image.
    slices.insert(index, bytes);
    mTags[key] = partition.value(QLatin1String("partitionMD")).toString();
    if (slices.size() < total)
        return;

    Image image;
    image.url = url;
    // The map is ordered by index, so the bytes join correctly however they arrived.
    for (const QByteArray &slice : slices)
        image.bytes += slice;
    image.tag = mTags.take(key);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(slices.last(), QCryptographicHash::Md5).toHex());
    // The length is checked as well because every text ends with an empty tag.
    image.tagMatches = image.tag.size() == 4 && md5.endsWith(image.tag, Qt::CaseInsensitive);
    image.useageType = int(integerOf(partition.value(QLatin1String("useageType"))));
    image.fromUid = envelope.fromUid;
    // slices refers to this entry, so it goes only after its last use. If the image is sent again,
    // collection starts afresh.
    mSlices.remove(key);
    mImages << image;
}

QList<qint64> SimStudent::sentTimes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mSentTimes);
}

QList<SimStudent::Envelope> SimStudent::envelopes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mEnvelopes);
}

QList<SimStudent::Envelope> SimStudent::envelopesFrom(int first) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // With 5 envelopes, 3 gives the last two, and 5 or more gives none. A test can pass an earlier
    // count to see only what came since.
    return first <= 0 ? unsharedCopy(mEnvelopes) : unsharedCopy(mEnvelopes.mid(first));
}

QList<SimStudent::Image> SimStudent::images() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mImages);
}

QStringList SimStudent::refused() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mRefused);
}

QStringList SimStudent::events() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mEvents);
}

QStringList SimStudent::timeline() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return unsharedCopy(mTimeline);
}

// Clears everything received, including half-collected images. The sent times stay, so nextTime
// keeps rising across the call.
void SimStudent::forgetReceived()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mEnvelopes.clear();
    mImages.clear();
    mRefused.clear();
    mEvents.clear();
    mTimeline.clear();
    mSlices.clear();
    mTags.clear();
}

// The count covers all envelopes since the last forgetReceived, not only those arriving during the
// wait.
bool SimStudent::waitForEnvelopes(int count, int timeoutMs) const
{
    return waitUntil([&] { return envelopes().size() >= count; }, timeoutMs);
}

bool SimStudent::waitForImages(int count, int timeoutMs) const
{
    return waitUntil([&] { return images().size() >= count; }, timeoutMs);
}

// The condition is tested before the clock, so one already met succeeds even with a time-out of 0.
// qWait keeps the event loop running between tests, so Qt objects on this thread go on working.
// The condition runs without mMutex held and may therefore call the reading methods.
bool SimStudent::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Posts a form and blocks in a local event loop until the reply is finished. A network error, a
// body that is not JSON or a missing "returnResult" all give an empty object, so callers test the
// fields they need.
QJsonObject SimStudent::postForm(const QString &url, const QUrlQuery &form, int timeoutMs)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // When the transfer stalls this long, Qt aborts it and the reply still emits finished, which
    // ends the loop below.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return body.value(QLatin1String("returnResult")).toObject();
}

// Returns the user token, or an empty string when the sign-in failed or the answer names another
// user.
QString SimStudent::signIn(const QString &serviceBaseUrl, qint64 uid, const QString &password)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("mobilePhone"), StandInService::studentPhone(uid));
    form.addQueryItem(QStringLiteral("loginMode"), QStringLiteral("3"));
    form.addQueryItem(QStringLiteral("fromStudentPoint"), QStringLiteral("1"));
    form.addQueryItem(QStringLiteral("passwordStr"), password);
    const QJsonObject result = postForm(serviceBaseUrl + ApiPaths::kLoginCheck, form);
    // Only a sign-in that says it is his.
    if (result.value(QLatin1String("accountDetails")).toObject().value(QLatin1String("user_id")).toString()
        != QString::number(uid))
        return QString();
    return result.value(QLatin1String("tokenStatus")).toObject().value(QLatin1String("token")).toString();
}

QString SimStudent::fetchMediaToken(const QString &serviceBaseUrl, qint64 uid, qint64 courseScheduleId)
{
    return fetchCourseTokens(serviceBaseUrl, uid, courseScheduleId).media;
}

// Takes two requests: a sign-in with the password derived for this uid, then the course detail
// fetched with the resulting token. If the sign-in fails, the second is not made and both tokens
// are empty.
SimStudent::CourseTokens SimStudent::fetchCourseTokens(const QString &serviceBaseUrl, qint64 uid,
                                                       qint64 courseScheduleId)
{
    const QString userToken = signIn(serviceBaseUrl, uid,
                                     StandInService::studentPassword(
                                         qEnvironmentVariable(StandInService::kStudentSecretVariable), uid));
    if (userToken.isEmpty())
        return {};
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("userID"), QString::number(uid));
    form.addQueryItem(QStringLiteral("userToken"), userToken);
    form.addQueryItem(QStringLiteral("courseScheduleID"), QString::number(courseScheduleId));
    const QJsonObject detail = postForm(serviceBaseUrl + ApiPaths::kGetCourseScheduleDetailForStudent, form);
    return { detail.value(QLatin1String("dynamic_key")).toString(), detail.value(QLatin1String("rtm_token")).toString() };
}

// Skips the sign-in and sends the given user token as it is, so the answer depends on that token.
QString SimStudent::fetchMediaToken(const QString &serviceBaseUrl, qint64 uid, qint64 courseScheduleId,
                                    const QString &userToken)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("userID"), QString::number(uid));
    form.addQueryItem(QStringLiteral("userToken"), userToken);
    form.addQueryItem(QStringLiteral("courseScheduleID"), QString::number(courseScheduleId));
    return postForm(serviceBaseUrl + ApiPaths::kGetCourseScheduleDetailForStudent, form)
        .value(QLatin1String("dynamic_key"))
        .toString();
}

// Opens the media channel named after the course schedule id. The handler must outlive the engine,
// so both are kept as members. Encryption and the data stream are set up before joining, and the
// result is that of joinChannel, or -1 without an engine.
int SimStudent::joinMedia(qint64 courseId, qint64 mediaUid, const QString &token)
{
    // Ends an earlier engine first, since its pointer and its listener are about to be replaced.
    leaveMedia();
    mMediaListener = std::make_unique<agora::rtc::IRtcEngineEventHandler>();
    mEngine = createAgoraRtcEngine();
    if (!mEngine)
        return -1;
    agora::rtc::RtcEngineContext context;
    context.eventHandler = mMediaListener.get();
    context.appId = "sim-student";
    mEngine->initialize(context);
    // The secret comes from the client's own function for this course and schedule, so both sides
    // derive the same one.
    mEngine->setEncryptionSecret(
        TQRTCCommonAgoraImpl::encryptionSecret(long(courseId), long(mCourseScheduleId)).c_str());
    mEngine->setEncryptionMode(TQRTCCommonAgoraImpl::kEncryptionMode);
    mEngine->createDataStream(&mStreamId, false, false);
    const QByteArray key = token.toUtf8();
    return mEngine->joinChannel(key.constData(), QByteArray::number(mCourseScheduleId).constData(), "",
                                agora::rtc::uid_t(mediaUid));
}

int SimStudent::sendStreamEnvelope(const QString &tqMsg, int tqType)
{
    return sendStreamText(envelopeText(tqMsg, tqType, -1, nextTime()));
}

// Sends the bytes unchanged on the stream made by joinMedia, so a test can also send text that is
// no envelope. Without an engine the result is -7.
int SimStudent::sendStreamText(const QByteArray &text)
{
    if (!mEngine)
        return -7;
    return mEngine->sendStreamMessage(mStreamId, text.constData(), static_cast<unsigned long>(text.size()));
}

// Does nothing when no engine exists, so joinMedia and the destructor can call it freely. The
// listener is freed last because the engine holds a plain pointer to it until its release.
void SimStudent::leaveMedia()
{
    if (!mEngine)
        return;
    mEngine->leaveChannel();
    // Synchronous: no listener call runs once it has returned.
    mEngine->release(true);
    mEngine = nullptr;
    mMediaListener.reset();
}

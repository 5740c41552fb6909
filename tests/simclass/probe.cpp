// Sits in the teacher's seat of the run script's class in place of the
// client, to count what she would see and hear: signs in to the service the
// client's settings name as the fixture's teacher, takes her media and
// message tokens from the course detail, logs in to the message channel
// with hers, joins the class's media channel (through the relay the SDK's
// own configuration names) and waits until --students simulated students
// have greeted her in the main message channel and send video and sound. Prints what it
// counted; exits 0 when the whole class came, 1 when it did not within
// --timeout seconds, 2 when the service or a channel refused her.
#include "SimStudent.h"

#include "agora/IAgoraRtcEngine.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "platform/http/ApiPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrlQuery>

#include <mutex>
#include <set>

namespace {

// The simulated class's user ids: first .. first + count - 1.
struct Roll
{
    qint64 first = 0;
    int count = 0;
    bool contains(qint64 uid) const { return uid >= first && uid < first + count; }
};

// Who the teacher sees (video) and hears (sound) in the media channel.
class Seat : public agora::rtc::IRtcEngineEventHandler
{
public:
    void onJoinChannelSuccess(const char *, agora::rtc::uid_t, int) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mJoined = true;
    }
    void onRemoteAudioStateChanged(agora::rtc::uid_t uid, int state, int, int) override
    {
        note(mHeard, uid, state);
    }
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int, int) override
    {
        note(mSeen, uid, state);
    }
    bool joined() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mJoined;
    }
    int seen(const Roll &roll) const { return count(mSeen, roll); }
    int heard(const Roll &roll) const { return count(mHeard, roll); }

private:
    void note(std::set<agora::rtc::uid_t> &members, agora::rtc::uid_t uid, int state)
    {
        const int kDecoding = 2;
        std::lock_guard<std::mutex> lock(mMutex);
        if (state == kDecoding)
            members.insert(uid);
        else
            members.erase(uid);
    }
    int count(const std::set<agora::rtc::uid_t> &members, const Roll &roll) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (agora::rtc::uid_t uid : members)
            n += roll.contains(qint64(uid)) ? 1 : 0;
        return n;
    }
    mutable std::mutex mMutex;
    bool mJoined = false;
    std::set<agora::rtc::uid_t> mSeen;
    std::set<agora::rtc::uid_t> mHeard;
};

// The service the client's settings point at, as scripts/run writes them.
QString serviceOfClient()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/VeltroTeacher/config/v.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("api_host")).toString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The teacher's seat of the run script's class"));
    parser.addHelpOption();
    const QCommandLineOption students(QStringLiteral("students"), QStringLiteral("How many students come (default 3)."),
                                      QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption firstUid(QStringLiteral("first-uid"),
                                      QStringLiteral("User id of the first student (default 20001)."),
                                      QStringLiteral("uid"), QStringLiteral("20001"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait (default 120)."),
                                     QStringLiteral("s"), QStringLiteral("120"));
    parser.addOptions({ students, firstUid, timeout });
    parser.process(app);
    QTextStream out(stdout);
    const Roll roll{ parser.value(firstUid).toLongLong(), parser.value(students).toInt() };
    const qint64 kCourse = 3001, kSchedule = 30001;

    const QString service = serviceOfClient();
    QUrlQuery signIn;
    signIn.addQueryItem(QStringLiteral("mobilePhone"), QStringLiteral("13800000001"));
    signIn.addQueryItem(QStringLiteral("loginMode"), QStringLiteral("3"));
    signIn.addQueryItem(QStringLiteral("passwordStr"), QStringLiteral("teacher"));
    const QJsonObject account = SimStudent::postForm(service + ApiPaths::kLoginCheck, signIn, 30000);
    const QString userToken = account.value(QLatin1String("tokenStatus")).toObject().value(QLatin1String("token")).toString();
    const qint64 teacher =
        account.value(QLatin1String("accountDetails")).toObject().value(QLatin1String("user_id")).toString().toLongLong();
    QUrlQuery ask;
    ask.addQueryItem(QStringLiteral("userID"), QString::number(teacher));
    ask.addQueryItem(QStringLiteral("userToken"), userToken);
    ask.addQueryItem(QStringLiteral("courseScheduleID"), QString::number(kSchedule));
    const QJsonObject detail = SimStudent::postForm(service + ApiPaths::kGetCourseScheduleDetailForLecturer, ask, 30000);
    const QString mediaToken = detail.value(QLatin1String("dynamic_key")).toString();
    const QString messageToken = detail.value(QLatin1String("rtm_token")).toString();
    if (teacher <= 0 || mediaToken.isEmpty() || messageToken.isEmpty()) {
        out << "the service at \"" << service << "\" gave the teacher no sign-in or no tokens" << Qt::endl;
        return 2;
    }

    SimStudent messages(teacher, kSchedule);
    messages.setLoginToken(messageToken);
    if (!messages.enter(30000)) {
        out << "the message channel refused the teacher: " << messages.events().join(QStringLiteral("; ")) << Qt::endl;
        return 2;
    }

    Seat seat;
    agora::rtc::IRtcEngine *engine = createAgoraRtcEngine();
    agora::rtc::RtcEngineContext context;
    context.eventHandler = &seat;
    context.appId = "class-probe";
    engine->initialize(context);
    engine->setEncryptionSecret(TQRTCCommonAgoraImpl::encryptionSecret(long(kCourse), long(kSchedule)).c_str());
    engine->setEncryptionMode(TQRTCCommonAgoraImpl::kEncryptionMode);
    const QByteArray key = mediaToken.toUtf8();
    const int rc =
        engine->joinChannel(key.constData(), QByteArray::number(kSchedule).constData(), "", agora::rtc::uid_t(teacher));
    if (rc != 0) {
        out << "the media channel refused the teacher: " << rc << Qt::endl;
        engine->release(true);
        return 2;
    }

    const auto present = [&] {
        int n = 0;
        // Each student greets whoever comes into the class.
        std::set<qint64> greeted;
        for (const SimStudent::Envelope &envelope : messages.envelopes())
            if (roll.contains(envelope.fromUid) && !envelope.peer)
                greeted.insert(envelope.fromUid);
        return int(greeted.size());
    };
    const auto whole = [&] {
        return seat.joined() && present() == roll.count && seat.seen(roll) == roll.count
               && seat.heard(roll) == roll.count;
    };
    const bool came = SimStudent::waitUntil(whole, parser.value(timeout).toInt() * 1000);
    out << "class " << (came ? "whole" : "not whole") << ": " << present() << " present, " << seat.seen(roll)
        << " seen, " << seat.heard(roll) << " heard of " << roll.count << Qt::endl;
    engine->release(true);
    messages.leave();
    return came ? 0 : 1;
}

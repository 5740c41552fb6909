// The Agora and Tessel media engines over the stand-in SDK: the calls loadRTC
// and leaveRTC make (read back from the stand-in's call log), the SDK's
// events as the class's handlers receive them, and data-stream messages
// really carried to and from a student's engine in the same channel, which
// hears nothing when its encryption differs.

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQRTCEventDelegate.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "modules/live/communications/agora/TQRTCCommonTessel.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "modules/login/LoginManager.h"

#include "RecordingHandlers.h"
#include "RtcTestPeer.h"
#include "TestLoadConfig.h"
#include "rtsdk/StandInControl.h"
#include "utils/storage/FileUtils.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using rtsdk::RtcEvent;
using rtsdk::RtcEventKind;
using rtsdk::StandInControl;

Q_DECLARE_METATYPE(RtcEventKind)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The same number is stored as user_id in initTestCase and written out in the expected texts
// below, so all of them have to change together.
const unsigned kOwnUid = 12345;
const long kCourse = 55;
// Its decimal text, "678", is also the channel name, which the student has to use to meet the
// teacher. Course and schedule together give the encryption secret.
const long kSchedule = 678;

// Any name other than "agora" gives the Tessel engine, so a misspelt name in a row would test
// Tessel without complaint.
std::unique_ptr<TQRTCCommon> makeEngine(const QString &sdk)
{
    if (sdk == QLatin1String("agora"))
        return std::make_unique<TQRTCCommonAgoraImpl>();
    return std::make_unique<TQRTCCommonTessel>();
}

TQRTCLoadConfig loadConfig(TQRTCEventDelegate *delegate)
{
    return testLoadConfig(delegate, kCourse, kSchedule);
}

// The media calls in order as "object: call", engine numbers and the moving
// parts of file paths taken out.
QStringList mediaCalls()
{
    QStringList out;
    const QString logDir = FileUtils::getLogDir();
    const QString tmpDir = FileUtils::getTmpDir();
    for (const auto &record : StandInControl::calls()) {
        const QString object = QString::fromStdString(record.object);
        // Keeps the engine and its sub-objects such as "agora.rtc.media", and the two library
        // objects that log creation and Tessel's release. Other records are skipped, since the
        // list is compared position by position.
        if (!object.contains(QLatin1String(".rtc")) && object != QLatin1String("agora")
            && object != QLatin1String("tessel"))
            continue;
        QString line = object + QStringLiteral(": ") + QString::fromStdString(record.call);
        // Only number 1 is removed. A call on an engine numbered 2 keeps its "#2" and so fails the
        // comparison instead of passing as the first engine's.
        line.replace(QStringLiteral("#1"), QString());
        line.replace(logDir, QStringLiteral("<log>"));
        line.replace(tmpDir, QStringLiteral("<tmp>"));
        // A name such as agora_rtc-2024_01_02_03_04_05.log becomes agora_rtc-<time>.log.
        line.replace(QRegularExpression(QStringLiteral("\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d")), QStringLiteral("<time>"));
        out << line;
    }
    return out;
}

// Keeps every volume record it is given, so that two handlers' records can
// be told apart.
class VolumeKeeper : public RecordingRTCHandler
{
public:
    // The receiver owns the records it is given, so they are deleted here. Pointers returned by
    // kept() are valid only as long as the keeper.
    ~VolumeKeeper() override { qDeleteAll(records); }
    void onUserAudioVolumeIndication(TQAudioVolumeInfo *info) override
    {
        // The record arrives on the SDK's thread while the test thread polls kept(), so both take
        // the lock. The base class is not called, which leaves volume records out of reports().
        std::lock_guard<std::mutex> lock(m);
        records.append(info);
    }
    QList<TQAudioVolumeInfo *> kept()
    {
        std::lock_guard<std::mutex> lock(m);
        // Returns a copy of the list made under the lock, so the caller can index it while more
        // records arrive; the records themselves are shared.
        return records;
    }

private:
    std::mutex m;
    QList<TQAudioVolumeInfo *> records;
};

// The reports that are not the stand-in's own periodic ones.
QStringList eventReports(const RecordingRTCHandler &handler)
{
    QStringList out;
    // The quality report is dropped only for the exact values 1,1 on the own uid. A row that
    // injected just those values would find its report filtered away, which is why the own-uid row
    // uses 2,3.
    for (const QString &r : handler.reports())
        if (!r.startsWith(QLatin1String("onUserAudioVolumeIndication")) && r != QLatin1String("onNetworkQuality(12345,1,1)"))
            out << r;
    return out;
}

} // namespace

class TestMediaEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void loadAndLeave_data();
    void loadAndLeave();
    void injectedEvents_data();
    void injectedEvents();
    void volumeRecordPerHandler();
    void streamWithStudent_data();
    void streamWithStudent();
    void operationsReachTheSdk_data();
    void operationsReachTheSdk();
    void longAppIdIsCut();

private:
    void setVideo(bool enabled);
    // Owned here, while TQDataModelBean::m_pOngoingCourse holds only the plain pointer. It has to
    // live as long as an engine may read the course.
    std::unique_ptr<CourseDetailBean> m_course;
};

void TestMediaEngines::initTestCase()
{
    // The user id is stored as text, yet the engine is expected to join with the number 12345.
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "12345"}}}});
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
}

// Qt Test calls this after every data row, even a failed one, so a row without video cannot affect
// the next and each row starts with an empty call log.
void TestMediaEngines::cleanup()
{
    setVideo(true);
    StandInControl::reset();
}

void TestMediaEngines::setVideo(bool enabled)
{
    // The fast mode of a priced course has no media-engine video.
    m_course->price_type = enabled ? 0 : 1;
    m_course->rtm = enabled ? 0 : 2;
    // Confirms that the two fields really give the wanted mode. On failure QCOMPARE leaves only
    // this helper, so the calling test is marked failed but runs on.
    QCOMPARE(m_course->isRtcVideoEnabled(), enabled);
}

void TestMediaEngines::loadAndLeave_data()
{
    QTest::addColumn<QString>("sdk");
    QTest::addColumn<bool>("video");
    QTest::newRow("agora") << "agora" << true;
    QTest::newRow("agora, no video") << "agora" << false;
    QTest::newRow("tessel") << "tessel" << true;
    QTest::newRow("tessel, no video") << "tessel" << false;
}

// Pins the complete call sequence, so adding, dropping or reordering an SDK call in loadRTC or
// leaveRTC means changing the list here as well.
void TestMediaEngines::loadAndLeave()
{
    QFETCH(QString, sdk);
    QFETCH(bool, video);
    setVideo(video);
    const bool agora = sdk == QLatin1String("agora");
    const QString e = sdk + QStringLiteral(".rtc: ");
    const QString m = sdk + QStringLiteral(".rtc.media: ");
    // The log shows the secret as asterisks, so only its length is compared here. That both sides
    // use the same value is proved by streamWithStudent.
    const QString secret = QString(int(TQRTCCommonAgoraImpl::encryptionSecret(kCourse, kSchedule).size()), QLatin1Char('*'));

    // The observers and the handler list are declared outside the inner block so that they outlive
    // the engine that is given pointers to them.
    TQAgoraAudioFrameObserver agoraObserver;
    TQTesselAudioFrameObserver tesselObserver;
    TQRTCEventDelegate handlers;
    {
        // The inner block destroys the engine before the log is read, so calls made by its
        // destructor would show up as well.
        auto engine = makeEngine(sdk);
        if (agora)
            engine->setAgoraAudioFrameObserver(&agoraObserver);
        else
            engine->setTesselAudioFrameObserver(&tesselObserver);
        QCOMPARE(engine->loadRTC(loadConfig(&handlers)), 0);
        engine->leaveRTC();
    }

    QStringList expected;
    // The engines differ in small ways: Tessel's initialize and volume indication take extra
    // arguments, and the log filter is 15 for Agora but 0 for Tessel.
    expected << (agora ? QStringLiteral("agora: createAgoraRtcEngine()") : QStringLiteral("tessel: createTesselRtcEngine()"))
             << e + (agora ? QStringLiteral("initialize(ptr, \"app\") = 0") : QStringLiteral("initialize(ptr, \"app\", null, -1) = 0"))
             << e + "queryInterface(4) = 0";
    if (video)
        expected << m + "registerVideoRenderFactory(ptr) = 0";
    expected << e + QStringLiteral("setLogFile(\"<log>/%1_rtc-<time>.log\") = 0").arg(sdk)
             << e + QStringLiteral("setLogFilter(%1) = 0").arg(agora ? 15 : 0) << e + "setLogFileSize(1024) = 0"
             << e + "setClientRole(1) = 0" << e + "setChannelProfile(1) = 0"
             << e + "enableWebSdkInteroperability(true) = 0" << e + "enableAudioQualityIndication(true) = 0"
             << e + "adjustRecordingSignalVolume(100) = 0"
             << e + (agora ? QStringLiteral("enableAudioVolumeIndication(2000, 3) = 0")
                           : QStringLiteral("enableAudioVolumeIndication(2000, 3, false) = 0"))
             << e + "setAudioTransportParameters(0, 8000, 2) = 0"
             << e + QStringLiteral("setEncryptionSecret(\"%1\") = 0").arg(secret)
             << e + "setEncryptionMode(\"aes-128-xts\") = 0" << e + "setMixedAudioFrameParameters(48000, 1024) = 0";
    // Without video more than the picture settings is left out: no data stream is created and no
    // audio frame observer is registered either.
    if (video) {
        expected << m + "setExternalVideoSource(true, false) = 0"
                 << e + "setLocalPublishFallbackOption(2) = 0" << e + "setRemoteSubscribeFallbackOption(2) = 0"
                 << e + "setLocalVideoMirrorMode(0) = 0" << e + "setRemoteDefaultVideoStreamType(0) = 0"
                 << e + "enableDualStreamMode(true) = 0" << e + "createDataStream(false, false) -> 1 = 0"
                 << m + "registerAudioFrameObserver(ptr) = 0"
                 << e + "enableVideo() = 0" << e + "setVideoEncoderConfiguration(240, 240, 15, -1, -1, -1, 0, 0, 0) = 0";
        // Only Agora gets these parameters. The parameter object is fetched, used twice and
        // released again, all before the audio setup.
        if (agora)
            expected << e + "queryInterface(3) = 0"
                     << sdk + ".rtc.param: setParameters(\"{\"che.video.moreFecSchemeEnable\":true}\") = 0"
                     << sdk + ".rtc.param: setParameters(\"{\"che.video.lowBitRateStreamParameter\":{\"width\":120,"
                               "\"height\":120,\"frameRate\":15,\"bitRate\":50}}\") = 0"
                     << sdk + ".rtc.param: release()";
    }
    expected << e + "setAudioProfile(1, 2) = 0" << e + "enableAudio() = 0" << e + "enableLocalAudio(true) = 0"
             << e + "muteLocalAudioStream(false) = 0" << e + "adjustRecordingSignalVolume(100) = 0";
    if (video)
        expected << e + "startPreview() = 0";
    // The client role is set a second time just before joining. The channel is the schedule id as
    // text, and the last argument is the user's own id.
    expected << e + "getVersion() = \"3.7.2-standin\"" << e + "setClientRole(1) = 0"
             << e + "joinChannel(\"key\", \"678\", \"\", 12345) = 0";
    // leaveRTC
    expected << m + "registerAudioFrameObserver(null) = 0";
    if (video)
        expected << e + "setupLocalVideo(null, 1, 0) = 0";
    // The log file is moved to the temporary folder before leaving. Preview and local video are
    // switched off even when video was never on.
    expected << e + QStringLiteral("setLogFile(\"<tmp>/%1_rtc_leaved.log\") = 0").arg(sdk) << e + "stopPreview() = 0"
             << e + "enableLocalVideo(false) = 0" << e + "enableLocalAudio(false) = 0" << e + "leaveChannel() = 0";
    // Agora is released through the engine itself, Tessel through a static function that takes the
    // engine, so that call is logged under "tessel" and not "tessel.rtc".
    expected << (agora ? e + "release(false) = 0" : QStringLiteral("tessel: IRtcEngine::release(false) -> tessel.rtc"));

    const QStringList calls = mediaCalls();
    // Runs to the end of the longer list. value() gives an empty string past the end, so a lacking
    // or surplus call fails at its position with readable text instead of an index error.
    for (int i = 0; i < qMax(calls.size(), expected.size()); ++i)
        QCOMPARE(calls.value(i), expected.value(i));
}

// The values column holds the raw numbers given to the SDK event, the report column what the
// handler should see. Both engines get identical rows, so they must translate alike.
void TestMediaEngines::injectedEvents_data()
{
    QTest::addColumn<QString>("sdk");
    QTest::addColumn<RtcEventKind>("kind");
    QTest::addColumn<int>("uid");
    QTest::addColumn<std::vector<int>>("values");
    QTest::addColumn<QString>("report"); // empty: none

    using K = RtcEventKind;
    const std::vector<int> none;
    for (const char *sdk : {"agora", "tessel"}) {
        // Prefixes the row name with the engine, as in "agora: video frozen", and returns the row
        // so that the columns can be streamed into it.
        auto row = [sdk](const char *name) -> QTestData & { return QTest::addRow("%s: %s", sdk, name); };
        // State and reason are translated, the last number is passed on: {3, 8, 40} becomes 1, 5,
        // 40. Over these rows states 3, 2 and 1 turn into 1, 2 and 0.
        row("video frozen, congestion") << sdk << K::RemoteVideoState << 7 << std::vector<int>{3, 8, 40} << "onRemoteVideoStateChanged(7,1,5,40)";
        row("video frozen") << sdk << K::RemoteVideoState << 7 << std::vector<int>{3, 1, 40} << "onRemoteVideoStateChanged(7,1,1,40)";
        row("video decoding, recovered") << sdk << K::RemoteVideoState << 7 << std::vector<int>{2, 9, 41} << "onRemoteVideoStateChanged(7,2,6,41)";
        row("video decoding") << sdk << K::RemoteVideoState << 7 << std::vector<int>{2, 2, 41} << "onRemoteVideoStateChanged(7,2,3,41)";
        row("video starting") << sdk << K::RemoteVideoState << 7 << std::vector<int>{1, 0, 1} << "onRemoteVideoStateChanged(7,0,2,1)";
        // Audio has its own translation: state 4 becomes 0, and reasons 0, 1 and 6 become 2, 1 and
        // 3.
        row("audio failed") << sdk << K::RemoteAudioState << 7 << std::vector<int>{4, 0, 2} << "onRemoteAudioStateChanged(7,0,2,2)";
        row("audio frozen") << sdk << K::RemoteAudioState << 7 << std::vector<int>{3, 1, 2} << "onRemoteAudioStateChanged(7,1,1,2)";
        row("audio playing") << sdk << K::RemoteAudioState << 7 << std::vector<int>{2, 6, 2} << "onRemoteAudioStateChanged(7,2,3,2)";
        // The SDK gives the local user as uid 0; handlers are told the real id, 12345.
        row("quality, own uid") << sdk << K::NetworkQuality << 0 << std::vector<int>{2, 3} << "onNetworkQuality(12345,2,3)";
        row("quality, student") << sdk << K::NetworkQuality << 7 << std::vector<int>{5, 1} << "onNetworkQuality(7,5,1)";
        // One unusable value in either position is enough to hold the whole report back, as in {1,
        // 6}, where only the second is.
        row("quality unknown") << sdk << K::NetworkQuality << 7 << std::vector<int>{0, 1} << "";
        row("quality down") << sdk << K::NetworkQuality << 7 << std::vector<int>{1, 6} << "";
        row("quality detecting") << sdk << K::NetworkQuality << 7 << std::vector<int>{8, 2} << "";
        // A rejoin reaches the handlers as an ordinary join. The text stops after the uid because
        // the check compares only the beginning.
        row("rejoin") << sdk << K::Rejoin << 0 << none << "onJoinChannelSuccessRTC(12345,"; // elapsed varies
        row("null stream payload") << sdk << K::NullStreamMessage << 7 << none << "";
        row("last mile taken and ignored") << sdk << K::LastmileQuality << 0 << std::vector<int>{3} << "";
        // The leading 99 is not reported, and the last two values change places: 20, 4 arrives as
        // 4, 20.
        row("video stats") << sdk << K::RemoteVideoStats << 7 << std::vector<int>{99, 320, 240, 500, 15, 14, 3, 1, 20, 4}
                           << "onRemoteVideoStats(7,320,240,500,15,14,3,1,4,20)";
        row("audio stats") << sdk << K::RemoteAudioStats << 7 << std::vector<int>{2, 30, 40, 1, 2, 48000, 64, 10, 5}
                           << "onRemoteAudioStats(7,2,30,40,1,2,48000,64,10,5)";
        row("local fallback") << sdk << K::LocalFallback << 0 << std::vector<int>{1} << "onLocalVideoFallBackToAudioOnly(1)";
        row("remote fallback") << sdk << K::RemoteFallback << 7 << std::vector<int>{1} << "onRemoteVideoFallBackToAudioOnly(7,1)";
        row("mixing state") << sdk << K::AudioMixingState << 0 << std::vector<int>{710, 0} << "onAudioMixingStateChanged(710,0)";
        row("local audio off") << sdk << K::LocalAudioState << 0 << std::vector<int>{0, 0} << "onLocalAudioStateChanged(0)";
        // State 2 is reported as 1, and the second value is dropped, as it is for local audio.
        row("local video on") << sdk << K::LocalVideoState << 0 << std::vector<int>{2, 0} << "onLocalVideoStateChanged(1)";
        row("role") << sdk << K::ClientRoleChanged << 0 << std::vector<int>{2, 1} << "onClientRoleChanged(2,1)";
        row("first local frame") << sdk << K::FirstLocalVideoFrame << 0 << std::vector<int>{240, 240, 9} << "onFirstLocalVideoFrame(240,240,9)";
        row("audio route") << sdk << K::AudioRoute << 0 << std::vector<int>{3} << "";
    }
}

void TestMediaEngines::injectedEvents()
{
    QFETCH(QString, sdk);
    QFETCH(RtcEventKind, kind);
    QFETCH(int, uid);
    QFETCH(std::vector<int>, values);
    QFETCH(QString, report);

    TQRTCEventDelegate handlers;
    RecordingRTCHandler handler;
    handlers.addEventHandler(&handler);
    auto engine = makeEngine(sdk);
    QCOMPARE(engine->loadRTC(loadConfig(&handlers)), 0);
    // Waiting for the join before clearing keeps that report out of the results. The filter hides
    // the periodic reports, which could arrive at any moment.
    QTRY_COMPARE(eventReports(handler), QStringList{"onJoinChannelSuccessRTC(12345,0)"});
    handler.clear();

    QCOMPARE(StandInControl::injectRtcEvent(kOwnUid, RtcEvent{kind, unsigned(uid), values}), 1);
    // A last event shows that everything before it was handled.
    StandInControl::injectRtcEvent(kOwnUid, RtcEvent{RtcEventKind::AudioMixingState, 0, {9, 9}});
    QTRY_VERIFY(eventReports(handler).contains(QStringLiteral("onAudioMixingStateChanged(9,9)")));

    QStringList got = eventReports(handler);
    got.removeLast();
    // Handled apart because every string starts with an empty one: the prefix check alone would
    // let an unwanted report pass.
    if (report.isEmpty()) {
        QCOMPARE(got, QStringList());
    } else {
        QCOMPARE(got.size(), 1);
        QVERIFY2(got.first().startsWith(report), qPrintable(got.first()));
    }
    // Handlers are called directly, not handed over to the thread that loaded the engine, so a
    // real handler must be ready for that.
    for (QThread *thread : handler.threads())
        QVERIFY(thread != QThread::currentThread()); // the SDK's own thread
    engine->leaveRTC();
}

void TestMediaEngines::volumeRecordPerHandler()
{
    TQRTCEventDelegate handlers;
    VolumeKeeper first, second;
    handlers.addEventHandler(&first);
    handlers.addEventHandler(&second);
    TQRTCCommonAgoraImpl engine;
    QCOMPARE(engine.loadRTC(loadConfig(&handlers)), 0);
    QTRY_VERIFY(first.reports().contains(QStringLiteral("onJoinChannelSuccessRTC(12345,0)")));

    // The values are pairs of uid and volume followed by the total: 0 at 30, 7 at 80, total 80.
    // The second event has only a total, 12.
    StandInControl::injectRtcEvent(kOwnUid, RtcEvent{RtcEventKind::VolumeIndication, 0, {0, 30, 7, 80, 80}});
    StandInControl::injectRtcEvent(kOwnUid, RtcEvent{RtcEventKind::VolumeIndication, 0, {12}});
    // The second handler is later in the list, so waiting for its two records covers the first
    // one's too.
    QTRY_VERIFY(second.kept().size() >= 2);
    engine.leaveRTC();

    TQAudioVolumeInfo *a = first.kept().at(0);
    TQAudioVolumeInfo *b = second.kept().at(0);
    // Same contents but separate objects. Each keeper deletes what it was given, so one shared
    // record would be deleted twice.
    QVERIFY(a != b);
    QCOMPARE(a->userIds, (std::vector<int>{0, 7}));
    QCOMPARE(a->volumes, (std::vector<int>{30, 80}));
    QCOMPARE(b->userIds, a->userIds);
    QCOMPARE(b->totalVolume, 80);
    // No speakers: empty lists, the total still travels.
    QVERIFY(first.kept().at(1)->userIds.empty());
    QCOMPARE(first.kept().at(1)->totalVolume, 12);
}

// Secret and mode both have to match. Each of the last two rows changes just one of them, and that
// is enough to cut the two sides off.
void TestMediaEngines::streamWithStudent_data()
{
    QTest::addColumn<QString>("sdk");
    QTest::addColumn<bool>("sameSecret");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("hears");
    QTest::newRow("agora") << "agora" << true << "aes-128-xts" << true;
    QTest::newRow("tessel") << "tessel" << true << "aes-128-xts" << true;
    QTest::newRow("agora, other secret") << "agora" << false << "aes-128-xts" << false;
    QTest::newRow("tessel, other mode") << "tessel" << true << "aes-256-xts" << false;
}

void TestMediaEngines::streamWithStudent()
{
    QFETCH(QString, sdk);
    QFETCH(bool, sameSecret);
    QFETCH(QString, mode);
    QFETCH(bool, hears);
    // The body has a non-ASCII character, so the text must also survive as UTF-8 in both
    // directions.
    const std::string envelope = R"({"type":"chat","tqTm":1,"body":"好"})";

    TQRTCEventDelegate handlers;
    RecordingRTCHandler handler;
    handlers.addEventHandler(&handler);
    auto teacher = makeEngine(sdk);
    QCOMPARE(teacher->loadRTC(loadConfig(&handlers)), 0);
    RtcTestPeer student;
    const std::string secret = sameSecret ? TQRTCCommonAgoraImpl::encryptionSecret(kCourse, kSchedule) : "1";
    QCOMPARE(student.join("678", 777, secret, mode.toUtf8().constData()), 0);
    // The student must be in the channel before anything is sent, or a message could be lost for
    // reasons other than encryption.
    QVERIFY(student.waitFor("joined 678 777"));

    teacher->sendRTCMessage(envelope);
    QCOMPARE(student.send(envelope), 0);
    const QString expected = QStringLiteral("onStreamMessageRTC(777,%1)").arg(QString::fromStdString(envelope));
    if (hears) {
        QVERIFY(student.waitFor("stream 12345 " + envelope));
        QTRY_VERIFY(handler.reports().contains(expected));
        // The student must be announced exactly once, however many messages follow.
        QCOMPARE(handler.reports().filter(QStringLiteral("onUserJoinedRTC(777,")).size(), 1);
    } else {
        // Here the passing case is the one that waits to the end, so the limit is set to a short
        // 300.
        QVERIFY(!student.waitFor("stream 12345 " + envelope, 300));
        // With different encryption even the student's arrival stays hidden: no report mentions
        // 777, and the student has seen nothing but its own join.
        QVERIFY(handler.reports().filter(QStringLiteral("777")).isEmpty());
        QVERIFY(student.events() == std::vector<std::string>{"joined 678 777"});
    }
    teacher->leaveRTC();
    // Only a student who could hear the teacher is told that the teacher has left.
    if (hears)
        QVERIFY(student.waitFor("offline 12345 0"));
}

void TestMediaEngines::operationsReachTheSdk_data()
{
    QTest::addColumn<QString>("sdk");
    // Selects the case of the same number in the switch of operationsReachTheSdk, so rows and
    // cases have to be changed together.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("call"); // the last media call made

    for (const char *sdk : {"agora", "tessel"}) {
        const QString e = QString::fromLatin1(sdk) + QStringLiteral(".rtc: ");
        const QString vad = QString::fromLatin1(sdk) == QLatin1String("agora") ? QString() : QStringLiteral(", false");
        // A 3 is taken as seconds and becomes 3000, 200 is raised to 2000, and 1500 goes through
        // unchanged.
        QTest::addRow("%s: volume 3 s", sdk) << sdk << 0 << e + "enableAudioVolumeIndication(3000, 3" + vad + ") = 0";
        QTest::addRow("%s: volume 200 ms", sdk) << sdk << 1 << e + "enableAudioVolumeIndication(2000, 3" + vad + ") = 0";
        QTest::addRow("%s: volume 1500 ms", sdk) << sdk << 2 << e + "enableAudioVolumeIndication(1500, 3" + vad + ") = 0";
        // The engine takes the type first and the uid second, the SDK the other way round. Type 1
        // becomes 0 and type 2 becomes 1.
        QTest::addRow("%s: stream type high", sdk) << sdk << 3 << e + "setRemoteVideoStreamType(7, 0) = 0";
        QTest::addRow("%s: stream type low", sdk) << sdk << 4 << e + "setRemoteVideoStreamType(7, 1) = 0";
        QTest::addRow("%s: screen encoder", sdk) << sdk << 5 << e + "enableVideo() = 0";
        QTest::addRow("%s: audience", sdk) << sdk << 6 << e + "setClientRole(2) = 0";
        QTest::addRow("%s: loopback", sdk) << sdk << 7 << e + "enableLoopbackRecording(true, null) = 0";
        // The position is still set after the file could not be opened, and that call fails with
        // -3; startAudioMixing itself must return false.
        QTest::addRow("%s: mixing a missing file", sdk) << sdk << 8 << e + "setAudioMixingPosition(0) = -3";
        QTest::addRow("%s: remote video mute", sdk) << sdk << 9 << e + "muteRemoteVideoStream(7, true) = 0";
    }
}

void TestMediaEngines::operationsReachTheSdk()
{
    QFETCH(QString, sdk);
    QFETCH(int, op);
    QFETCH(QString, call);
    TQRTCEventDelegate handlers;
    auto engine = makeEngine(sdk);
    QCOMPARE(engine->loadRTC(loadConfig(&handlers)), 0);
    switch (op) {
    case 0: engine->enableAudioVolumeIndication(3, 3, true); break;
    case 1: engine->enableAudioVolumeIndication(200, 3, true); break;
    case 2: engine->enableAudioVolumeIndication(1500, 3, true); break;
    case 3: engine->setRemoteVideoStreamType(1, 7); break;
    case 4: engine->setRemoteVideoStreamType(2, 7); break;
    case 5: engine->setVideoEncoderConfiguration(2); break;
    case 6: engine->changeClientRole(false); break;
    case 7: engine->enableLoopbackRecording(true); break;
    case 8: QVERIFY(!engine->startAudioMixing(QStringLiteral("/nonexistent/bgm.mp3"))); break;
    case 9: engine->muteRemoteVideo(7, true); break;
    }
    // Only the last call counts, which skips everything loadRTC logged. It has to be read before
    // leaveRTC adds its own calls.
    QCOMPARE(mediaCalls().last(), call);
    // This operation makes two calls, and enableVideo comes last, so the encoder settings are
    // looked up one place earlier.
    if (op == 5)
        QCOMPARE(mediaCalls().at(mediaCalls().size() - 2),
                 sdk + ".rtc: setVideoEncoderConfiguration(820, 520, 10, -1, 1000, 800, 0, 0, 0) = 0");
    engine->leaveRTC();
}

void TestMediaEngines::longAppIdIsCut()
{
    TQRTCEventDelegate handlers;
    TQRTCLoadConfig config = loadConfig(&handlers);
    config.appId = std::string(150, 'a');
    TQRTCCommonAgoraImpl engine;
    QCOMPARE(engine.loadRTC(config), 0);
    engine.leaveRTC();
    // Of 150 characters 99 must remain. The quotes in the expected text close the id on both
    // sides, so a longer or shorter one would not match.
    QVERIFY(mediaCalls().contains(QStringLiteral("agora.rtc: initialize(ptr, \"%1\") = 0").arg(QString(99, 'a'))));
}

QTEST_GUILESS_MAIN(TestMediaEngines)
#include "tst_mediaengines.moc"

// The stand-in SDK's media side on its own, through the SDK interfaces: who
// hears whom in a channel, data streams under the loss, duplication and
// reorder knobs, remote renderers fed from a peer's pushed frames on the
// render thread, local switches and mutes heard by the others, PCM on the
// audio thread while joined, the
// periodic volume report, and the audio mixing of real files (WAVs written
// here) opened by FFmpeg on the mixer's thread.

#include "RtcMediaPeer.h"
#include "TestMedia.h"
#include "rtsdk/MediaToken.h"
#include "rtsdk/StandInControl.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>

using rtsdk::StandInControl;

namespace {

const char *kSecret = "4711";

} // namespace

class TestRtcSdk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { StandInControl::reset(); }

    // With a secret shared with the service that hands the tokens out, a
    // number joins only with the token issued for it in that channel (one
    // issued for 0 admits no other number); refused joins leave no trace in
    // the channel.
    void joinsNeedTheirToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<unsigned>("uid");
        QTest::addColumn<int>("result");
        const std::string key = "shared-secret";
        const auto token = [](const std::string &secret, const char *channel, unsigned uid) {
            return QString::fromStdString(rtsdk::issueMediaToken(secret, channel, uid));
        };
        QTest::newRow("his own") << token(key, "c", 2) << 2u << 0;
        QTest::newRow("issued for 0") << token(key, "c", 0) << 2u << rtsdk::kErrInvalidToken;
        QTest::newRow("none") << QString() << 2u << rtsdk::kErrInvalidToken;
        QTest::newRow("another's") << token(key, "c", 3) << 2u << rtsdk::kErrInvalidToken;
        QTest::newRow("another channel's") << token(key, "d", 2) << 2u << rtsdk::kErrInvalidToken;
        QTest::newRow("under another secret") << token("guess", "c", 2) << 2u << rtsdk::kErrInvalidToken;
        QString cut = token(key, "c", 2);
        cut.chop(1);
        QTest::newRow("cut short") << cut << 2u << rtsdk::kErrInvalidToken;
        QString changed = token(key, "c", 2);
        changed[changed.size() - 1] = changed.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
        QTest::newRow("one digit changed") << changed << 2u << rtsdk::kErrInvalidToken;
    }
    void joinsNeedTheirToken()
    {
        QFETCH(QString, token);
        QFETCH(unsigned, uid);
        QFETCH(int, result);
        StandInControl::setMediaTokenSecret("shared-secret");
        RtcTestPeer teacher, student;
        QCOMPARE(teacher.join("c", 1, kSecret, "aes-128-xts", rtsdk::issueMediaToken("shared-secret", "c", 1)), 0);
        QCOMPARE(student.join("c", uid, kSecret, "aes-128-xts", token.toStdString()), result);
        if (result == 0) {
            QVERIFY(teacher.waitFor("user " + std::to_string(uid)));
            QCOMPARE(StandInControl::rtcMembersOf("c"), (std::vector<unsigned>{1, uid}));
        } else {
            QVERIFY(StandInControl::waitIdle());
            QCOMPARE(StandInControl::rtcMembersOf("c"), (std::vector<unsigned>{1}));
            QCOMPARE(student.send("hand up"), -7);
        }
    }

    void whoHearsWhom()
    {
        RtcTestPeer a, b, stranger;
        QCOMPARE(a.join("c", 1, kSecret), 0);
        QCOMPARE(b.join("c", 2, kSecret), 0);
        QCOMPARE(stranger.join("c", 3, "other"), 0);
        RtcTestPeer sameUid;
        QCOMPARE(sameUid.join("c", 2, kSecret), -17);
        QVERIFY(a.waitFor("user 2"));
        QVERIFY(b.waitFor("user 1"));
        QCOMPARE(StandInControl::rtcMembersOf("c"), (std::vector<unsigned>{1, 2, 3}));

        QCOMPARE(b.engine->leaveChannel(), 0);
        QVERIFY(a.waitFor("offline 2 0"));
        QVERIFY(b.waitFor("left"));
        QVERIFY(StandInControl::waitIdle());
        // A member with another secret hears nobody and is heard by nobody.
        // Those heard are heard: their audio starts, and stops when they go.
        QCOMPARE(stranger.events(), std::vector<std::string>{"joined c 3"});
        QCOMPARE(a.events(), (std::vector<std::string>{"joined c 1", "user 2", "audio 2 1 6", "audio 2 2 6",
                                                       "audio 2 0 7", "offline 2 0"}));
    }

    // As with the real SDK, a member that publishes is reported so: its
    // video plays from its first pushed picture on, and both stop with
    // reason "offline" when it leaves. A member that pushes nothing has no
    // video state.
    void remoteStatesOfPublishers()
    {
        RtcTestPeer teacher, student, quiet;
        QCOMPARE(teacher.join("c", 1, kSecret), 0);
        QCOMPARE(student.join("c", 2, kSecret), 0);
        QCOMPARE(quiet.join("c", 3, kSecret), 0);
        QVERIFY(teacher.waitFor("audio 2 2 6"));
        QVERIFY(teacher.waitFor("audio 3 2 6"));
        QVERIFY(student.waitFor("audio 1 2 6"));

        student.media()->setExternalVideoSource(true, false);
        QCOMPARE(student.pushFlatPicture(64, 48, 77), 0);
        QVERIFY(teacher.waitFor("video 2 2 6"));
        QVERIFY(quiet.waitFor("video 2 2 6"));
        QCOMPARE(student.pushFlatPicture(64, 48, 78), 0);

        QCOMPARE(student.engine->leaveChannel(), 0);
        QVERIFY(teacher.waitFor("offline 2 0"));
        QVERIFY(StandInControl::waitIdle());
        std::vector<std::string> aboutStudent;
        for (const std::string &e : teacher.events())
            for (const char *prefix : {"user 2", "audio 2 ", "video 2 ", "offline 2 "})
                if (e.rfind(prefix, 0) == 0)
                    aboutStudent.push_back(e);
        QCOMPARE(aboutStudent, (std::vector<std::string>{"user 2", "audio 2 1 6", "audio 2 2 6", "video 2 1 6",
                                                         "video 2 2 6", "video 2 0 7", "audio 2 0 7", "offline 2 0"}));
        for (const std::string &e : teacher.events())
            QVERIFY2(e.rfind("video 3", 0) != 0, e.c_str());
    }

    void refusedJoinFault()
    {
        StandInControl::setRtcJoinFault(-17, "c");
        RtcTestPeer a, b;
        QCOMPARE(a.join("c", 1, kSecret), -17);
        QCOMPARE(b.join("d", 2, kSecret), 0);
        StandInControl::setRtcJoinFault(0);
        QCOMPARE(a.join("c", 1, kSecret), 0);
        QVERIFY(a.waitFor("joined c 1"));
    }

    // A held join is in the channel at once, but reports its success only
    // when the hold is lifted; one that left meanwhile reports nothing.
    void heldJoinReports()
    {
        StandInControl::holdRtcJoinReports(true);
        RtcTestPeer a, gone;
        QCOMPARE(a.join("c", 1, kSecret), 0);
        QCOMPARE(gone.join("c", 2, kSecret), 0);
        QVERIFY(a.waitFor("user 2"));
        QCOMPARE(gone.engine->leaveChannel(), 0);
        QVERIFY(gone.waitFor("left"));
        QVERIFY(StandInControl::waitIdle());
        // The members' audio states come as for any join; the join reports are what is held.
        const auto membership = [](const RtcTestPeer &peer) {
            std::vector<std::string> kept;
            for (const std::string &e : peer.events())
                if (e.rfind("audio ", 0) != 0)
                    kept.push_back(e);
            return kept;
        };
        QCOMPARE(membership(a), (std::vector<std::string>{"user 2", "offline 2 0"}));

        StandInControl::holdRtcJoinReports(false);
        QVERIFY(a.waitFor("joined c 1"));
        QVERIFY(StandInControl::waitIdle());
        QCOMPARE(membership(gone), (std::vector<std::string>{"user 1", "left"}));
    }

    void streamFaults_data()
    {
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("duplicate");
        QTest::addColumn<int>("reorder");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("clean") << 0 << 0 << 0 << QStringList{"m1", "m2"};
        QTest::newRow("lost") << 100 << 0 << 0 << QStringList{};
        QTest::newRow("duplicated") << 0 << 100 << 0 << QStringList{"m1", "m1", "m2", "m2"};
        QTest::newRow("reordered") << 0 << 0 << 100 << QStringList{"m2", "m1"};
    }
    void streamFaults()
    {
        QFETCH(int, loss);
        QFETCH(int, duplicate);
        QFETCH(int, reorder);
        QFETCH(QStringList, received);
        rtsdk::StreamFault fault;
        fault.lossPercent = loss;
        fault.duplicatePercent = duplicate;
        fault.reorderPercent = reorder;
        StandInControl::setStreamFault(fault);

        RtcTestPeer a, b;
        QCOMPARE(a.send("early"), -7); // not in a channel yet
        QCOMPARE(a.join("c", 1, kSecret), 0);
        QCOMPARE(b.join("c", 2, kSecret), 0);
        QCOMPARE(a.streamId, 1);
        QCOMPARE(a.engine->sendStreamMessage(0, "x", 1), -2);
        QCOMPARE(a.engine->sendStreamMessage(1, nullptr, 1), -2);
        QCOMPARE(a.send("m1"), 0);
        QCOMPARE(a.send("m2"), 0);
        QVERIFY(StandInControl::waitIdle());
        QStringList got;
        for (const auto &e : b.events())
            if (e.rfind("stream 1 ", 0) == 0)
                got << QString::fromStdString(e.substr(9));
        QCOMPARE(got, received);
    }

    void framesAndAudio()
    {
        MediaPeer teacher;
        RtcTestPeer student;
        QCOMPARE(teacher.media()->registerVideoRenderFactory(&teacher), 0);
        QCOMPARE(teacher.media()->registerAudioFrameObserver(&teacher), 0);
        QCOMPARE(teacher.join("c", 1, kSecret), 0);
        QCOMPARE(student.join("c", 2, kSecret), 0);

        // The student pushes a flat 64 x 48 I420 picture of luma 77.
        QCOMPARE(student.pushFlatPicture(64, 48, 77), -7); // no external source yet
        student.media()->setExternalVideoSource(true, false);
        QCOMPARE(student.pushFlatPicture(64, 48, 77), 0);

        int view = 0, otherView = 0;
        agora::rtc::VideoCanvas canvas;
        canvas.view = &view;
        canvas.uid = 2;
        QCOMPARE(teacher.engine->setupRemoteVideo(canvas), 0);
        canvas.view = &otherView;
        canvas.uid = 9; // nobody sends pictures for it: nothing is shown
        QCOMPARE(teacher.engine->setupRemoteVideo(canvas), 0);
        QCOMPARE(teacher.renderers.load(), 2);
        const auto count = [&teacher](const std::string &entry) {
            const auto frames = teacher.frameLog();
            return std::count_if(frames.begin(), frames.end(), [&entry](const std::string &s) {
                return s.rfind(entry, 0) == 0;
            });
        };
        // A pushed picture reaches the renderer once, as it came, however
        // many ticks pass; the next pushed picture follows.
        QTRY_COMPARE(count("64x48 y77"), 1);
        const int ticksBefore = teacher.audioFrames;
        QTRY_VERIFY(teacher.audioFrames >= ticksBefore + 10); // some 200 ms, three render ticks
        QCOMPARE(count("64x48 y77"), 1);
        QCOMPARE(student.pushFlatPicture(64, 48, 78), 0);
        QTRY_COMPARE(count("64x48 y78"), 1);
        QCOMPARE(teacher.frameLog(), (std::vector<std::string>{"64x48 y77", "64x48 y78"}));

        canvas.view = nullptr; // unbinds
        QCOMPARE(teacher.engine->setupRemoteVideo(canvas), 0);
        QCOMPARE(teacher.renderers.load(), 1);

        // 1024 samples at 48 kHz: a call every 21.3 ms, on a schedule that
        // never catches up in a burst. Ten calls are waited for. The first
        // call counted may have come late, and the next keeps its own time
        // rather than waiting a period after it: n calls span at least n - 2
        // periods, however slow or busy the machine. Calls made up in a burst
        // after a stall would not.
        QElapsedTimer sinceBefore;
        sinceBefore.start();
        const int before = teacher.audioFrames;
        QTRY_VERIFY_WITH_TIMEOUT(teacher.audioFrames - before >= 10, 10000);
        const int calls = teacher.audioFrames - before;
        const qint64 spanUs = sinceBefore.nsecsElapsed() / 1000;
        QVERIFY2(spanUs >= (calls - 2) * 1000000LL * 1024 / 48000,
                 qPrintable(QStringLiteral("%1 calls in %2 us").arg(calls).arg(spanUs)));
        QCOMPARE(teacher.engine->leaveChannel(), 0);
        const int afterLeave = teacher.audioFrames;
        QTest::qWait(100);
        QCOMPARE(teacher.audioFrames.load(), afterLeave);
        teacher.shutdown();
        QCOMPARE(teacher.renderers.load(), 0);
    }

    // A member's local switches and stream mutes reach the others as a real
    // engine reports them: stopped with reason "muted", playing again with
    // "unmuted"; while its video is off, its pictures reach nobody.
    void switchesReachTheOthers_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("video");
        QTest::newRow("microphone switch") << "enableLocalAudio" << false;
        QTest::newRow("audio stream mute") << "muteLocalAudioStream" << false;
        QTest::newRow("camera switch") << "enableLocalVideo" << true;
        QTest::newRow("video stream mute") << "muteLocalVideoStream" << true;
    }
    void switchesReachTheOthers()
    {
        QFETCH(QString, call);
        QFETCH(bool, video);
        MediaPeer teacher;
        RtcTestPeer student;
        QCOMPARE(teacher.media()->registerVideoRenderFactory(&teacher), 0);
        QCOMPARE(teacher.media()->registerAudioFrameObserver(&teacher), 0);
        QCOMPARE(teacher.join("c", 1, kSecret), 0);
        QCOMPARE(student.join("c", 2, kSecret), 0);
        student.media()->setExternalVideoSource(true, false);
        QCOMPARE(student.pushFlatPicture(64, 48, 77), 0);
        int view = 0;
        agora::rtc::VideoCanvas canvas;
        canvas.view = &view;
        canvas.uid = 2;
        QCOMPARE(teacher.engine->setupRemoteVideo(canvas), 0);
        QVERIFY(teacher.waitFor("audio 2 2 6"));
        QVERIFY(teacher.waitFor("video 2 2 6"));
        const auto shown = [&teacher](const std::string &frame) {
            const auto log = teacher.frameLog();
            return std::count(log.begin(), log.end(), frame) > 0;
        };
        QTRY_VERIFY(shown("64x48 y77"));

        const auto turn = [&](bool on) {
            agora::rtc::IRtcEngine *e = student.engine;
            if (call == "enableLocalAudio")
                return e->enableLocalAudio(on);
            if (call == "muteLocalAudioStream")
                return e->muteLocalAudioStream(!on);
            if (call == "enableLocalVideo")
                return e->enableLocalVideo(on);
            return e->muteLocalVideoStream(!on);
        };
        const std::string about = video ? "video 2 " : "audio 2 ";
        QCOMPARE(turn(false), 0);
        QCOMPARE(turn(false), 0); // no change: nothing to report
        QVERIFY(teacher.waitFor(about + "0 5"));
        // The camera goes on pushing behind the switch: its pictures stay
        // away while the video is off, not while only the sound is.
        QCOMPARE(student.pushFlatPicture(64, 48, 90), 0);
        const int ticksBefore = teacher.audioFrames;
        QTRY_VERIFY(teacher.audioFrames >= ticksBefore + 10); // some 200 ms, three render ticks
        QCOMPARE(shown("64x48 y90"), !video);

        QCOMPARE(turn(true), 0);
        QTRY_COMPARE(teacher.count(about + "2 6"), 2);
        QCOMPARE(student.pushFlatPicture(64, 48, 91), 0);
        QTRY_VERIFY(shown("64x48 y91"));
        QCOMPARE(teacher.count(about + "0 5"), 1);
        // The other kind of media never stopped.
        const std::string other = video ? "audio 2 0" : "video 2 0";
        for (const std::string &e : teacher.events())
            QVERIFY2(e.rfind(other, 0) != 0, e.c_str());
    }

    // Someone who comes in muted is heard as muted from the start.
    void mutedFromTheStart()
    {
        RtcTestPeer teacher, student;
        student.engine->muteLocalAudioStream(true);
        QCOMPARE(teacher.join("c", 1, kSecret), 0);
        QCOMPARE(student.join("c", 2, kSecret), 0);
        QVERIFY(teacher.waitFor("audio 2 0 5"));
        QCOMPARE(student.engine->muteLocalAudioStream(false), 0);
        QVERIFY(teacher.waitFor("audio 2 2 6"));
        QCOMPARE(teacher.count("audio 2 1 6"), 0);
    }

    void volumeReport()
    {
        MediaPeer a;
        RtcTestPeer b;
        QCOMPARE(a.engine->enableAudioVolumeIndication(100, 3), 0);
        QCOMPARE(a.join("c", 1, kSecret), 0);
        QCOMPARE(b.join("c", 2, kSecret), 0);
        // The own user is reported as uid 0.
        QVERIFY(a.waitFor("volume 0 2"));
    }

    // The mixing states come from the mixer's thread (opened, the file's
    // end) and from the caller's (pause, resume, stop), in order, on the
    // callback thread.
    void audioMixing()
    {
        QTemporaryDir dir;
        const std::string wav = dir.filePath(QStringLiteral("tone.wav")).toStdString();
        const std::string broken = dir.filePath(QStringLiteral("broken.mp3")).toStdString();
        QVERIFY(TestMedia::writeTestWav(QString::fromStdString(wav), 1500));
        {
            QFile file(QString::fromStdString(broken));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        RtcTestPeer teacher;
        QCOMPARE(teacher.join("m", 1, kSecret), 0);
        auto *engine = teacher.engine;

        QCOMPARE(engine->startAudioMixing("/nonexistent/a.mp3", false, false, 1), -2);
        QCOMPARE(engine->pauseAudioMixing(), -3);
        QCOMPARE(engine->startAudioMixing(wav.c_str(), false, false, 1), 0);
        QVERIFY(teacher.waitFor("mixing 710 0"));
        QCOMPARE(engine->getAudioMixingDuration(), 1500);

        QCOMPARE(engine->pauseAudioMixing(), 0);
        QVERIFY(teacher.waitFor("mixing 711 0"));
        const int pausedAt = engine->getAudioMixingCurrentPosition();
        QTest::qWait(50);
        QCOMPARE(engine->getAudioMixingCurrentPosition(), pausedAt);
        QCOMPARE(engine->setAudioMixingPosition(1300), 0);
        QCOMPARE(engine->getAudioMixingCurrentPosition(), 1300);
        QCOMPARE(engine->resumeAudioMixing(), 0);
        // Played to its end: stopped with "all loops completed".
        QVERIFY(teacher.waitFor("mixing 713 723"));
        QCOMPARE(teacher.count("mixing 710 0"), 2);
        QCOMPARE(engine->getAudioMixingDuration(), 0);
        QCOMPARE(engine->stopAudioMixing(), -3);

        QCOMPARE(engine->startAudioMixing(wav.c_str(), false, false, 1), 0);
        QCOMPARE(engine->stopAudioMixing(), 0);
        QVERIFY(teacher.waitFor("mixing 713 724"));

        QCOMPARE(engine->startAudioMixing(broken.c_str(), false, false, 1), 0);
        QVERIFY(teacher.waitFor("mixing 714 701"));
        QCOMPARE(engine->pauseAudioMixing(), -3);

        // Released while a file is being opened: no report, no wait.
        QCOMPARE(engine->startAudioMixing(wav.c_str(), false, false, 1), 0);
        teacher.shutdown();
    }
};

QTEST_GUILESS_MAIN(TestRtcSdk)
#include "tst_rtcsdk.moc"

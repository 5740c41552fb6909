// The class recorder on real segments (real threads, real FFmpeg) with a
// short tick: cuts and restarts, the next segment taking over at a cut with
// nothing of the class between two files, a stop and a start again, a
// segment that cannot start, a copy that finds its name taken, the window
// closing while recording, a recording process killed (its file recovered
// at the sign-in scan) or quitting (its file handed on), and a class
// recorded end to end into uploads to the stand-in service (order, a server
// error kept and retried, another teacher's file left alone, a broken file
// set aside). Every file is read with FFmpeg.
#include "GeneratedCapture.h"
#include "GuiStallProbe.h"
#include "StandInService.h"
#include "TestChildProcess.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "TestLogCapture.h"
#include "TestMedia.h"
#include "ToastTexts.h"
#include "UploadParts.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/login/LoginManager.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "modules/record/TQRecordingHandOver.h"
#include "modules/record/TQScreenRecord.h"
#include "modules/record/TQVideoUploder.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <memory>

extern "C" {
#include <libavutil/log.h>
}

namespace {

#ifdef VELTRO_SLOW_BUILD
// Under the sanitizers everything runs several times slower; the bound still
// catches a cut that waits for the encoders (1.3-6.2 s on a loaded machine in
// that build).
constexpr qint64 kCutStallBoundMs = 1000;
#else
constexpr qint64 kCutStallBoundMs = 250;
#endif

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void emptyFolder(const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

// Whether ffprobe reads the file as the recording of a class's board.
QString playableProblem(const QString &path)
{
    const TestMedia::Probe probe = TestMedia::probe(path);
    if (!probe.ok)
        return path + ": " + probe.error;
    const TestMedia::Stream *video = probe.stream(QStringLiteral("video"));
    if (!video || video->codec != QLatin1String("h264") || video->width != 1280 || video->height != 720)
        return path + QStringLiteral(": no 1280x720 h264 picture");
    if (!probe.formatName.contains(QLatin1String("mp4")))
        return path + ": " + probe.formatName;
    return QString();
}

// The teacher and the course every recording here is named after.
void signInForRecording()
{
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "7"}}}});
    delete TQDataModelBean::m_pOngoingCourse;
    auto *course = new CourseDetailBean(QJsonObject{});
    course->course_id = "11";
    course->course_schedule_id = "101";
    TQDataModelBean::m_pOngoingCourse = course;
}

// The start time a recording's name carries, in ms.
qint64 startOf(const QString &path)
{
    return QFileInfo(path).fileName().section('_', 3).section('.', 0, 0).toLongLong();
}

} // namespace

// The class window as the recorder sees it: the board's queue (pictures made
// by a thread of its own) and the two recording signals.
class BoardWindow : public QObject, public GeneratedBoard
{
    Q_OBJECT

signals:
    void recordVideoTimeUpdate_signal(int timeSec);
    void recordVideoRecordState_signal(bool recording);
};

class TestRecorderManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutsAndRestarts();
    void cutLeavesNoGap();
    void stopAndStartAgain();
    void stopRightAfterACut();
    void segmentThatCannotStart();
    void cutWhoseSegmentCannotStart();
    void copyFindsTheNameTaken();
    void windowClosedWhileRecording();
    void leftoversHandedOn_data();
    void leftoversHandedOn();
    void classRecordedAndUploaded();

private:
    // Files of this class's recordings that made it to "/record" or beyond
    // (a very short one is too small to upload and is set aside).
    static QStringList finishedFiles();
    // Nothing records and the uploader has nothing left to do.
    static bool settled(const TQLiveRecorderManager &manager);

    StandInService m_service;
    std::unique_ptr<BoardWindow> m_window;
    std::unique_ptr<GeneratedEngine> m_engine;
};

void TestRecorderManager::initTestCase()
{
    QVERIFY2(TestMedia::toolsAvailable(), "ffprobe and ffmpeg are needed (Debian package ffmpeg)");
    av_log_set_level(AV_LOG_ERROR);
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    signInForRecording();
    TQVideoUploder::instance()->setRetryDelay(50, 50);
    // As in a class, the program has talked to the service before it
    // records: the network's first use (its plug-ins and libraries loaded)
    // is not the first upload's.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(m_service.baseUrl()))));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
}

void TestRecorderManager::init()
{
    for (const QString &dir : {FileUtils::getRecordingDir(), FileUtils::getRecordDir(), FileUtils::getRecordTempDir(),
                               FileUtils::getRecordCacheDir()})
        emptyFolder(dir);
    m_service.clearRequests();
    m_window = std::make_unique<BoardWindow>();
    m_engine = std::make_unique<GeneratedEngine>();
}

void TestRecorderManager::cleanup()
{
    m_window.reset();
    m_engine.reset();
    clearAllToasts();
}

QStringList TestRecorderManager::finishedFiles()
{
    QStringList files;
    for (const QString &dir : {FileUtils::getRecordDir(), FileUtils::getRecordCacheDir(), FileUtils::getRecordTempDir()})
        for (const QString &name : entries(dir))
            files << dir + '/' + name;
    return files;
}

bool TestRecorderManager::settled(const TQLiveRecorderManager &manager)
{
    return !manager.isRecording() && entries(FileUtils::getRecordingDir()).isEmpty()
           && entries(FileUtils::getRecordDir()).isEmpty();
}

void TestRecorderManager::cutsAndRestarts()
{
    TQLiveRecorderManager manager(m_window.get());
    manager.setAudioCapture(m_engine.get());
    manager.setTiming(10, 180);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);
    QSignalSpy time(m_window.get(), &BoardWindow::recordVideoTimeUpdate_signal);

    manager.startRecord();
    QVERIFY(manager.isRecording());
    TQScreenRecord *first = manager.currentSegment();
    // The cut at 180; the next segment takes over at once.
    QTRY_VERIFY_WITH_TIMEOUT(time.size() >= 181, 30000);
    QVERIFY(manager.currentSegment() != first);
    // No second cut while the next segment gets its first pictures, however
    // long a loaded machine takes to start its encoder.
    manager.setTiming(10, 1000000);
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentSegment()->frameCount() >= 2, 30000);
    manager.stopRecord();
    QVERIFY(!manager.isTicking());
    for (int i = 0; i < time.size(); ++i)
        QCOMPARE(time.at(i).at(0).toInt(), i + 1);
    QCOMPARE(state.size(), 3);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(state.at(1).at(0).toBool(), true);
    QCOMPARE(state.at(2).at(0).toBool(), false);

    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    const QStringList files = finishedFiles();
    QCOMPARE(files.size(), 2);
    for (const QString &file : files) {
        QVERIFY(QFileInfo(file).fileName().startsWith(QLatin1String("7_11_101_")));
        const QString problem = playableProblem(file);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestRecorderManager::cutLeavesNoGap()
{
    // Pictures and sound stamped with the time they were captured, as in a
    // class; cuts every two seconds.
    m_window->setClockStamps(true);
    m_engine->setClockStamps(true);
    TQLiveRecorderManager manager(m_window.get());
    manager.setAudioCapture(m_engine.get());
    manager.setTiming(100, 20);
    GuiStallProbe gui;

    manager.startRecord();
    // From the start on, over two cuts (each cut segment finished, handed on
    // and uploaded meanwhile), until the stop: the GUI thread opens and
    // closes no encoder at a cut.
    gui.start();
    QTRY_VERIFY_WITH_TIMEOUT(manager.recordedSeconds() >= 50, 30000);
    gui.stop();
    manager.stopRecord();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    std::printf("longest GUI stall while recording with two cuts: %lld ms\n", static_cast<long long>(gui.longestStallMs()));
    QVERIFY2(gui.longestStallMs() <= kCutStallBoundMs, qPrintable(gui.longestStallText()));

    QStringList files;
    for (const QString &name : entries(FileUtils::getRecordCacheDir()))
        files << FileUtils::getRecordCacheDir() + '/' + name;
    QCOMPARE(files.size(), 3);
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return startOf(a) < startOf(b); });
    // Every segment has both streams, the one that started before the engine
    // was first heard too.
    for (const QString &file : qAsConst(files))
        for (const char *type : {"v", "a"})
            QVERIFY2(TestMedia::streamSpan(file, type).ok, qPrintable(file + ' ' + type));
    for (int i = 0; i + 1 < files.size(); ++i) {
        // Both streams of a segment end where the next segment starts.
        const double nextStart = (startOf(files.at(i + 1)) - startOf(files.at(i))) / 1000.0;
        for (const char *type : {"v", "a"}) {
            const TestMedia::Span span = TestMedia::streamSpan(files.at(i), type);
            QVERIFY2(span.ok, qPrintable(files.at(i)));
            std::printf("segment %d %s: %.3f s to %.3f s, next segment at %.3f s\n", i, type, span.start, span.end, nextStart);
            std::fflush(stdout);
            QVERIFY2(qAbs(nextStart - span.end) <= 0.1,
                     qPrintable(QStringLiteral("%1 of segment %2 ends at %3 s, the next starts at %4 s")
                                    .arg(type).arg(i).arg(span.end).arg(nextStart)));
        }
    }
}

void TestRecorderManager::stopAndStartAgain()
{
    TQLiveRecorderManager manager(m_window.get());
    // The stop must come before the first cut (nine seconds in) even where
    // a thread-checked build takes seconds for its first frames.
    manager.setTiming(50, 180);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);
    QSignalSpy time(m_window.get(), &BoardWindow::recordVideoTimeUpdate_signal);

    manager.startRecord();
    QTRY_VERIFY_WITH_TIMEOUT(time.size() >= 100 && manager.currentSegment()->frameCount() >= 2, 30000);
    manager.stopRecord();
    const int stoppedAt = time.size();
    // A second stop while the segment finishes says stopped again; its file
    // is still copied once.
    manager.stopRecord();
    QCOMPARE(state.size(), 3);
    QCOMPARE(state.at(2).at(0).toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(time.size(), stoppedAt);

    // The count goes on, and the next cut still comes at 180.
    manager.startRecord();
    // A start while recording does not replace the running segment.
    TQScreenRecord *running = manager.currentSegment();
    manager.startRecord();
    QCOMPARE(manager.currentSegment(), running);
    QTRY_VERIFY_WITH_TIMEOUT(time.size() >= 181, 30000);
    QCOMPARE(time.at(stoppedAt).at(0).toInt(), stoppedAt + 1);
    // The cut segment is copied and the next one records (it may be the same
    // object again when the cut one finished before the restart).
    QTRY_VERIFY_WITH_TIMEOUT(finishedFiles().size() == 2 && manager.isRecording()
                                 && manager.currentSegment()->frameCount() >= 2,
                             60000);
    manager.stopRecord();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(finishedFiles().size(), 3);
}

void TestRecorderManager::stopRightAfterACut()
{
    TQLiveRecorderManager manager(m_window.get());
    manager.setTiming(300, 8);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);

    manager.startRecord();
    TQScreenRecord *first = manager.currentSegment();
    // The next segment records from the cut on; a stop right then ends it.
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentSegment() != first, 10000);
    QVERIFY(manager.isRecording());
    manager.stopRecord();
    QVERIFY(!manager.isTicking());
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(state.size(), 3);
    QCOMPARE(state.at(1).at(0).toBool(), true);
    QCOMPARE(state.at(2).at(0).toBool(), false);
    QCOMPARE(finishedFiles().size(), 2);

    // A start later records one segment, not two. The next regular cut is
    // put out of reach, so a slow machine's frames cannot meet it.
    manager.setTiming(300, 1000);
    manager.startRecord();
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentSegment()->frameCount() >= 2, 60000);
    TQScreenRecord *second = manager.currentSegment();
    QTRY_VERIFY(manager.recordedSeconds() >= 10);
    QCOMPARE(manager.currentSegment(), second);
    manager.stopRecord();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(finishedFiles().size(), 3);
}

void TestRecorderManager::segmentThatCannotStart()
{
    // A file where the recording folder should be: no segment file can be made.
    const QString recording = FileUtils::getRecordingDir();
    QVERIFY(QDir(recording).removeRecursively());
    QVERIFY(writeTestFile(recording, "in the way"));
    TQLiveRecorderManager manager(m_window.get());
    manager.setTiming(5, 180);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);

    manager.startRecord();
    QVERIFY(!manager.isRecording());
    QVERIFY(!manager.isTicking());
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QCOMPARE(allToastTexts(), QStringList{QStringLiteral("录制启动失败，请检查磁盘空间后重试")});
    QVERIFY(!m_window->capturing());
    QVERIFY(QFile::remove(recording));
}

void TestRecorderManager::cutWhoseSegmentCannotStart()
{
    TQLiveRecorderManager manager(m_window.get());
    manager.setAudioCapture(m_engine.get());
    // No cut until the folder is out of the way.
    manager.setTiming(100, 1000000);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);
    manager.startRecord();
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentSegment()->frameCount() >= 2, 30000);
    // Finished, the segment goes.
    const QString firstName = manager.currentSegment()->fileName();
    // The running file stays open where it was moved; no new one can be made
    // where the recording folder was.
    const QString recording = FileUtils::getRecordingDir();
    const QString away = recording + QStringLiteral(".away");
    QDir(away).removeRecursively();
    QVERIFY(QDir().rename(recording, away));
    struct Restore
    {
        QString recording, away;
        ~Restore()
        {
            QFile::remove(recording);
            QDir(away).removeRecursively();
            QDir().mkpath(recording);
        }
    } restore{recording, away};
    QVERIFY(writeTestFile(recording, "in the way"));
    // A cut soon.
    manager.setTiming(100, qMax(int(manager.recordedSeconds()) + 2, 30));
    const QString firstFile = away + '/' + QFileInfo(firstName).fileName();

    // The next segment opens its file on its own thread and says it could
    // not: the teacher is told as at a start that fails, nothing ticks or
    // captures any more, and the cut segment's file is finished whole.
    QTRY_VERIFY_WITH_TIMEOUT(state.size() >= 2, 30000);
    // Opening may take seconds on a loaded machine: no second cut meanwhile.
    manager.setTiming(100, 1000000);
    QTRY_VERIFY_WITH_TIMEOUT(state.size() == 3, 30000);
    QCOMPARE(state.at(1).at(0).toBool(), true);
    QCOMPARE(state.at(2).at(0).toBool(), false);
    QCOMPARE(allToastTexts(), QStringList{QStringLiteral("录制启动失败，请检查磁盘空间后重试")});
    QVERIFY(!manager.isTicking());
    QVERIFY(!m_window->capturing());
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRecording() && !TQScreenRecord::isWritingFile(firstName), 30000);
    const QString problem = playableProblem(firstFile);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestRecorderManager::copyFindsTheNameTaken()
{
    // What earlier cases handed over has gone through the uploader first: a
    // scan of "/record" would set the file in the way aside before the copy
    // meets it. The hand-over's results are taken now (each starts a scan),
    // then the uploads and retries they started run out.
    TQRecordingHandOver *handOver = TQRecordingHandOver::instance();
    handOver->waitForDone();
    QCoreApplication::sendPostedEvents(handOver, QEvent::MetaCall);
    QTRY_VERIFY_WITH_TIMEOUT(TQVideoUploder::instance()->isIdle() && entries(FileUtils::getRecordDir()).isEmpty(),
                             30000);
    TestClock clock(1700000000000);
    const QString name = QStringLiteral("7_11_101_1700000000000.mp4");
    const QString taken = FileUtils::getRecordDir() + '/' + name;
    QVERIFY(writeTestFile(taken, "earlier"));
    TestLogCapture log;
    TQLiveRecorderManager manager(m_window.get());

    manager.startRecord();
    QTRY_VERIFY(manager.currentSegment()->frameCount() >= 1);
    manager.stopRecord();
    const QString source = FileUtils::getRecordingDir() + '/' + name;
    const QString failed = QStringLiteral("copy %1=>%2 failed").arg(source, taken);
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages().filter(failed).isEmpty(), 30000);
    // The segment stays where it was written, whole; the earlier file is not
    // overwritten (the uploader may set it aside: it is no recording).
    QVERIFY(!manager.isRecording());
    const QString problem = playableProblem(source);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString earlier = QFile::exists(taken) ? taken : FileUtils::getRecordTempDir() + '/' + name;
    QCOMPARE(readTestFile(earlier), QByteArray("earlier"));
}

void TestRecorderManager::windowClosedWhileRecording()
{
    auto *window = new BoardWindow();
    QPointer<TQLiveRecorderManager> manager = new TQLiveRecorderManager(window);
    manager->setAudioCapture(m_engine.get());
    manager->startRecord();
    QTRY_VERIFY(manager->currentSegment()->frameCount() >= 2);

    // As the window closes: stop, take its queues away, go.
    manager->stopRecord();
    manager->onProcessQuit();
    delete window;
    QVERIFY(manager);
    // The last file still reaches "/record" and the uploader; then the
    // recorder is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!manager, 30000);
    QTRY_VERIFY(entries(FileUtils::getRecordingDir()).isEmpty());
    QTRY_VERIFY(entries(FileUtils::getRecordDir()).isEmpty() && finishedFiles().size() == 1);
}

void TestRecorderManager::leftoversHandedOn_data()
{
    QTest::addColumn<bool>("quits");
    // Killed while recording: the file stays in "/recording" until the scan.
    QTest::newRow("killed") << false;
    // Quit while recording: the file is handed on at the quit.
    QTest::newRow("quit") << true;
}

void TestRecorderManager::leftoversHandedOn()
{
    QFETCH(bool, quits);
    // Left from before: a file no FFmpeg reads.
    const QString recording = FileUtils::getRecordingDir();
    const QString broken = QStringLiteral("7_11_101_1000.mp4");
    QByteArray garbage;
    while (garbage.size() < 4096)
        garbage.append("not a recording ");
    QVERIFY(writeTestFile(recording + '/' + broken, garbage));

    QProcess child;
    TestChildProcess::start(child, quits ? QStringLiteral("record:quit") : QStringLiteral("record:kill"));
    QVERIFY(child.waitForStarted());
    QJsonObject report;
    QByteArray out;
    // Two seconds recorded: fragments have reached the file.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 out += child.readAllStandardOutput();
                                 const QList<QByteArray> lines = out.trimmed().split('\n');
                                 report = QJsonDocument::fromJson(lines.last()).object();
                                 return report.value("frames").toInt() >= 20 || child.state() == QProcess::NotRunning;
                             }()),
                             120000);
    const QString file = report.value("file").toString();
    QVERIFY2(startOf(file) > 1000, qPrintable(QString::fromUtf8(out + child.readAllStandardError())));
    if (quits) {
        // The poll above may already have seen a quick quit: waiting for a
        // process that has finished answers false, so wait only while it runs.
        if (child.state() != QProcess::NotRunning)
            QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.state(), QProcess::NotRunning);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // Finished and handed on before the process ended.
        QVERIFY(!QFile::exists(file));
        const QString problem = playableProblem(FileUtils::getRecordDir() + '/' + QFileInfo(file).fileName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        // A second of the picture has reached the file in whole fragments (a
        // loaded machine's encoder and muxer run behind the frames taken).
        QTRY_VERIFY_WITH_TIMEOUT(child.state() != QProcess::Running || [&] {
            const TestMedia::Span written = TestMedia::streamSpan(file, "v");
            return written.ok && written.end >= 1.0;
        }(), 120000);
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // SIGKILL: no trailer, no clean-up
        QVERIFY(child.waitForFinished());
        QVERIFY(QFile::exists(file));
    }

    // A segment of this process records meanwhile: its file is not touched.
    // Its cut never comes while the test runs (a loaded machine may take
    // longer than a short segment to check, copy and upload the leftover).
    TQLiveRecorderManager manager(m_window.get());
    manager.setTiming(50, 1000000);
    manager.startRecord();
    QTRY_VERIFY(manager.currentSegment()->frameCount() >= 1);
    const QString live = manager.currentSegment()->fileName();

    // The scan at sign-in.
    TQRecordingHandOver::instance()->recoverLeftovers();
    // A ceiling, not a wait: a loaded machine takes its time to check,
    // copy and upload.
    QTRY_VERIFY_WITH_TIMEOUT(m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord).size() == 1
                                 && entries(FileUtils::getRecordCacheDir()).size() == 1,
                             120000);
    const auto upload = m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord).first();
    QCOMPARE(UploadParts::textFields(upload).value("sketchNum").toLongLong(), startOf(file));
    const QString uploaded = FileUtils::getRecordCacheDir() + '/' + QFileInfo(file).fileName();
    const QString problem = playableProblem(uploaded);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // What was recorded before the kill or the quit is there.
    const TestMedia::Span video = TestMedia::streamSpan(uploaded, "v");
    QVERIFY2(video.ok && video.end >= 1.0, qPrintable(QString::number(video.end)));
    // Set aside whole, never deleted.
    QCOMPARE(readTestFile(FileUtils::getRecordTempDir() + '/' + broken), garbage);
    QCOMPARE(entries(recording), QStringList{QFileInfo(live).fileName()});
    QVERIFY(manager.isRecording());

    manager.stopRecord();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord).size(), 2);
}

void TestRecorderManager::classRecordedAndUploaded()
{
    // Left from before: a broken recording of this teacher (older than the
    // class), and another teacher's recording.
    const QString broken = QStringLiteral("7_11_101_1000.mp4");
    const QString otherTeacher = QStringLiteral("8_11_101_2000.mp4");
    QByteArray garbage;
    while (garbage.size() < 4096)
        garbage.append("not a recording ");
    QVERIFY(writeTestFile(FileUtils::getRecordDir() + '/' + broken, garbage));
    QVERIFY(writeTestFile(FileUtils::getRecordDir() + '/' + otherTeacher, garbage));
    // The first upload meets a server error.
    m_service.queueReply(ApiPaths::kPushCourseScheduleBinaryRecord, StandInService::Reply::raw("unavailable", 500));

    TQLiveRecorderManager manager(m_window.get());
    manager.setAudioCapture(m_engine.get());
    manager.setTiming(150, 1000000);
    // Cut at the 10th and the 20th tick and stopped at the 30th, each time
    // once the running segment has pictures and the one before it has been
    // handed on, or at the next tick that finds it so: a loaded machine
    // starts a segment's encoder, and finishes the cut one, later than ten
    // short ticks; a segment without pictures is no recording, and one cut
    // before the last was finished would be handed on before it.
    int cuts = 0;
    connect(m_window.get(), &BoardWindow::recordVideoTimeUpdate_signal, &manager, [&manager, &cuts](int seconds) {
        const TQScreenRecord *segment = manager.currentSegment();
        const bool ready = segment && segment->frameCount() >= 2 && !segment->isStopping()
                           && entries(FileUtils::getRecordingDir()).size() == 1;
        manager.setTiming(150, 1000000);
        if (!ready)
            return;
        if (cuts < 2 && seconds >= 10 * (cuts + 1)) {
            ++cuts;
            manager.setTiming(150, seconds); // the cut comes with this tick
        } else if (cuts == 2 && seconds >= 30) {
            manager.stopRecord();
        }
    });
    manager.startRecord();

    // Three segments, each accepted once, oldest first; the one that met the
    // error was kept in "/record" and sent again.
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRecording() && entries(FileUtils::getRecordCacheDir()).size() >= 3
                                 && entries(FileUtils::getRecordDir()) == QStringList{otherTeacher},
                             60000);
    const QStringList cached = entries(FileUtils::getRecordCacheDir());
    QCOMPARE(cached.size(), 3);
    QList<qint64> sent;
    for (const auto &request : m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord)) {
        const QMap<QString, QString> fields = UploadParts::textFields(request);
        QCOMPARE(fields.value("courseID"), QStringLiteral("11"));
        QCOMPARE(fields.value("courseScheduleID"), QStringLiteral("101"));
        sent << fields.value("sketchNum").toLongLong();
    }
    QCOMPARE(sent.size(), 4);
    QList<qint64> firstTries;
    for (qint64 start : sent)
        if (!firstTries.contains(start))
            firstTries << start;
    QVERIFY(std::is_sorted(firstTries.cbegin(), firstTries.cend()));
    // The one that met the error went twice; the others once.
    QCOMPARE(firstTries.size(), 3);
    QCOMPARE(sent.count(firstTries.at(0)) + sent.count(firstTries.at(1)) + sent.count(firstTries.at(2)), 4);
    QVERIFY(sent.count(firstTries.at(0)) <= 2 && sent.count(firstTries.at(1)) <= 2 && sent.count(firstTries.at(2)) <= 2);
    for (const QString &name : cached) {
        QVERIFY(firstTries.contains(name.section('_', 3).section('.', 0, 0).toLongLong()));
        const QString problem = playableProblem(FileUtils::getRecordCacheDir() + '/' + name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(entries(FileUtils::getRecordDir()), QStringList{otherTeacher});
    QCOMPARE(entries(FileUtils::getRecordTempDir()), QStringList{broken});
    QVERIFY(entries(FileUtils::getRecordingDir()).isEmpty());
}

namespace {

// The recording child: a class recorded through the manager until it is
// killed ("record:kill"), or until it has two seconds and quits
// ("record:quit"). Reports the frames taken and the file, ten times a second.
int childMain(const QString &mode)
{
    if (mode != QLatin1String("record:kill") && mode != QLatin1String("record:quit"))
        return 2;
    av_log_set_level(AV_LOG_ERROR);
    signInForRecording();
    BoardWindow window;
    window.setClockStamps(true);
    GeneratedEngine engine;
    while (!engine.hasAudioFrames())
        QThread::msleep(5);
    TQLiveRecorderManager manager(&window);
    manager.setAudioCapture(&engine);
    manager.startRecord();
    if (!manager.isRecording())
        return 3;
    const QString file = manager.currentSegment()->fileName();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const int frames = manager.currentSegment() ? manager.currentSegment()->frameCount() : 0;
        TestChildProcess::report(QJsonObject{{"frames", frames}, {"file", file}});
        if (frames >= 20 && mode == QLatin1String("record:quit"))
            QCoreApplication::quit();
    });
    report.start(100);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = TestChildProcess::childMode(argc, argv);
    QApplication app(argc, argv);
    if (!mode.isEmpty())
        return childMain(mode);
    TestRecorderManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordermanager.moc"

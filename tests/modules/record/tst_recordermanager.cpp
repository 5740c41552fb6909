// The class recorder on real segments (real threads, real FFmpeg) with a
// short tick: cuts and restarts, a stop and a start again, a segment that
// cannot start, a copy that finds its name taken, the window closing while
// recording, and a class recorded end to end into uploads to the stand-in
// service (order, a server error kept and retried, another teacher's file
// left alone, a broken file set aside). Every file is read with ffprobe.
#include "GeneratedCapture.h"
#include "StandInService.h"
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
#include "modules/record/TQScreenRecord.h"
#include "modules/record/TQVideoUploder.h"
#include "platform/http/ApiPaths.h"
#include "utils/FileUtils.h"
#include "utils/GlobalConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

extern "C" {
#include <libavutil/log.h>
}

namespace {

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
    void stopAndStartAgain();
    void stopRightAfterACutCancelsTheRestart();
    void segmentThatCannotStart();
    void copyFindsTheNameTaken();
    void windowClosedWhileRecording();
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
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "7"}}}});
    delete TQDataModelBean::m_pOngoingCourse;
    auto *course = new CourseDetailBean(QJsonObject{});
    course->course_id = "11";
    course->course_schedule_id = "101";
    TQDataModelBean::m_pOngoingCourse = course;
    TQVideoUploder::instance()->setRetryDelay(50, 50);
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
    // The cut at 180; the next segment from the tick after.
    QTRY_VERIFY_WITH_TIMEOUT(time.size() >= 181, 30000);
    QTRY_VERIFY(manager.currentSegment() != first && manager.currentSegment()->frameCount() >= 2);
    manager.stopRecord();
    QVERIFY(!manager.isTicking());
    QVERIFY(time.size() < 360);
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

void TestRecorderManager::stopRightAfterACutCancelsTheRestart()
{
    TQLiveRecorderManager manager(m_window.get());
    // Ticks long enough to stop between the cut and the restart.
    manager.setTiming(300, 8);
    QSignalSpy state(m_window.get(), &BoardWindow::recordVideoRecordState_signal);

    manager.startRecord();
    TQScreenRecord *first = manager.currentSegment();
    QTRY_VERIFY_WITH_TIMEOUT(manager.isRestartPending(), 10000);
    manager.stopRecord();
    QVERIFY(!manager.isRestartPending());
    QVERIFY(!manager.isTicking());
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QTest::qWait(400);
    QCOMPARE(manager.currentSegment(), first);
    QVERIFY(!manager.isRecording());
    QCOMPARE(state.size(), 2);
    QCOMPARE(finishedFiles().size(), 1);

    // A start later records one segment, not two. The next regular cut is
    // put out of reach, so a slow machine's frames cannot meet it.
    manager.setTiming(300, 1000);
    manager.startRecord();
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentSegment()->frameCount() >= 2, 60000);
    TQScreenRecord *second = manager.currentSegment();
    QTest::qWait(350);
    QCOMPARE(manager.currentSegment(), second);
    manager.stopRecord();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), 60000);
    QCOMPARE(finishedFiles().size(), 2);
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

void TestRecorderManager::copyFindsTheNameTaken()
{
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
    manager.setTiming(150, 10);
    // Stopped at the 30th tick, before its cut.
    connect(m_window.get(), &BoardWindow::recordVideoTimeUpdate_signal, &manager, [&manager](int seconds) {
        if (seconds == 30)
            manager.stopRecord();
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

QTEST_MAIN(TestRecorderManager)
#include "tst_recordermanager.moc"

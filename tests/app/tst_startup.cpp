// Starts the real program as a user would: the start-up log, the refusal of a
// second copy (its box answered by the autoanswer plugin loaded into it), a
// new start after the first copy was killed, and many starts in a row.
#include "HangGuard.h"
#include "ServiceFixtures.h"
#include "ProgramHome.h"
#include "StandInService.h"
#include "TestPictures.h"
#include "TiedChild.h"

#include "utils/storage/FileUtils.h"
#include "utils/startup/SingleInstance.h"
#include "utils/startup/SystemInfo.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QString kBoxLine = QStringLiteral("autoanswer: box [Veltro] [检测到Veltro正在运行，请不要重复打开] [确定]");
const QString kSystemInfo = QStringLiteral("======System Info======");

// The console copy of one CLog line starts with its stamp and level tag.
const QRegularExpression kStamp(QStringLiteral(R"((?m)^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(?:DEBUG|LOG|ERROR)\] )"));

struct Running
{
    std::unique_ptr<QProcess> process;
    QString output;

    QString read()
    {
        output += QString::fromUtf8(process->readAll());
        return output;
    }
    bool waitFor(const QString &needle, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!read().contains(needle)) {
            if (deadline.hasExpired() || process->state() == QProcess::NotRunning)
                return read().contains(needle);
            process->waitForReadyRead(100);
        }
        return true;
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startLogsInOrder();
    void mainWindowStartsWithoutAccount();
    void signInLoadsNoClassCode();
    void newcomerMissesNoCache();
    void secondCopyIsRefused_data();
    void secondCopyIsRefused();
    void copiesExcludeEachOtherByDataFolder_data();
    void copiesExcludeEachOtherByDataFolder();
    void startSucceedsAfterFirstCopyWasKilled();
    void lockNoCopyHolds_data();
    void lockNoCopyHolds();
    void startsInARowNeverCrash();
    void cleanupTestCase();

private:
    Running start(const QStringList &extraEnvironment = QStringList(), const QStringList &asUser = QStringList());
    // What the started program asks the service goes here, never further.
    StandInService m_service;
    Running m_first;
};

Running TestStartup::start(const QStringList &extraEnvironment, const QStringList &asUser)
{
    Running running;
    running.process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : extraEnvironment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    running.process->setProcessEnvironment(environment);
    running.process->setProcessChannelMode(QProcess::MergedChannels);
    // The program ends with the test, however the test ends.
    if (asUser.isEmpty()) {
        TiedChild::start(*running.process, qEnvironmentVariable("VELTRO_APP_BINARY"), QStringList());
    } else {
        running.process->start(QStringLiteral("setpriv"),
                               asUser + TiedChild::arguments(qEnvironmentVariable("VELTRO_APP_BINARY"), {}));
    }
    return running;
}

void TestStartup::initTestCase()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELTRO_APP_BINARY")));
    // The runtime folder must be private, or Qt falls back to a shared one and
    // this test would meet copies started by other tests.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(QDir().mkpath(runtimeDir));
    QVERIFY(QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(singleInstanceLockPath().startsWith(FileUtils::getAppDataDir() + QLatin1Char('/')),
             qPrintable(singleInstanceLockPath()));

    QVERIFY(m_service.listen());
    ServiceFixtures::pointClientAt(m_service.baseUrl());

    m_first = start();
    QVERIFY(m_first.process->waitForStarted(5000));
    QVERIFY2(m_first.waitFor(QStringLiteral("desktop rect:"), kHangGuardMs), qPrintable(m_first.output));
}

void TestStartup::startLogsInOrder()
{
    const QString output = m_first.read();
    QStringList messages = output.split(kStamp);
    messages.removeFirst(); // what Qt printed before the first log line
    for (QString &message : messages)
        message.chop(1); // the console's own line end

    const QStringList startUp = {QStringLiteral("program running"),
                                 QStringLiteral("main.cpp main (178) SetUnhandledExceptionFilter"),
                                 QStringLiteral("not defined VELTRO_ROLE_STUDENT"),
                                 QStringLiteral("defined VELTRO_ROLE_TEACHER"), kSystemInfo};
    int at = -1;
    for (const QString &line : startUp) {
        const int next = messages.indexOf(line, at + 1);
        QVERIFY2(next > at, qPrintable(QStringLiteral("missing or out of order: %1\n%2").arg(line, output)));
        at = next;
    }
    QVERIFY(!output.contains(QStringLiteral("check singleton failed")));

    // The eight probes follow in their order. The remote configuration is
    // asked for before them, and its reply, landing meanwhile on a busy
    // machine, logs its own line among them: the probes' order is judged.
    QStringList probes = messages.mid(at + 1);
    probes.erase(std::remove_if(probes.begin(), probes.end(),
                                [](const QString &line) { return line.startsWith(QStringLiteral("CHttpClient::")); }),
                 probes.end());
    QVERIFY2(probes.size() >= 8, qPrintable(output));
    probes = probes.mid(0, 8);
    QCOMPARE(probes.at(0), getHostName());
    QCOMPARE(probes.at(1), getCpuName());
    QCOMPARE(probes.at(2), getGpuName());
    QCOMPARE(probes.at(3), getOsVersion());
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^ \d+\.\d\d GB / \d+\.\d\d GB$)")).match(probes.at(4)).hasMatch(),
             qPrintable(probes.at(4)));
    // Qt's multimedia back-ends may print their own complaints (no sound
    // server, say) straight to the console while the camera and sound
    // devices are listed; they land after the probe's line, not in it.
    QVERIFY2(probes.at(5).startsWith(getCameraInfo()), qPrintable(probes.at(5)));
    QVERIFY2(probes.at(6).startsWith(getAudioInfo()), qPrintable(probes.at(6)));
    QCOMPARE(probes.at(7), getDesktopRect());
}

// The sign-in window needs none of the class code, nor the media, QR-code and
// X11 libraries it brings: they are loaded at class entry. Its form is drawn
// without the controls' library.
void TestStartup::signInLoadsNoClassCode()
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_first.process->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    QVERIFY(mapped.contains(QLatin1String("/libveltro_core.so")));
    for (const char *library : {"/libveltro_class.so", "/libavcodec.so", "/libavdevice.so", "/libopencv_videoio.so",
                                "/libopencv_core.so", "/libQt5Multimedia.so", "/libGLX_mesa.so", "/libqrencode.so",
                                "/libQt5X11Extras.so", "/libQt5QuickTemplates2.so"})
        QVERIFY2(!mapped.contains(QLatin1String(library)), library);
}

// A newcomer's first start, in a fresh home: no class has left a list of
// students' files to clear yet, and a cache not written yet is no fault, so
// the start says nothing of it as an error.
void TestStartup::newcomerMissesNoCache()
{
    ProgramHome home(QStringLiteral("newcomer"), m_service.baseUrl());
    QVERIFY(home.isValid());
    Running newcomer = start(home.environment());
    const bool started = newcomer.waitFor(QStringLiteral("desktop rect:"), kHangGuardMs);
    const QString output = newcomer.read();
    newcomer.process->kill();
    newcomer.process->waitForFinished(5000);
    QVERIFY2(started, qPrintable(output));
    QVERIFY(!QFile::exists(home.path() + QStringLiteral("/data/VeltroTeacher/Resource/students.list")));
    const QStringList errors = output.split(QLatin1Char('\n')).filter(QStringLiteral("[ERROR]"));
    QVERIFY2(errors.filter(QStringLiteral("students.list")).isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestStartup::mainWindowStartsWithoutAccount()
{
    // No stored account: the sign-in page, and the remote configuration
    // asked of the stand-in only.
    QVERIFY2(m_first.waitFor(QStringLiteral("mainWindow::checkLogin phonenumber , userID , token "), 5000),
             qPrintable(m_first.output));
    QTRY_COMPARE(m_service.requestsTo(QStringLiteral("biz_mv/edu/config/appRemoteConfig")).size(), 1);
    QCOMPARE(m_service.requestsTo(QStringLiteral("biz_mv/edu/user/loginCheck")).size(), 0);
}

void TestStartup::secondCopyIsRefused_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("button") << "first";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void TestStartup::secondCopyIsRefused()
{
    QFETCH(QString, answer);
    QVERIFY(m_first.process->state() == QProcess::Running);

    Running second = start({QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH"),
                            QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroautoanswer:") + answer});
    QVERIFY(second.process->waitForFinished(kHangGuardMs));
    const QString output = second.read();
    QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process->exitCode(), 255); // -1
    QVERIFY2(output.contains(QStringLiteral("program running check singleton failed")), qPrintable(output));
    QVERIFY2(output.contains(kBoxLine), qPrintable(output));
    // Nothing after the refusal: no crash handler, no window, no system information.
    QVERIFY(!output.contains(QStringLiteral("SetUnhandledExceptionFilter")));
    QVERIFY(!output.contains(kSystemInfo));
    // The first copy is untouched.
    QVERIFY(m_first.process->state() == QProcess::Running);
}

// The lock guards the data folder: a second copy under another runtime
// folder (another login, `su -`) over the same data is refused and clears
// nothing of the running copy's, while a copy over other data starts beside it.
void TestStartup::copiesExcludeEachOtherByDataFolder_data()
{
    QTest::addColumn<bool>("sameData");
    QTest::newRow("same data folder, other runtime folder") << true;
    QTest::newRow("other data folder, same runtime folder") << false;
}

void TestStartup::copiesExcludeEachOtherByDataFolder()
{
    QFETCH(bool, sameData);
    QVERIFY(m_first.process->state() == QProcess::Running);
    // What a start's clean-up would take from the running copy.
    const QString unfinished = FileUtils::getResourceDir() + QStringLiteral("/held-by-the-first-copy.part");
    QFile part(unfinished);
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.close();

    ProgramHome other(QStringLiteral("second"), m_service.baseUrl());
    QVERIFY(other.isValid());
    QStringList environment = other.environment();
    if (sameData) {
        environment.replaceInStrings(QRegularExpression(QStringLiteral("^XDG_DATA_HOME=.*")),
                                     QStringLiteral("XDG_DATA_HOME=") + qEnvironmentVariable("XDG_DATA_HOME"));
    } else {
        environment.replaceInStrings(QRegularExpression(QStringLiteral("^XDG_RUNTIME_DIR=.*")),
                                     QStringLiteral("XDG_RUNTIME_DIR=") + qEnvironmentVariable("XDG_RUNTIME_DIR"));
    }
    environment << QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH")
                << QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroautoanswer:first");
    Running second = start(environment);
    if (sameData) {
        QVERIFY(second.process->waitForFinished(kHangGuardMs));
        const QString output = second.read();
        QCOMPARE(second.process->exitCode(), 255);
        QVERIFY2(output.contains(QStringLiteral("another copy is running over the data folder ")
                                 + FileUtils::getAppDataDir()),
                 qPrintable(output));
        QVERIFY2(output.contains(kBoxLine), qPrintable(output));
    } else {
        const bool started = second.waitFor(kSystemInfo, kHangGuardMs);
        const QString output = second.read();
        second.process->kill();
        second.process->waitForFinished(5000);
        QVERIFY2(started, qPrintable(output));
        QVERIFY(!output.contains(QStringLiteral("check singleton failed")));
    }
    QVERIFY(QFile::exists(unfinished));
    QVERIFY(QFile::remove(unfinished));
    QVERIFY(m_first.process->state() == QProcess::Running);
}

void TestStartup::startSucceedsAfterFirstCopyWasKilled()
{
    m_first.process->kill();
    QVERIFY(m_first.process->waitForFinished(5000));
    QCOMPARE(m_first.process->exitStatus(), QProcess::CrashExit);
    // The lock file stays behind; only the lock went with the process.
    QVERIFY(QFile::exists(singleInstanceLockPath()));

    Running next = start();
    const bool started = next.waitFor(kSystemInfo, kHangGuardMs);
    const QString output = next.read();
    next.process->kill();
    next.process->waitForFinished(5000);
    QVERIFY2(started, qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("check singleton failed")));
}

// A lock file no running copy holds is no running copy: the program starts
// over a folder in the file's place, a file left by a start under another user
// (the test runs as root, so the program runs as "nobody" beside root's file)
// and a file system without locks, and a second copy in the same state is
// still refused while it runs. A link in the file's place is replaced by the
// file, never followed: nothing is created or locked where it points. A lock
// file that cannot be opened nor replaced (a link in a folder not the user's)
// stops the start with a box that names the file and what failed, never with
// the box of a running copy.
void TestStartup::lockNoCopyHolds_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("starts");
    QTest::newRow("folder in the file's place") << "folder" << true;
    QTest::newRow("file left by another user") << "stranger" << true;
    QTest::newRow("file system without locks") << "nolocks" << true;
    QTest::newRow("link to itself") << "loop" << true;
    QTest::newRow("dangling link out of the data folder") << "dangling" << true;
    QTest::newRow("link to a file outside") << "outside" << true;
    QTest::newRow("link in a folder not the user's") << "foreign link" << false;
}

void TestStartup::lockNoCopyHolds()
{
    QFETCH(QString, state);
    QFETCH(bool, starts);
    ProgramHome home(QStringLiteral("lock"), m_service.baseUrl());
    QVERIFY(home.isValid());
    const QString dataFolder = home.path() + QStringLiteral("/data/VeltroTeacher");
    const QString lockPath = dataFolder + QStringLiteral("/Veltro.lock");
    // Where a link in the lock file's place points: outside the data folder.
    const QString outside = home.path() + QStringLiteral("/outside.lock");
    QStringList environment = home.environment();
    environment << QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH")
                << QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroautoanswer:first");
    QStringList asUser;
    if (state == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath));
    } else if (state == QLatin1String("stranger")) {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        file.close();
        // Everything else of the home is the user's own, as a sudo start
        // leaves it.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"),
                                   {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path()}),
                 0);
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("0:0"), lockPath}) == 0);
        asUser = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")};
    } else if (state == QLatin1String("nolocks")) {
        environment << QStringLiteral("LD_PRELOAD=") + qEnvironmentVariable("VELTRO_NO_LOCKS_SHIM")
                    << QStringLiteral("VELTRO_NO_LOCKS_UNDER=") + dataFolder;
    } else if (state == QLatin1String("loop")) {
        QVERIFY(QFile::link(lockPath, lockPath));
    } else if (state == QLatin1String("dangling")) {
        QVERIFY(QFile::link(outside, lockPath));
    } else if (state == QLatin1String("outside")) {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("kept"), qint64(4));
        file.close();
        QVERIFY(QFile::link(outside, lockPath));
    } else {
        // The user's own home but for the data folder, which another made and
        // left a link in: the link cannot be removed.
        QVERIFY(QFile::link(outside, lockPath));
        QCOMPARE(QProcess::execute(QStringLiteral("chown"),
                                   {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path()}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-h"), QStringLiteral("0:0"),
                                                              dataFolder, lockPath}),
                 0);
        asUser = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")};
    }

    const QString boxPicture = home.path() + QStringLiteral("/box.png");
    if (!starts)
        environment << QStringLiteral("VELTRO_AUTOANSWER_GRAB=") + boxPicture;
    Running first = start(environment, asUser);
    if (!starts) {
        QVERIFY(first.process->waitForFinished(kHangGuardMs));
        const QString output = first.read();
        QCOMPARE(first.process->exitCode(), 255);
        QVERIFY2(output.contains(QStringLiteral("autoanswer: box [Veltro] [Veltro无法打开它的锁文件")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("文件：") + lockPath + QLatin1Char('\n')), qPrintable(output));
        // The reason in the teacher's words, as every other text of the
        // program; the system's English text goes to the log only.
        QVERIFY2(output.contains(QStringLiteral("原因：没有权限]")), qPrintable(output));
        const QString systemText = QString::fromLocal8Bit(std::strerror(EACCES));
        QVERIFY2(output.contains(QStringLiteral("failed: ") + systemText), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("原因：") + systemText), qPrintable(output));
        QVERIFY(!QFile::exists(outside));
        // The box as she saw it, to be looked at.
        const QImage box(boxPicture);
        QVERIFY2(!box.isNull(), qPrintable(boxPicture));
        QVERIFY(!saveTestPicture(box, QStringLiteral("startup_lock_failure_box")).isEmpty());
        QVERIFY(!output.contains(kBoxLine));
        QVERIFY(!output.contains(QStringLiteral("another copy is running")));
        QVERIFY(!output.contains(kSystemInfo));
        return;
    }
    const bool started = first.waitFor(kSystemInfo, kHangGuardMs);
    QVERIFY2(started, qPrintable(first.read()));
    QVERIFY2(!first.read().contains(QStringLiteral("autoanswer: box")), qPrintable(first.read()));
    if (state == QLatin1String("stranger"))
        QCOMPARE(QFileInfo(lockPath).ownerId(), 65534u);
    if (state == QLatin1String("nolocks"))
        QVERIFY2(first.read().contains(QStringLiteral("takes no locks; locking ")), qPrintable(first.read()));
    if (QStringList{QStringLiteral("loop"), QStringLiteral("dangling"), QStringLiteral("outside")}.contains(state)) {
        QVERIFY(!QFileInfo(lockPath).isSymLink());
        QVERIFY(QFileInfo(lockPath).isFile());
        QCOMPARE(QFile::exists(outside), state == QLatin1String("outside"));
        if (state == QLatin1String("outside")) {
            QFile file(outside);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("kept"));
        }
    }

    Running second = start(environment, asUser);
    QVERIFY(second.process->waitForFinished(kHangGuardMs));
    const QString output = second.read();
    QCOMPARE(second.process->exitCode(), 255);
    QVERIFY2(output.contains(kBoxLine), qPrintable(output));
    QVERIFY(first.process->state() == QProcess::Running);
    first.process->kill();
    first.process->waitForFinished(5000);
}

// Starts one after another, a few at a time, each a newcomer's in a fresh
// home: every one reaches its first frame. A crash at start that comes once
// in some hundreds of starts needs thousands to show: VELTRO_STARTS sets how
// many (a loop outside CI); CI runs two dozen.
void TestStartup::startsInARowNeverCrash()
{
    const int starts = qEnvironmentVariableIsSet("VELTRO_STARTS") ? qEnvironmentVariableIntValue("VELTRO_STARTS") : 24;
    constexpr int kAtOnce = 3;
    struct Start
    {
        std::unique_ptr<ProgramHome> home;
        Running running;
        int index = 0;
        bool shown = false;
    };
    std::vector<std::unique_ptr<Start>> all;
    int begun = 0;
    int shown = 0;
    QString failure;
    QEventLoop loop;
    QTimer hangGuard;
    hangGuard.setSingleShot(true);
    QObject::connect(&hangGuard, &QTimer::timeout, &loop, [&] {
        failure = QStringLiteral("no first frame within the hang guard");
        loop.quit();
    });

    std::function<void()> launch = [&] {
        all.push_back(std::make_unique<Start>());
        Start *at = all.back().get();
        at->index = ++begun;
        at->home = std::make_unique<ProgramHome>(QStringLiteral("start"), m_service.baseUrl());
        at->running = start(at->home->environment());
        QProcess *process = at->running.process.get();
        QObject::connect(process, &QProcess::readyRead, &loop, [at, process] {
            // After the first frame, with the machine's description.
            if (!at->shown && at->running.read().contains(QStringLiteral("desktop rect:"))) {
                at->shown = true;
                process->kill();
            }
        });
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&, at] {
            if (!at->shown && failure.isEmpty()) {
                const QProcess &ended = *at->running.process;
                failure = QStringLiteral("start %1 %2 before its first frame:\n%3")
                              .arg(at->index)
                              .arg(ended.exitStatus() == QProcess::CrashExit
                                       ? QStringLiteral("crashed")
                                       : QStringLiteral("ended with %1").arg(ended.exitCode()))
                              .arg(at->running.read());
                QDir dumps(at->home->path() + QStringLiteral("/data/VeltroTeacher/dmp"));
                for (const QString &dump : dumps.entryList(QDir::Files)) {
                    QFile file(dumps.filePath(dump));
                    if (file.open(QIODevice::ReadOnly))
                        failure += QString::fromUtf8(file.read(4000));
                }
            }
            if (!failure.isEmpty()) {
                loop.quit();
                return;
            }
            at->home.reset();
            hangGuard.start(kHangGuardMs);
            if (++shown == starts)
                loop.quit();
            else if (begun < starts)
                launch();
        });
    };
    hangGuard.start(kHangGuardMs);
    for (int i = 0; i < std::min(kAtOnce, starts); ++i)
        launch();
    loop.exec();
    for (const auto &entry : all) {
        entry->running.process->kill();
        entry->running.process->waitForFinished(5000);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shown, starts);
    qInfo("%d starts, each to its first frame", shown);
}

void TestStartup::cleanupTestCase()
{
    if (m_first.process && m_first.process->state() != QProcess::NotRunning) {
        m_first.process->kill();
        m_first.process->waitForFinished(5000);
    }
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

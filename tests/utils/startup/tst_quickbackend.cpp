// The scene graph's choice as a user's starts meet it: the OpenGL probe
// program (shell scripts in its place that answer, fail, hang or wait to be
// released), the answer kept between starts in the data folder, and the
// probe asked again after the first frame on a thread of its own.
#include "utils/startup/GlProbeRecheck.h"
#include "utils/startup/GlProbeRecord.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/startup/QuickBackend.h"

#include "HangGuard.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestQuickBackend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void softwareRenderers_data();
    void softwareRenderers();
    void explicitChoiceStands_data();
    void explicitChoiceStands();
    void choiceWithoutEnvironment();
    void childAnswersAsThisProcess();
    void childWithoutAnswer_data();
    void childWithoutAnswer();
    void answerIsKeptForLaterStarts_data();
    void answerIsKeptForLaterStarts();
    void olderFailureMarkStands();
    void changedMachineProbesAgain_data();
    void changedMachineProbesAgain();
    void probeAfterFirstFrameOffGuiThread();
    void probeAfterFirstFrameEndsWithItsOwner();
    void offscreenWithoutDisplayAsksNoProbe();
};

namespace {

// An executable shell script in dir.
QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A probe that leaves `marker` behind when it runs, then answers `renderer`.
QString markingProbe(const QTemporaryDir &dir, const QString &marker, const QByteArray &renderer)
{
    return script(dir, marker + QStringLiteral(".sh"),
                  "touch '" + dir.filePath(marker).toLocal8Bit() + "'\necho '" + renderer + "'");
}

// The environment as a user's start on X11 meets it: no backend chosen
// there, and the X11 platform asked for; the test's own restored after.
class UserEnvironment
{
public:
    UserEnvironment()
        : m_backend(qgetenv("QT_QUICK_BACKEND"))
        , m_platform(qgetenv("QT_QPA_PLATFORM"))
    {
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QMLSCENE_DEVICE");
        qunsetenv("QT_XCB_GL_INTEGRATION");
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ~UserEnvironment()
    {
        restore("QT_QUICK_BACKEND", m_backend);
        restore("QT_QPA_PLATFORM", m_platform);
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    const QByteArray m_backend;
    const QByteArray m_platform;
};

// A start: the probe started early when it must be, then the choice.
QString startAs(const QString &program, int timeoutMs = kHangGuardMs)
{
    UserEnvironment environment;
    startGlProbeEarly(program, timeoutMs);
    return chooseQuickBackend();
}

QJsonObject keptAnswer()
{
    QFile file(GlProbeRecord::path());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

bool writeKeptAnswer(const QJsonObject &object)
{
    QFile file(GlProbeRecord::path());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(object).toJson()) > 0;
}

// The processes this one started that still run (or wait to be reaped).
QSet<qint64> childProcesses()
{
    QSet<qint64> children;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1) == self)
            children.insert(entry.toLongLong());
    }
    return children;
}

const QByteArray kGpu = "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2";

} // namespace

// Each test starts as a newcomer: nothing kept.
void TestQuickBackend::init()
{
    QFile::remove(GlProbeRecord::path());
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QString()));
}

void TestQuickBackend::softwareRenderers_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QStringLiteral("softpipe") << true;
    QTest::newRow("swrast") << QStringLiteral("Mesa DRI swrast") << true;
    QTest::newRow("classic rasterizer") << QStringLiteral("Software Rasterizer") << true;
    QTest::newRow("intel") << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("nvidia") << QStringLiteral("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    QTest::newRow("amd") << QStringLiteral("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)") << false;
    QTest::newRow("virgl") << QStringLiteral("virgl") << false;
}

void TestQuickBackend::softwareRenderers()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(isSoftwareGlRenderer(renderer), software);
}

void TestQuickBackend::explicitChoiceStands_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("backend");
    QTest::addColumn<QByteArray>("integration");
    QTest::newRow("openvg") << QByteArray("QT_QUICK_BACKEND") << QByteArray("openvg") << QByteArray();
    // Drawing in software, the X11 platform loads no OpenGL either.
    QTest::newRow("software") << QByteArray("QT_QUICK_BACKEND") << QByteArray("software") << QByteArray("none");
    QTest::newRow("older name") << QByteArray("QMLSCENE_DEVICE") << QByteArray("softwarecontext")
                                << QByteArray("none");
}

void TestQuickBackend::explicitChoiceStands()
{
    // The test run sets QT_QUICK_BACKEND=software; a choice of the user's
    // own is left to Qt, whatever OpenGL the machine has, and no probe runs.
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, backend);
    QFETCH(QByteArray, integration);
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qputenv(variable.constData(), backend);
    const QString before = QQuickWindow::sceneGraphBackend();
    startGlProbeEarly(markingProbe(dir, QStringLiteral("probed"), kGpu));
    const QString line = chooseQuickBackend();
    const QByteArray integrationSet = qgetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv(variable.constData());
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qputenv("QT_QUICK_BACKEND", saved);
    QCOMPARE(line, QStringLiteral("quick backend: %1, as set in the environment").arg(QString::fromLatin1(backend)));
    QCOMPARE(QQuickWindow::sceneGraphBackend(), before);
    QCOMPARE(integrationSet, integration);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("probed"))));
}

void TestQuickBackend::choiceWithoutEnvironment()
{
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QMLSCENE_DEVICE");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    const QString renderer = probeGlRenderer();
    const QString line = chooseQuickBackend();
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");
    qputenv("QT_QUICK_BACKEND", saved);
    qunsetenv("QT_XCB_GL_INTEGRATION");
    QVERIFY2(line.contains(renderer), qPrintable(line));
    if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
        QVERIFY2(line.startsWith(QStringLiteral("quick backend: software")), qPrintable(line));
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
        // Nothing may load an OpenGL driver later on.
        QCOMPARE(integration, QByteArray("none"));
    } else {
        QVERIFY2(line.startsWith(QStringLiteral("quick backend: OpenGL")), qPrintable(line));
        QVERIFY(integration.isEmpty());
    }
}

// The child is the probe program (or this test program, started again with
// the probe's variable): it answers what this process finds, and this
// process loads no driver.
void TestQuickBackend::childAnswersAsThisProcess()
{
    QCOMPARE(probeGlRendererInChild(), probeGlRenderer());
    QCOMPARE(probeGlRendererInChild(QCoreApplication::applicationFilePath()), probeGlRenderer());

    // What the child prints is the answer; it is told it is the probe.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("probe.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho \"llvmpipe (probe $VELTRO_GL_PROBE)\"\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(probeGlRendererInChild(script), QStringLiteral("llvmpipe (probe 1)"));
}

void TestQuickBackend::childWithoutAnswer_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("fails") << QStringLiteral("/bin/false");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/veltro-probe");
}

void TestQuickBackend::childWithoutAnswer()
{
    QFETCH(QString, program);
    QCOMPARE(probeGlRendererInChild(program), QString());
}

// A probe's answer is kept: the next start uses it at once and runs no
// probe (a real GPU's would answer otherwise here). One that crashes, hangs
// or ends with an error means software drawing, and is kept as a failure.
// One that cannot be started is asked again next time.
void TestQuickBackend::answerIsKeptForLaterStarts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // as kept; empty: nothing kept
    QTest::addColumn<QString>("nextStart");
    // Only the hanging probe is given the short wait a user's start gives
    // it; the others answer in time however loaded the machine is.
    QTest::addColumn<int>("timeoutMs");
    const QString failedEarlier = QStringLiteral("quick backend: software, OpenGL probe failed at an earlier start");
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << QStringLiteral("failed") << failedEarlier
                             << kHangGuardMs;
    QTest::newRow("hangs") << QByteArray("exec sleep 60") << QStringLiteral("failed") << failedEarlier << 1500;
    QTest::newRow("error exit") << QByteArray("exit 3") << QStringLiteral("failed") << failedEarlier
                                << kHangGuardMs;
    QTest::newRow("no OpenGL") << QByteArray("exit 0") << QStringLiteral("answered")
                               << QStringLiteral("quick backend: software, OpenGL renderer none, as probed at an "
                                                 "earlier start") << kHangGuardMs;
    QTest::newRow("llvmpipe") << QByteArray("echo 'llvmpipe (LLVM 15.0.6, 256 bits)'") << QStringLiteral("answered")
                              << QStringLiteral("quick backend: software, OpenGL renderer llvmpipe (LLVM 15.0.6, 256 "
                                                "bits), as probed at an earlier start") << kHangGuardMs;
    QTest::newRow("missing") << QByteArray() << QString()
                             << QStringLiteral("quick backend: OpenGL, renderer ") + QString::fromLatin1(kGpu)
                             << kHangGuardMs;
}

void TestQuickBackend::answerIsKeptForLaterStarts()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, nextStart);
    QFETCH(int, timeoutMs);
    QTemporaryDir dir;
    const QString probe = body.isEmpty() ? dir.filePath(QStringLiteral("none")) : script(dir, QStringLiteral("probe.sh"), body);

    const QString first = startAs(probe, timeoutMs);
    QVERIFY2(first.startsWith(QStringLiteral("quick backend: software, OpenGL renderer ")), qPrintable(first));
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    QVERIFY(!glProbeAnswerWasKept());
    QCOMPARE(keptAnswer().value(QStringLiteral("outcome")).toString(), outcome);

    const QString line = startAs(markingProbe(dir, QStringLiteral("probed"), kGpu));
    QCOMPARE(line, nextStart);
    QCOMPARE(glProbeAnswerWasKept(), !outcome.isEmpty());
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("probed"))), outcome.isEmpty());
    // The older starts' mark of a failure is not written any more.
    QCOMPARE(GlobalConfig::value(QStringLiteral("gl_probe")).toString(), QString());
}

// Starts before the answer was kept marked a failed probe in the settings:
// it still means software drawing at once, and the probe is asked again
// after the first frame. The probe started early (the mark is read with the
// settings, after it) is stopped then, not left running: whether it ran a
// little before that is the machine's timing.
void TestQuickBackend::olderFailureMarkStands()
{
    QTemporaryDir dir;
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QStringLiteral("failed")));
    const QSet<qint64> before = childProcesses();
    QCOMPARE(startAs(script(dir, QStringLiteral("silent.sh"), "exec sleep 600")),
             QStringLiteral("quick backend: software, OpenGL probe failed at an earlier start"));
    QVERIFY(glProbeAnswerWasKept());
    QCOMPARE(childProcesses() - before, QSet<qint64>());
}

// The kept answer is for the machine it was made on: another driver (its
// files changed, or another driver named in the kept answer), another Qt or
// another platform probes again and uses the new answer.
void TestQuickBackend::changedMachineProbesAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << QString();
    QTest::newRow("driver file updated") << QStringLiteral("file");
    QTest::newRow("driver") << QStringLiteral("driver");
    QTest::newRow("Qt version") << QStringLiteral("qt");
    QTest::newRow("platform") << QStringLiteral("platform");
}

void TestQuickBackend::changedMachineProbesAgain()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    // The probe names the files its driver is made of after the renderer;
    // any file stands for one.
    const QString driverFile = script(dir, QStringLiteral("swrast_dri.so"), "driver");
    QFile driver(driverFile);
    const QString first = script(dir, QStringLiteral("first.sh"), "echo llvmpipe; echo '" + driverFile.toLocal8Bit() + "'");
    QCOMPARE(startAs(first), QStringLiteral("quick backend: software, OpenGL renderer llvmpipe"));
    QJsonObject kept = keptAnswer();
    QCOMPARE(kept.value(QStringLiteral("driver_files")).toArray(), QJsonArray({driverFile}));

    if (change == QLatin1String("file")) {
        QVERIFY(driver.open(QIODevice::Append));
        driver.write(" updated");
        driver.close();
    } else if (!change.isEmpty()) {
        kept.insert(change, kept.value(change).toString() + QStringLiteral(" elsewhere"));
        QVERIFY(writeKeptAnswer(kept));
    }
    const QString line = startAs(markingProbe(dir, QStringLiteral("probed"), kGpu));
    if (change.isEmpty()) {
        QCOMPARE(line, QStringLiteral("quick backend: software, OpenGL renderer llvmpipe, as probed at an earlier start"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("probed"))));
    } else {
        QCOMPARE(line, QStringLiteral("quick backend: OpenGL, renderer ") + QString::fromLatin1(kGpu));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("probed"))));
        QCOMPARE(keptAnswer().value(QStringLiteral("renderer")).toString(), QString::fromLatin1(kGpu));
    }
}

// After the first frame of a start that used a kept answer, the probe is
// asked again without holding the GUI thread: start() returns while the
// probe has yet to answer, and the new answer serves the next start. The
// probe asks what the machine has, not what this start chose: OpenGL kept
// out of this process is not kept out of the probe.
void TestQuickBackend::probeAfterFirstFrameOffGuiThread()
{
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString release = dir.filePath(QStringLiteral("release"));
    const QString waiting = script(dir, QStringLiteral("waiting.sh"),
                                   "touch '" + started.toLocal8Bit() + "'\nwhile [ ! -e '" + release.toLocal8Bit() +
                                       "' ]; do sleep 0.02; done\n"
                                       "if [ -z \"$QT_XCB_GL_INTEGRATION\" ]; then echo '" + kGpu + "'; fi");

    // A start that probed has nothing to ask again.
    QCOMPARE(startAs(markingProbe(dir, QStringLiteral("first"), "llvmpipe")),
             QStringLiteral("quick backend: software, OpenGL renderer llvmpipe"));
    {
        GlProbeRecheck recheck(waiting);
        recheck.start();
        recheck.wait();
        QVERIFY(!QFile::exists(started));
    }

    // The next start, and after its first frame the probe again, in the
    // environment that start left, as in the program.
    UserEnvironment environment;
    startGlProbeEarly(markingProbe(dir, QStringLiteral("second"), kGpu));
    QCOMPARE(chooseQuickBackend(),
             QStringLiteral("quick backend: software, OpenGL renderer llvmpipe, as probed at an earlier start"));
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
    GlProbeRecheck recheck(waiting);
    recheck.start();
    recheck.start();
    // Returned with the probe running and waiting for the release; the GUI
    // thread's events go on meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), kHangGuardMs);
    QCOMPARE(keptAnswer().value(QStringLiteral("renderer")).toString(), QStringLiteral("llvmpipe"));
    QVERIFY(QFile(release).open(QIODevice::WriteOnly));
    QTRY_COMPARE_WITH_TIMEOUT(keptAnswer().value(QStringLiteral("renderer")).toString(), QString::fromLatin1(kGpu),
                              kHangGuardMs);
    recheck.wait();

    QCOMPARE(startAs(markingProbe(dir, QStringLiteral("third"), "llvmpipe")),
             QStringLiteral("quick backend: OpenGL, renderer %1, as probed at an earlier start").arg(QString::fromLatin1(kGpu)));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("second"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("third"))));
}

// The program ends while the probe after the first frame still runs (a
// hanging driver): the probe is ended at once, and a cut-off probe is no
// failure to keep.
void TestQuickBackend::probeAfterFirstFrameEndsWithItsOwner()
{
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString hanging =
        script(dir, QStringLiteral("hanging.sh"), "touch '" + started.toLocal8Bit() + "'\nexec sleep 600");
    QVERIFY(startAs(markingProbe(dir, QStringLiteral("first"), "llvmpipe")).endsWith(QStringLiteral("llvmpipe")));
    QVERIFY(startAs(hanging).endsWith(QStringLiteral("as probed at an earlier start")));
    const QJsonObject kept = keptAnswer();
    {
        // Given far more time than the test waits for anything else.
        GlProbeRecheck recheck(hanging, kHangGuardMs);
        recheck.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), kHangGuardMs);
    }
    QCOMPARE(keptAnswer(), kept);
}

// Drawing offscreen with no X display there is no OpenGL to find: the start
// neither runs a probe nor waits for one, whatever a failed probe once left
// in the settings, and draws with the software renderer.
void TestQuickBackend::offscreenWithoutDisplayAsksNoProbe()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("runs on the offscreen platform");
    const QByteArray savedBackend = qgetenv("QT_QUICK_BACKEND");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QMLSCENE_DEVICE");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QStringLiteral("failed")));

    startGlProbeEarly();
    const QString line = chooseQuickBackend();
    const QString backend = QQuickWindow::sceneGraphBackend();
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");

    qputenv("QT_QUICK_BACKEND", savedBackend);
    qunsetenv("QT_XCB_GL_INTEGRATION");
    if (!savedDisplay.isNull())
        qputenv("DISPLAY", savedDisplay);
    if (savedPlatform.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", savedPlatform);
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QString()));

    QCOMPARE(line, QStringLiteral("quick backend: software, offscreen without a display"));
    QCOMPARE(backend, QStringLiteral("software"));
    QCOMPARE(integration, QByteArray("none"));
}

int main(int argc, char *argv[])
{
    if (const int probed = runGlProbeIfAsked(argc, argv); probed >= 0)
        return probed;
    QApplication app(argc, argv);
    TestQuickBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quickbackend.moc"

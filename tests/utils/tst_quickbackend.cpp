#include "utils/GlobalConfig.h"
#include "utils/QuickBackend.h"

#include <QApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

class TestQuickBackend : public QObject
{
    Q_OBJECT

private slots:
    void softwareRenderers_data();
    void softwareRenderers();
    void explicitChoiceStands();
    void choiceWithoutEnvironment();
    void childAnswersAsThisProcess();
    void childWithoutAnswer_data();
    void childWithoutAnswer();
    void failedProbeIsRemembered_data();
    void failedProbeIsRemembered();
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

// chooseQuickBackend as a user's start meets it: no backend in the
// environment, the probe started early.
QString chooseWithProbe(const QString &program, int timeoutMs)
{
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QMLSCENE_DEVICE");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    startGlProbe(program, timeoutMs);
    const QString line = chooseQuickBackend();
    qputenv("QT_QUICK_BACKEND", saved);
    qunsetenv("QT_XCB_GL_INTEGRATION");
    return line;
}

} // namespace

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

void TestQuickBackend::explicitChoiceStands()
{
    // The test run sets QT_QUICK_BACKEND=software; a choice of the user's
    // own is left to Qt, whatever OpenGL the machine has.
    const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
    qputenv("QT_QUICK_BACKEND", "openvg");
    const QString before = QQuickWindow::sceneGraphBackend();
    const QString line = chooseQuickBackend();
    qputenv("QT_QUICK_BACKEND", saved);
    QCOMPARE(line, QStringLiteral("quick backend: openvg, as set in the environment"));
    QCOMPARE(QQuickWindow::sceneGraphBackend(), before);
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

// A probe that crashes, hangs or ends with an error means software drawing,
// and is remembered: later starts do not wait for it, whatever it would
// answer. One that merely finds no OpenGL, or cannot be started, is asked
// again next time.
void TestQuickBackend::failedProbeIsRemembered_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << true;
    QTest::newRow("hangs") << QByteArray("exec sleep 60") << true;
    QTest::newRow("error exit") << QByteArray("exit 3") << true;
    QTest::newRow("no OpenGL") << QByteArray("exit 0") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestQuickBackend::failedProbeIsRemembered()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, remembered);
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QString()));
    QTemporaryDir dir;
    const QString probe = body.isEmpty() ? dir.filePath(QStringLiteral("none")) : script(dir, QStringLiteral("probe.sh"), body);

    QCOMPARE(chooseWithProbe(probe, 1500), QStringLiteral("quick backend: software, OpenGL renderer none"));
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    QCOMPARE(GlobalConfig::value(QStringLiteral("gl_probe")).toString(),
             remembered ? QStringLiteral("failed") : QString());

    // The next start's probe would find a real GPU.
    const QString gpu = script(dir, QStringLiteral("gpu.sh"), "echo 'NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2'");
    const QString line = chooseWithProbe(gpu, 5000);
    if (remembered) {
        QCOMPARE(line, QStringLiteral("quick backend: software, OpenGL probe failed at an earlier start"));
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    } else {
        QCOMPARE(line, QStringLiteral("quick backend: OpenGL, renderer NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2"));
    }
    QVERIFY(GlobalConfig().setValue(QStringLiteral("gl_probe"), QString()));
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

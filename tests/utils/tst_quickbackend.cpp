#include "utils/QuickBackend.h"

#include <QQuickWindow>
#include <QtTest>

class TestQuickBackend : public QObject
{
    Q_OBJECT

private slots:
    void softwareRenderers_data();
    void softwareRenderers();
    void explicitChoiceStands();
    void choiceWithoutEnvironment();
};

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
    const QString renderer = probeGlRenderer();
    const QString line = chooseQuickBackend();
    qputenv("QT_QUICK_BACKEND", saved);
    QVERIFY2(line.contains(renderer), qPrintable(line));
    if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
        QVERIFY2(line.startsWith(QStringLiteral("quick backend: software")), qPrintable(line));
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    } else {
        QVERIFY2(line.startsWith(QStringLiteral("quick backend: OpenGL")), qPrintable(line));
    }
}

QTEST_MAIN(TestQuickBackend)
#include "tst_quickbackend.moc"

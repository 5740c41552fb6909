/*
 * Exercises SystemInfo on two levels. One test calls the public getters on the running machine and
 * checks their shape, since the values differ per host. The others feed the SystemInfoDetail
 * functions fixed input: numbers, text, or a temporary folder laid out like sysfs, /dev or the
 * sound driver's folder. QtTest pairs a slot with the slot of the same name plus "_data" and runs
 * it once per row. The folder tests build their tree anew for each row, so no state passes between
 * rows.
 */
#include "utils/startup/SystemInfo.h"

#include <QDir>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void probesOnThisMachine();
    void memoryText_data();
    void memoryText();
    void cpuName_data();
    void cpuName();
    void gpuNames_data();
    void gpuNames();
    void cameras_data();
    void cameras();
    void audioDevices_data();
    void audioDevices();
};

namespace {

// Creates the missing parent folders first, so a caller can pass a nested path such as "card0/id"
// directly. Empty content succeeds, because zero bytes written equals a size of zero; cameras()
// uses that to make bare nodes. A failed mkpath is not checked here but shows up as a failed open.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

void TestSystemInfo::probesOnThisMachine()
{
    QCOMPARE(getHostName(), QHostInfo::localHostName());
    QVERIFY(!getCpuName().isEmpty());
    // Some text has to stand before the word size: " 64 bit" alone does not match, because ".+"
    // needs at least one character ahead of the space.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^.+ (64|32) bit$)")).match(getOsVersion()).hasMatch());
    // The leading space belongs to the format. Group 1 is the available memory and group 2 the
    // total, each with exactly two decimals.
    const QRegularExpressionMatch memory =
        QRegularExpression(QStringLiteral(R"(^ (\d+\.\d\d) GB / (\d+\.\d\d) GB$)")).match(getMemoryInfo());
    QVERIFY2(memory.hasMatch(), qPrintable(getMemoryInfo()));
    QVERIFY(memory.captured(2).toDouble() > 0.0);
    // Comparing the rounded texts is sound, because rounding both numbers the same way cannot turn
    // a smaller value into a larger one.
    QVERIFY(memory.captured(1).toDouble() <= memory.captured(2).toDouble());
    QVERIFY(getCameraInfo().startsWith(QStringLiteral("cameraInfo:\r\n")));
    QVERIFY(getAudioInfo().startsWith(QStringLiteral("audioInfo:")));
    // The first digit of both sides must be 1 to 9, so a width or height of 0 fails, and so does a
    // negative one.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^desktop rect:[1-9]\d*\*[1-9]\d*$)")).match(getDesktopRect()).hasMatch());
    // Working set and page file must be above zero, while the paged pool figures may be 0, hence
    // "\d+" for them.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^processMemoryInfo: workingset:[1-9]\d*k/[1-9]\d*k, )"
                                              R"(pagefile:[1-9]\d*k/[1-9]\d*k, QuotaPagedPool:\d+k/\d+k$)"))
                .match(getProcessMemoryInfo())
                .hasMatch());
    // Nothing is compared after this call; the test shows that it returns and that the process can
    // go on.
    emptyWorkingSet();
    const QString mac = getMacAddress();
    // An empty address is accepted. Otherwise it must be six pairs of uppercase hex digits joined
    // by colons.
    QVERIFY(mac.isEmpty() || QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(mac).hasMatch());
}

void TestSystemInfo::memoryText_data()
{
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<QString>("text");
    // The texts say GB but count in units of 2^30 bytes. Multiplying before dividing keeps the
    // half: 15 units / 2 is 8053063680 bytes, printed as 7.50, whereas 15 / 2 on its own would be
    // cut to 7.
    const quint64 gib = 1073741824ULL;
    QTest::newRow("16 GiB, 7.5 free") << gib * 15 / 2 << gib * 16 << " 7.50 GB / 16.00 GB";
    QTest::newRow("rounded") << gib / 3 << gib * 2 << " 0.33 GB / 2.00 GB";
    // A total of zero must still give the usual text, so the formatter cannot rely on a non-zero
    // total.
    QTest::newRow("nothing known") << quint64(0) << quint64(0) << " 0.00 GB / 0.00 GB";
}

void TestSystemInfo::memoryText()
{
    QFETCH(quint64, available);
    QFETCH(quint64, total);
    QFETCH(QString, text);
    QCOMPARE(SystemInfoDetail::formatMemoryInfo(available, total), text);
}

void TestSystemInfo::cpuName_data()
{
    QTest::addColumn<QByteArray>("cpuInfo");
    QTest::addColumn<QString>("name");
    // The key has to match as a whole: "model" with the value 142 comes before "model name" and
    // must not be taken for it. The two processors share one name, which is returned once.
    QTest::newRow("x86") << QByteArray("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 142\n"
                                       "model name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n\nprocessor\t: 1\n"
                                       "model name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n")
                         << "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz";
    // The capitalised "Processor" holds a name here and wins over the "Hardware" line further
    // down.
    QTest::newRow("arm") << QByteArray("Processor\t: ARMv7 Processor rev 4 (v7l)\nBogoMIPS\t: 38.40\n"
                                       "Hardware\t: BCM2835\n")
                         << "ARMv7 Processor rev 4 (v7l)";
    // The lowercase "processor" holds just an index, so "0" must not become the name; "Hardware"
    // is the last resort.
    QTest::newRow("board only") << QByteArray("processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2711\n")
                                << "BCM2711";
    QTest::newRow("nothing") << QByteArray("processor\t: 0\nmodel\t\t: 1\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSystemInfo::cpuName()
{
    QFETCH(QByteArray, cpuInfo);
    QFETCH(QString, name);
    QCOMPARE(SystemInfoDetail::cpuNameFromCpuInfo(cpuInfo), name);
}

void TestSystemInfo::gpuNames_data()
{
    // A fake sysfs: address, class, vendor, device.
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("withIds");
    QTest::addColumn<QString>("names");
    // The second field decides whether a device counts: the display rows start with 0x03, in line
    // with "C 03" in the id file below, and the bridge with 0x06 has to be left out.
    const QString intel = QStringLiteral("0000:00:02.0 0x030000 0x8086 0x3ea0");
    const QString nvidia = QStringLiteral("0000:01:00.0 0x030200 0x10de 0x1c8d");
    const QString bridge = QStringLiteral("0000:00:1f.0 0x060100 0x8086 0x9d84");
    const QString virtio = QStringLiteral("0000:00:01.0 0x030000 0x1af4 0x1050");
    QTest::newRow("only Intel") << QStringList{bridge, intel} << true << "Intel Corporation UHD Graphics 620";
    // Intel is listed first and has the lower address, yet NVIDIA comes out first, so the vendor
    // sets the order and not the address.
    QTest::newRow("NVIDIA before Intel") << QStringList{intel, nvidia} << true
                                         << "NVIDIA Corporation GP107M [GeForce GTX 1050 Mobile]\n"
                                            "Intel Corporation UHD Graphics 620";
    QTest::newRow("other vendors last") << QStringList{virtio, intel} << true
                                        << "Intel Corporation UHD Graphics 620\nRed Hat, Inc. Virtio GPU";
    // Without the database the ids stand in for the name, in lowercase and without "0x". NVIDIA is
    // still named as a vendor, while 1af4 gets no vendor text.
    QTest::newRow("no name database") << QStringList{virtio, nvidia} << false
                                      << "NVIDIA display adapter [10de:1c8d]\ndisplay adapter [1af4:1050]";
    QTest::newRow("no display device") << QStringList{bridge} << true << "";
    QTest::newRow("no devices") << QStringList() << true << "";
}

void TestSystemInfo::gpuNames()
{
    QFETCH(QStringList, devices);
    QFETCH(bool, withIds);
    QFETCH(QString, names);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString &device : devices) {
        const QStringList fields = device.split(QLatin1Char(' '));
        const QString dir = root.filePath(fields.at(0));
        QVERIFY(QDir().mkpath(dir));
        const char *files[] = {"class", "vendor", "device"};
        // Field 0 is the folder name, so file i takes field i + 1: "class" gets 0x030000, "vendor"
        // 0x8086 and "device" 0x3ea0 for the Intel row.
        for (int i = 0; i < 3; ++i) {
            QFile file(dir + QLatin1Char('/') + QLatin1String(files[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fields.at(i + 1).toLatin1() + '\n');
        }
    }
    const QString ids = root.filePath(QStringLiteral("pci.ids"));
    if (withIds) {
        QFile file(ids);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The list holds traps for the parser: 1c8c sits right before the wanted 1c8d, a line with
        // two tabs belongs to a subsystem, and the class section at the end has an indented entry
        // that is not a device.
        file.write("# comment\n"
                   "10de  NVIDIA Corporation\n"
                   "\t1c8c  GP107M [GeForce GTX 1050 Ti Mobile]\n"
                   "\t1c8d  GP107M [GeForce GTX 1050 Mobile]\n"
                   "\t\t1028 087c  a subsystem line\n"
                   "1af4  Red Hat, Inc.\n"
                   "\t1050  Virtio GPU\n"
                   "8086  Intel Corporation\n"
                   "\t3ea0  UHD Graphics 620\n"
                   "\t9d84  300 Series Chipset Family LPC Controller\n"
                   "ffff  Illegal Vendor ID\n"
                   "C 03  Display controller\n"
                   "\t00  VGA compatible controller\n");
    }
    QCOMPARE(SystemInfoDetail::gpuNamesFromPci(root.path(), withIds ? ids : QString()), names);
}

// Nodes of a /dev folder (plain files here: the driver cannot be asked, so
// the name comes from sysfs) and their sysfs names; a node without a name
// still counts.
void TestSystemInfo::cameras_data()
{
    QTest::addColumn<QStringList>("nodes"); // "<node>[=<sysfs name>]"
    QTest::addColumn<QString>("info");
    // A node that is not a video device is skipped, and the heading line stays even with no
    // camera.
    QTest::newRow("none") << QStringList{QStringLiteral("null")} << QStringLiteral("cameraInfo:\r\n");
    // Plain text order would put video10 before video2. The expected order is what sorting by
    // length and then by text gives: video2, videoX, video10. The colon inside the first camera's
    // name must survive.
    QTest::newRow("in number order")
        << QStringList{QStringLiteral("video10=USB Camera"), QStringLiteral("video2=Integrated Camera: Integrated C"),
                       QStringLiteral("videoX")}
        << QStringLiteral("cameraInfo:\r\ndeviceName:%1/video2; cameraDesc:Integrated Camera: Integrated C;\r\n"
                          "deviceName:%1/videoX; cameraDesc:;\r\n"
                          "deviceName:%1/video10; cameraDesc:USB Camera;\r\n");
}

void TestSystemInfo::cameras()
{
    QFETCH(QStringList, nodes);
    QFETCH(QString, info);
    QTemporaryDir root;
    const QString dev = root.filePath(QStringLiteral("dev"));
    const QString sys = root.filePath(QStringLiteral("sys"));
    for (const QString &node : nodes) {
        const QString name = node.section(QLatin1Char('='), 0, 0);
        QVERIFY(writeFile(dev + QLatin1Char('/') + name, QByteArray()));
        // The name is everything after the first "=". A node without "=" gets no sysfs file at
        // all, which leads to the empty description expected for videoX.
        if (node.contains(QLatin1Char('=')))
            QVERIFY(writeFile(sys + QLatin1Char('/') + name + QStringLiteral("/name"),
                              node.section(QLatin1Char('='), 1).toUtf8() + '\n'));
    }
    // "%1" stands for the temporary folder, known only at run time. The check avoids calling arg()
    // on a text without a place marker, for which Qt prints a warning.
    QCOMPARE(SystemInfoDetail::cameraInfoFromV4l2(dev, sys), info.contains(QLatin1String("%1")) ? info.arg(dev) : info);
}

void TestSystemInfo::audioDevices_data()
{
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<QStringList>("cardIds"); // of card0, card1, ...
    QTest::addColumn<QString>("info");
    QTest::newRow("no sound card") << QByteArray() << QStringList() << QStringLiteral("audioInfo:");
    // Inputs are listed before outputs, so device 00-00, which does both, appears twice. Leading
    // zeros go and the card number becomes the card's id: "01-03" turns into CARD=NVidia,DEV=3.
    QTest::newRow("analog and HDMI")
        << QByteArray("00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n"
                      "00-02: ALC892 Alt Analog : ALC892 Alt Analog : capture 1\n"
                      "01-03: HDMI 0 : HDMI 0 : playback 1\n")
        << QStringList{QStringLiteral("PCH"), QStringLiteral("NVidia")}
        << QStringLiteral("audioInfo:input deviceName:hw:CARD=PCH,DEV=0;input deviceName:hw:CARD=PCH,DEV=2;"
                          "output deviceName:hw:CARD=PCH,DEV=0;output deviceName:hw:CARD=NVidia,DEV=3;");
    // Lines without a numeric card and device are dropped without stopping the rest. The last line
    // has no line end and is still read, and a card with no id file is named by its number, 2.
    QTest::newRow("malformed lines, card without id")
        << QByteArray("garbage\nxx-00: a : b : playback 1\n00-yy: a : b : capture 1\n02-01: USB : USB : capture 1")
        << QStringList() << QStringLiteral("audioInfo:input deviceName:hw:CARD=2,DEV=1;");
}

void TestSystemInfo::audioDevices()
{
    QFETCH(QByteArray, pcm);
    QFETCH(QStringList, cardIds);
    QFETCH(QString, info);
    QTemporaryDir root;
    // With empty data the file is not created, so the first row covers a missing "pcm" file, not
    // an empty one.
    if (!pcm.isEmpty())
        QVERIFY(writeFile(root.filePath(QStringLiteral("pcm")), pcm));
    for (int card = 0; card < cardIds.size(); ++card)
        QVERIFY(writeFile(root.filePath(QStringLiteral("card%1/id").arg(card)), cardIds.at(card).toUtf8() + '\n'));
    QCOMPARE(SystemInfoDetail::audioInfoFromAsound(root.path()), info);
}

QTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"

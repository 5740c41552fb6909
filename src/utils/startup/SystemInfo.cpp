/*
 * Builds short texts about the machine and the running process from /proc, /sys, V4L2 and a few Qt
 * calls. Most probes at the end only choose the real paths and pass them to the readers in
 * SystemInfoDetail, which take their sources as arguments and so run on other folders too. A file
 * that cannot be read becomes an empty byte array, and the parsers turn that into empty text or 0,
 * so a failure travels on as missing information instead of an error. No result is kept between
 * calls.
 */
#include "utils/startup/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <malloc.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const char *const kPciDevicesDir = "/sys/bus/pci/devices";
// Tried in this order; the first path that exists is used.
const char *const kPciIdsPaths[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};

// A file that cannot be opened and an empty one give the same empty array, so callers treat both
// as "not known".
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report size 0: read until the end.
    return file.readAll();
}

// Splits at the first colon only, so a value may hold colons itself: "a : b: c" gives "b: c". A
// line without a colon gives an empty value.
QByteArray fieldValue(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
}

// Reads sysfs numbers such as "0x10de" with a line end: the end is trimmed and base 16 accepts the
// "0x". A missing or empty file returns 0 with *ok false, so callers must check ok before using
// the number.
uint hexFile(const QString &path, bool *ok)
{
    return readSmallFile(path).trimmed().toUInt(ok, 16);
}

struct PciDisplay
{
    QString address;
    uint vendor = 0;
    uint device = 0;
    // Stays empty when no pci.ids entry matches both ids; gpuNamesFromPci then builds a text from
    // the ids.
    QString name;
};

// The drivers of the three vendors come first, in this order; the rest follow.
int vendorRank(uint vendor)
{
    switch (vendor) {
    case 0x10de: return 0;
    case 0x8086: return 1;
    case 0x1002: return 2;
    default: return 3;
    }
}

// An unlisted vendor gives an empty name, and the caller trims away the space that this leaves in
// front of its text.
QString fallbackVendorName(uint vendor)
{
    switch (vendor) {
    case 0x10de: return QStringLiteral("NVIDIA");
    case 0x8086: return QStringLiteral("Intel");
    case 0x1002: return QStringLiteral("AMD");
    default: return QString();
    }
}

// Fills the names of the devices from a pci.ids file ("vvvv  Vendor" lines,
// then "\tdddd  Device" lines below each vendor).
void nameFromPciIds(const QString &pciIdsPath, QList<PciDisplay> &devices)
{
    QFile file(pciIdsPath);
    // The path is empty when firstExistingPciIds found no database; the devices then keep their
    // empty names.
    if (pciIdsPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // A device line does not repeat its vendor, so these three carry the last vendor line over to
    // the lines below it.
    QString vendorName;
    uint vendor = 0;
    bool vendorWanted = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // "10de  Some Vendor" gives vendor 0x10de and the name from index 4 on, trimmed. The size
        // test comes first because at(4) must lie inside the line.
        if (line.size() > 6 && line.at(0) != '\t' && line.at(4) == ' ') {
            bool ok = false;
            vendor = line.left(4).toUInt(&ok, 16);
            // A class line such as "C 03  ..." also has a space at index 4, but its first four
            // characters are no hex number. Clearing vendorWanted keeps the indented lines below
            // it from being read as devices of the previous vendor.
            if (!ok) {
                vendorWanted = false;
                continue;
            }
            vendorName = QString::fromUtf8(line.mid(4).trimmed());
            // Device lines are parsed only below vendors present in this machine; the rest of the
            // long file is skipped cheaply.
            vendorWanted = std::any_of(devices.begin(), devices.end(),
                                       [&](const PciDisplay &d) { return d.vendor == vendor; });
            if (line.startsWith("ffff"))
                break; // the device classes follow; no more vendors
            continue;
        }
        // Two tabs mark a subsystem line, which belongs to the device above it and must not
        // overwrite that device's name.
        if (!vendorWanted || line.size() < 7 || line.at(0) != '\t' || line.at(1) == '\t')
            continue;
        bool ok = false;
        const uint device = line.mid(1, 4).toUInt(&ok, 16);
        if (!ok)
            continue;
        // No break after a match: two equal cards share both ids, and each entry needs the name.
        for (PciDisplay &d : devices) {
            if (d.vendor == vendor && d.device == device)
                d.name = vendorName + QLatin1Char(' ') + QString::fromUtf8(line.mid(5).trimmed());
        }
    }
}

QString firstExistingPciIds()
{
    for (const char *path : kPciIdsPaths) {
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QString();
}

} // namespace

namespace SystemInfoDetail {

// The keys form the outer loop, so a "model name" anywhere in the text wins over a "Processor" on
// an earlier line. The first non-empty value ends the search, so a processor with many cores is
// named once.
QString cpuNameFromCpuInfo(const QByteArray &cpuInfo)
{
    // x86 names the processor in "model name"; some ARM kernels use "Processor" or "Hardware".
    for (const char *key : {"model name", "Processor", "Hardware"}) {
        for (const QByteArray &line : cpuInfo.split('\n')) {
            // startsWith is a quick filter; the text before the colon, without its padding tabs,
            // must then equal the key, so a longer key that begins alike does not match.
            if (line.startsWith(key) && line.indexOf(':') > 0 && line.left(line.indexOf(':')).trimmed() == key) {
                const QByteArray value = fieldValue(line);
                if (!value.isEmpty())
                    return QString::fromUtf8(value);
            }
        }
    }
    return QString();
}

quint64 kibValue(const QByteArray &text, const char *key)
{
    // The colon is part of the prefix so that "Active" finds "Active:" but not "Active(anon):".
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // "VmRSS:   1234 kB" becomes "1234 kB", then "1234". The first line with the key decides,
        // and a value that is no number counts as missing.
        QByteArray value = fieldValue(line);
        if (value.endsWith(" kB"))
            value.chop(3);
        bool ok = false;
        const quint64 kib = value.trimmed().toULongLong(&ok);
        return ok ? kib : 0;
    }
    return 0;
}

QString formatMemoryInfo(quint64 availableBytes, quint64 totalBytes)
{
    // The division is done in double to keep the fraction: 1610612736 bytes print as 1.50.
    const double gib = 1073741824.0;
    return QString::asprintf(" %.2f GB / %.2f GB", double(availableBytes) / gib, double(totalBytes) / gib);
}

QString gpuNamesFromPci(const QString &devicesDir, const QString &pciIdsPath)
{
    QList<PciDisplay> devices;
    const QDir dir(devicesDir);
    // The entries in sysfs are links to folders, which QDir::Dirs includes; adding NoSymLinks
    // would empty the list. Sorting by name gives a fixed order by bus address.
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString base = dir.filePath(entry);
        bool ok = false;
        const uint deviceClass = hexFile(base + QStringLiteral("/class"), &ok);
        // The class file holds three bytes and only the top one counts here: 0x030000 and 0x030200
        // both shift to 0x03 and pass, 0x040300 gives 0x04 and is skipped.
        if (!ok || (deviceClass >> 16) != 0x03)
            continue;
        PciDisplay d;
        d.address = entry;
        bool vendorOk = false;
        bool deviceOk = false;
        d.vendor = hexFile(base + QStringLiteral("/vendor"), &vendorOk);
        d.device = hexFile(base + QStringLiteral("/device"), &deviceOk);
        // Without both ids a device could be neither looked up nor shown by its ids, so it is left
        // out.
        if (vendorOk && deviceOk)
            devices.append(d);
    }
    if (devices.isEmpty())
        return QString();
    // The sort must be stable: adapters of equal rank keep their bus order from the listing above.
    std::stable_sort(devices.begin(), devices.end(), [](const PciDisplay &a, const PciDisplay &b) {
        return vendorRank(a.vendor) < vendorRank(b.vendor);
    });
    nameFromPciIds(pciIdsPath, devices);

    QString result;
    for (const PciDisplay &d : devices) {
        QString name = d.name.trimmed();
        // Ids are padded to four hex digits: vendor 0x8086 with device 0x46 gives "Intel display
        // adapter [8086:0046]".
        if (name.isEmpty()) {
            // No name database: the vendor where we know it and the ids.
            name = QStringLiteral("%1 display adapter [%2:%3]")
                       .arg(fallbackVendorName(d.vendor))
                       .arg(d.vendor, 4, 16, QLatin1Char('0'))
                       .arg(d.device, 4, 16, QLatin1Char('0'))
                       .trimmed();
        }
        result = result.isEmpty() ? name : result + QLatin1Char('\n') + name;
    }
    return result.trimmed();
}

QString cameraInfoFromV4l2(const QString &devDir, const QString &sysDir)
{
    QString info = QStringLiteral("cameraInfo:\r\n");
    // Device nodes are neither regular files nor folders, so QDir lists them only with
    // QDir::System.
    QStringList names = QDir(devDir).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    // video2 before video10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString &name : names) {
        const QString path = devDir + QLatin1Char('/') + name;
        QString description;
        // What the driver says of itself; a node that captures nothing (the
        // metadata node beside a camera's own) is no camera.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened or does not answer the query is still listed, with its name
        // taken from sysfs below.
        if (fd >= 0) {
            v4l2_capability capability{};
            // The answer is kept so that the descriptor is closed before the continue below can
            // leave this round.
            const bool asked = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
            ::close(fd);
            if (asked) {
                // `capabilities` describes the whole device and `device_caps` just this node.
                // Where the driver fills the second it must be used, or a camera's metadata node
                // would pass as a capture node.
                const quint32 caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                       : capability.capabilities;
                if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
                    continue;
                // The name sits in an array of fixed size, so the length is bounded by that size
                // instead of relying on a terminating zero.
                description = QString::fromUtf8(reinterpret_cast<const char *>(capability.card),
                                                int(qstrnlen(reinterpret_cast<const char *>(capability.card),
                                                             sizeof capability.card)));
            }
        }
        if (description.isEmpty()) {
            QFile sysName(sysDir + QLatin1Char('/') + name + QStringLiteral("/name"));
            if (sysName.open(QIODevice::ReadOnly))
                description = QString::fromUtf8(sysName.readAll()).trimmed();
        }
        // Both values go in with one arg() call, so a "%2" inside a path or camera name is not
        // taken for a placeholder.
        info += QStringLiteral("deviceName:%1; cameraDesc:%2;\r\n").arg(path, description);
    }
    return info;
}

QString audioInfoFromAsound(const QString &asoundDir)
{
    // "/proc/asound/pcm": "00-03: HDMI 0 : HDMI 0 : playback 1" or
    // "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1".
    QStringList inputs, outputs;
    QFile pcm(asoundDir + QStringLiteral("/pcm"));
    if (pcm.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : pcm.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const int dash = line.indexOf(QLatin1Char('-'));
            const int colon = line.indexOf(QLatin1Char(':'));
            if (dash <= 0 || colon <= dash)
                continue;
            bool cardOk = false, deviceOk = false;
            // "00-03" gives card 0, device 3. toInt reads base 10, so "08" is 8 despite its
            // leading zero.
            const int card = line.left(dash).toInt(&cardOk);
            const int device = line.mid(dash + 1, colon - dash - 1).toInt(&deviceOk);
            if (!cardOk || !deviceOk)
                continue;
            // ALSA's own name of the device, by the card's id.
            QFile idFile(asoundDir + QStringLiteral("/card%1/id").arg(card));
            // An unreadable id file leaves the card's number, as in "hw:CARD=0,DEV=3".
            const QString id = idFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(idFile.readAll()).trimmed()
                                                                : QString::number(card);
            const QString name = QStringLiteral("hw:CARD=%1,DEV=%2").arg(id).arg(device);
            const QStringList fields = line.mid(colon + 1).split(QLatin1Char(':'));
            // Fields are judged by how they begin, not by position, so a device with both
            // directions lands in both lists.
            for (const QString &field : fields) {
                if (field.trimmed().startsWith(QLatin1String("capture")))
                    inputs.append(name);
                else if (field.trimmed().startsWith(QLatin1String("playback")))
                    outputs.append(name);
            }
        }
    }
    // Inputs come before outputs whatever the order in "pcm"; without devices the text is just
    // "audioInfo:".
    QString info = QStringLiteral("audioInfo:");
    for (const QString &name : inputs)
        info += QStringLiteral("input deviceName:%1;").arg(name);
    for (const QString &name : outputs)
        info += QStringLiteral("output deviceName:%1;").arg(name);
    return info;
}

} // namespace SystemInfoDetail

using namespace SystemInfoDetail;

QString getHostName()
{
    return QHostInfo::localHostName();
}

QString getCpuName()
{
    return cpuNameFromCpuInfo(readSmallFile(QStringLiteral("/proc/cpuinfo")));
}

QString getGpuName()
{
    return gpuNamesFromPci(QLatin1String(kPciDevicesDir), firstExistingPciIds());
}

QString getOsVersion()
{
    // The kernel's architecture, so a 32-bit build on a 64-bit system says "64 bit".
    const QString arch = QSysInfo::currentCpuArchitecture();
    // "x86_64" and "arm64" both contain "64"; "i386" and "arm" do not.
    const QString bits = arch.contains(QLatin1String("64")) ? QStringLiteral("64 bit") : QStringLiteral("32 bit");
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + bits;
}

QString getMemoryInfo()
{
    const QByteArray meminfo = readSmallFile(QStringLiteral("/proc/meminfo"));
    quint64 available = kibValue(meminfo, "MemAvailable");
    if (available == 0)
        available = kibValue(meminfo, "MemFree"); // kernels before 3.14
    // kibValue counts in KiB and formatMemoryInfo expects bytes, hence the factor 1024.
    return formatMemoryInfo(available * 1024, kibValue(meminfo, "MemTotal") * 1024);
}

QString getCameraInfo()
{
    return SystemInfoDetail::cameraInfoFromV4l2(QStringLiteral("/dev"), QStringLiteral("/sys/class/video4linux"));
}

QString getAudioInfo()
{
    return SystemInfoDetail::audioInfoFromAsound(QStringLiteral("/proc/asound"));
}

QString getDesktopRect()
{
    // The virtual desktop over all screens, as the desktop widget's rectangle.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle gives "0*0".
    const QRect rect = screen ? screen->virtualGeometry() : QRect();
    return QStringLiteral("desktop rect:%1*%2").arg(rect.width()).arg(rect.height());
}

QString getProcessMemoryInfo()
{
    // Linux counterparts: resident set (and its peak), virtual size (and its
    // peak) for the committed memory, page tables for the kernel memory charged
    // to the process (it has no peak of its own).
    const QByteArray status = readSmallFile(QStringLiteral("/proc/self/status"));
    // A key missing from the status text prints as 0k.
    return QStringLiteral("processMemoryInfo: workingset:%1k/%2k, pagefile:%3k/%4k, QuotaPagedPool:%5k/%6k")
        .arg(kibValue(status, "VmRSS"))
        .arg(kibValue(status, "VmHWM"))
        .arg(kibValue(status, "VmSize"))
        .arg(kibValue(status, "VmPeak"))
        .arg(kibValue(status, "VmPTE"))
        .arg(kibValue(status, "VmPTE"));
}

void emptyWorkingSet()
{
    ::malloc_trim(0);
}

QString getMacAddress()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // With several interfaces up, the first in Qt's list answers, so the result can change with
    // the network.
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return i.hardwareAddress();
    }
    return QString();
}


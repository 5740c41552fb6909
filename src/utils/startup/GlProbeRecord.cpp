/*
 * Keeps a probe answer in a JSON file together with the driver's identity, the Qt version and the
 * requested platform. ofThisMachine() collects these and save() writes them; at a later start
 * load() reads them back and fitsThisMachine() works them out afresh and compares. load() checks
 * little more than the outcome, so a loaded record says nothing about the present machine until
 * fitsThisMachine() has accepted it.
 */
#include "utils/startup/GlProbeRecord.h"

#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/startup/SystemInfo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include <sys/stat.h>

namespace {

// A record is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxGlProbeRecordBytes = 256 * 1024;

// The driver as it is now, without loading any of it: the display devices,
// and each of the driver's files as it lies on disk (an update replaces it).
QString glDriverIdentity(const QStringList &files)
{
    QStringList parts{SystemInfoDetail::gpuNamesFromPci(QStringLiteral("/sys/bus/pci/devices"), QString())};
    for (const QString &file : files) {
        struct stat info;
        // A file that is gone gets a text of its own, so its removal or its return changes the
        // identity too.
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            parts << file + QStringLiteral(" missing");
        else
            parts << QStringLiteral("%1 %2 %3 %4.%5")
                         .arg(file)
                         .arg(qint64(info.st_size))
                         .arg(quint64(info.st_ino))
                         .arg(qint64(info.st_mtim.tv_sec))
                         .arg(qint64(info.st_mtim.tv_nsec));
    }
    // Compared later as one string, so the order of the files counts; probeGlRenderer sorts them.
    return parts.join(QLatin1Char('\n'));
}

} // namespace

QString GlProbeRecord::path()
{
    return FileUtils::getConfigDir() + QStringLiteral("/gl_probe.json");
}

QString GlProbeRecord::requestedPlatform()
{
    // Only the part before the first colon counts: "xcb:a=1" gives "xcb", and an unset variable
    // gives an empty string.
    return qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
}

GlProbeRecord GlProbeRecord::ofThisMachine(const GlProbeAnswer &answer)
{
    GlProbeRecord record;
    record.mAnswer = answer;
    record.mDriver = glDriverIdentity(answer.driverFiles);
    record.mQt = QString::fromLatin1(qVersion());
    record.mPlatform = requestedPlatform();
    return record;
}

bool GlProbeRecord::fitsThisMachine() const
{
    // The two cheap comparisons come first, so a mismatch there spares the stat of each driver
    // file. The list is the record's own, since finding a new one would mean loading the driver.
    return mQt == QLatin1String(qVersion()) && mPlatform == requestedPlatform() &&
           mDriver == glDriverIdentity(mAnswer.driverFiles);
}

bool GlProbeRecord::operator==(const GlProbeRecord &other) const
{
    return mAnswer.outcome == other.mAnswer.outcome && mAnswer.renderer == other.mAnswer.renderer &&
           mAnswer.driverFiles == other.mAnswer.driverFiles && mDriver == other.mDriver && mQt == other.mQt &&
           mPlatform == other.mPlatform;
}

std::optional<GlProbeRecord> GlProbeRecord::load()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxGlProbeRecordBytes)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QString outcome = object.value(QStringLiteral("outcome")).toString();
    // Text that is not JSON ends here as well: it parses to an empty object, whose outcome is an
    // empty string. Other missing fields pass as empty strings, and an empty Qt version then fails
    // fitsThisMachine().
    if (outcome != QLatin1String("answered") && outcome != QLatin1String("failed"))
        return std::nullopt;
    GlProbeRecord record;
    record.mAnswer.outcome = outcome == QLatin1String("answered") ? GlProbeAnswer::Answered : GlProbeAnswer::Failed;
    record.mAnswer.renderer = object.value(QStringLiteral("renderer")).toString();
    for (const QJsonValue &driverFile : object.value(QStringLiteral("driver_files")).toArray())
        record.mAnswer.driverFiles << driverFile.toString();
    record.mDriver = object.value(QStringLiteral("driver")).toString();
    record.mQt = object.value(QStringLiteral("qt")).toString();
    record.mPlatform = object.value(QStringLiteral("platform")).toString();
    return record;
}

bool GlProbeRecord::save() const
{
    // Any outcome but Answered is written as failed, so NotRun and Cancelled must not get this
    // far; keep() filters them out.
    const QJsonObject object{
        {QStringLiteral("outcome"),
         mAnswer.outcome == GlProbeAnswer::Answered ? QStringLiteral("answered") : QStringLiteral("failed")},
        {QStringLiteral("renderer"), mAnswer.renderer},
        {QStringLiteral("driver_files"), QJsonArray::fromStringList(mAnswer.driverFiles)},
        {QStringLiteral("driver"), mDriver},
        {QStringLiteral("qt"), mQt},
        {QStringLiteral("platform"), mPlatform},
    };
    const QByteArray text = QJsonDocument(object).toJson();
    const QString target = path();
    // In the target's own folder, because rename() cannot move a file across file systems.
    const QString part = target + QStringLiteral(".part");
    QFile file(part);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    file.close();
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        CLog::error(QStringLiteral("OpenGL probe answer not kept in %1").arg(target));
        return false;
    }
    return true;
}

/*
 * Holds two independent groups of version data, each replaced by its own setter. Both announce
 * themselves through the same changed() signal, emitted after the last assignment so that bindings
 * see the whole group.
 */
#include "modules/main/VersionReport.h"

#include "utils/CDataHelper.h"

namespace {

QString field(const QJsonObject &object, const char *key)
{
    return CDataHelper::jsonValueToString(object.value(QLatin1String(key)));
}

} // namespace

VersionReport::VersionReport(QObject *parent)
    : QObject(parent)
{
}

void VersionReport::setVersions(const QString &apkUrl, const QString &newVersion, const QString &currentVersion,
                                bool needUpgrade)
{
    m_apkUrl = apkUrl;
    m_newVersion = newVersion;
    m_currentVersion = currentVersion;
    m_needUpgrade = needUpgrade;
    emit changed();
}

void VersionReport::setOffer(const QJsonObject &upgradeInfo)
{
    // A missing or malformed block becomes an empty object here, so its fields read as missing
    // ones.
    const QJsonObject content = upgradeInfo.value(QLatin1String("upgradeContent")).toObject();
    m_offered = true;
    m_offerTitle = field(content, "title");
    m_offerVersion = field(upgradeInfo, "currentVersion");
    m_offerContent = field(content, "content");
    m_offerPackageSize = field(content, "packageSize");
    m_offerApkUrl = field(content, "apkUrl");
    emit changed();
}

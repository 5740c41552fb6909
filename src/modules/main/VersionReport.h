#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// What the main window last learned of versions: its own, the newest one
// and whether an upgrade is due (for the about page), and the offered
// upgrade's texts (for the upgrade page and the menu's "新版本" entry). Kept
// here so that those pages, made only when first opened, show it whenever
// it arrived. The main window owns it; QML reaches it as
// theMainWindow.versions.
class VersionReport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString apkUrl READ apkUrl NOTIFY changed)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(bool needUpgrade READ needUpgrade NOTIFY changed)
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY changed)
    Q_PROPERTY(QString offerVersion READ offerVersion NOTIFY changed)
    Q_PROPERTY(QString offerContent READ offerContent NOTIFY changed)
    Q_PROPERTY(QString offerPackageSize READ offerPackageSize NOTIFY changed)
    Q_PROPERTY(QString offerApkUrl READ offerApkUrl NOTIFY changed)

public:
    explicit VersionReport(QObject *parent = nullptr);

    QString apkUrl() const { return m_apkUrl; }
    QString newVersion() const { return m_newVersion; }
    QString currentVersion() const { return m_currentVersion; }
    bool needUpgrade() const { return m_needUpgrade; }
    bool offered() const { return m_offered; }
    QString offerTitle() const { return m_offerTitle; }
    QString offerVersion() const { return m_offerVersion; }
    QString offerContent() const { return m_offerContent; }
    QString offerPackageSize() const { return m_offerPackageSize; }
    QString offerApkUrl() const { return m_offerApkUrl; }

    void setVersions(const QString &apkUrl, const QString &newVersion, const QString &currentVersion,
                     bool needUpgrade);
    // The upgrade information as the service sends it (UpgradeInfo::toJson);
    // a missing field shows as empty text.
    void setOffer(const QJsonObject &upgradeInfo);

signals:
    void changed();

private:
    QString m_apkUrl;
    QString m_newVersion;
    QString m_currentVersion;
    bool m_needUpgrade = false;
    bool m_offered = false;
    QString m_offerTitle;
    QString m_offerVersion;
    QString m_offerContent;
    QString m_offerPackageSize;
    QString m_offerApkUrl;
};

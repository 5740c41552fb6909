/*
 * Lays out a temporary home on disk for a started program, then names the same folders in the
 * environment to start it with, so both must agree on the paths.
 */
#include "ProgramHome.h"

#include <QDir>
#include <QFile>

ProgramHome::ProgramHome(const QString &name, const QString &serviceUrl)
    : m_dir(qEnvironmentVariable("VELTRO_TEST_HOME") + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"))
{
    // Without a folder of its own nothing is written; callers learn of it from isValid().
    if (!m_dir.isValid())
        return;
    const QString home = m_dir.path();
    const QString config = home + QStringLiteral("/data/VeltroTeacher/config");
    QDir().mkpath(config);
    // A private runtime folder, or Qt falls back to a shared one.
    QDir().mkpath(home + QStringLiteral("/run"));
    // Owner-only access, which Qt expects of a runtime folder.
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(config + QStringLiteral("/v.json"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(QStringLiteral("{\"api_host\": \"%1\", \"web_host\": \"%1\"}").arg(serviceUrl).toUtf8());
}

QStringList ProgramHome::environment() const
{
    const QString home = m_dir.path();
    // The settings file was written below data, so XDG_DATA_HOME must name that folder, not
    // config.
    return {QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
            QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
            QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
            QStringLiteral("XDG_RUNTIME_DIR=") + home + QStringLiteral("/run")};
}

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh home for one copy of the real program started by a test: its own
// data, config, cache and private runtime folders in a temporary folder under
// the test's home (one copy of the program runs per home), with the settings
// pointing it at the stand-in service. Removed when it goes.
class ProgramHome
{
public:
    // `name` starts the folder's name ("start", "quit", ...).
    ProgramHome(const QString &name, const QString &serviceUrl);

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // HOME and the XDG folders of this home, as "NAME=value".
    QStringList environment() const;

private:
    QTemporaryDir m_dir;
};

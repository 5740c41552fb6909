#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whole files for tests: written at once, read at once (empty when missing).
inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

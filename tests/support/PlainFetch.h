#pragma once

#include <QStringList>

// The plain way to fetch files: each address with a connection of its own
// (a network manager each: Qt's keeps six connections to a server), `atOnce`
// of them at a time, in order, the bodies read and dropped. The reference
// a download queue's times are held against. Runs the caller's event loop
// until all have ended; returns the milliseconds that took.
class PlainFetch
{
public:
    static qint64 allOf(const QStringList &urls, int atOnce);

private:
    PlainFetch() = delete;
};

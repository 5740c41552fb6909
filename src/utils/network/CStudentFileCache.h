#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The files students' addresses bring, kept apart from the class's (a folder
// of their own, named by the digest of the address) and bounded in all: a
// file superseded by a later address of the same owner and purpose goes,
// and past kCapBytes the oldest go first, with a line in the log at most
// once a minute. A file in use (pinned: shown, open, being marked) never
// goes: a superseded one goes when its last pin does (and meanwhile is not
// counted, so that it never keeps out the file that superseded it), and a
// new file that does not fit beside the pinned ones is refused (logged)
// rather than one in use dropped. The next start removes them all
// (removeEarlierFiles): they are fetched again when asked for. GUI thread.
class CStudentFileCache
{
public:
    // A student (owner) and what he named an address for ("photo").
    struct Interest
    {
        QString owner;
        QString purpose;
        bool operator==(const Interest &other) const { return owner == other.owner && purpose == other.purpose; }
    };

    static constexpr qint64 kCapBytes = 256LL * 1024 * 1024;
    static void setCapForTesting(qint64 bytes); // 0 or less: the default
    static qint64 bytes();

    // The folder the students' files are kept in.
    static QString folder();
    // Where a student's file of `fileUrl` is kept (whether or not it is there).
    static QString filePath(const QString &fileUrl);
    // The student's file of `fileUrl` when it is there, else "". Never downloads.
    static QString downloadedFile(const QString &fileUrl);

    // Counts the file of `fileUrl` just stored at `path` for `interests`
    // (`owner` in whose share it came), dropping what it supersedes and what
    // no longer fits; false (the file removed) when it does not fit beside
    // the files in use. The same address again counts once, as the newest.
    static bool keep(const QString &fileUrl, const QString &path, const QList<Interest> &interests,
                     const QString &owner);

    // A user of a student's file (its path) holds it while the file is in
    // use; every pin is released once. Other paths are ignored.
    static void pin(const QString &path);
    static void unpin(const QString &path);
    static bool isPinned(const QString &path);
    // Removes the student's file of `fileUrl` (one that is no picture),
    // unless it is in use; false when it stays or is not there.
    static bool remove(const QString &fileUrl);
    // The teacher put a student's picture on the board: it becomes the
    // class's, copied to the class's path of `fileUrl` unless a file is
    // there already (which is kept). False when there is no such file.
    static bool adopt(const QString &fileUrl);
    // Removes the students' files an earlier run kept; returns how many. At start.
    static int removeEarlierFiles();

private:
    struct File
    {
        QString url;
        QString path;
        QList<Interest> interests; // whom it serves; none once all superseded it
        qint64 bytes = 0;
        bool superseded = false; // goes when its last pin goes
    };
    // Removes the file of the entry at `index` now, or marks it to go with
    // its last pin.
    static void drop(int index);
    static void writeIndex();

    static QList<File> s_files; // oldest first
    static QHash<QString, int> s_pins; // by path
    static qint64 s_cap;
};

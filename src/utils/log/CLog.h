#pragma once

#include <QString>

// The one log of the process. Every call writes one line, synchronously, to
// the current log file in the data folder's "/xlog" and a copy to Qt's message
// output. Callable from any thread. The folder has a cap: a file that grew
// past kFileCapBytes is followed by a new one, and the oldest files go while
// the folder holds more than kFolderCapBytes; the file being written stays.
class CLog
{
public:
    enum LOG_LEVEL { LEVEL_DEBUG = 0, LEVEL_LOG = 1, LEVEL_ERROR = 2 };

    // Size of the printf formatting buffer, including the terminating zero.
    static constexpr int kPrintfBufferSize = 40960;
    // Debug console lines of this many characters or more are cut into pieces.
    static constexpr int kConsoleChunk = 2048;
    static constexpr qint64 kFolderCapBytes = 256ll << 20;
    // Below the log pack's limit for one file.
    static constexpr qint64 kFileCapBytes = 32ll << 20;

    static void debug(const QString &message, const QString &tag = QString(), const QString &path = QString());
    static void log(const QString &message, const QString &tag = QString(), const QString &path = QString());
    static void error(const QString &message, const QString &tag = QString(), const QString &path = QString());
    static void print(const QString &message);
    // The tag of a log line written by `function` ("scope::function " within a scope).
    static QString tag(const char *function, const char *scope = nullptr);
    static void printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

    static QString generateDefaultLogPath(const QString &tag);
    static void resetLogFile();
    // The file that lines without an explicit path go to.
    static QString currentLogPath();

    // Test seam: other caps from now on; 0 for both restores the defaults.
    static void setCapsForTesting(qint64 folderBytes, qint64 fileBytes);

    static void writeLogFile(const QString &message, const QString &tag, int level, const QString &path);
    static void outputLog(const QString &message, const QString &tag, int level);

private:
    CLog() = delete;
};

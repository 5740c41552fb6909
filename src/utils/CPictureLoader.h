#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// The one way a picture that comes from outside (a student, the service) is
// decoded, so that no picture can stall the window or take the memory:
// the header is read first and a picture of more than kMaxPixels is refused
// undecoded; the rest is decoded at the size it is shown, never more than
// kMaxSide a side, on worker threads through the decode*Later calls; and the
// pictures decoded here and still alive hold at most kMaxHeldBytes between
// them (a decode that would go over is refused). Any thread.
class CPictureLoader
{
public:
    // Pictures above this many pixels are refused: a 48 MP phone photo is
    // taken, a 20000 x 20000 one is not.
    static constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
    // A picture shown at no particular size is decoded at most this large
    // a side, and none at more than kMaxSide x kMaxSide pixels in all.
    static constexpr int kMaxSide = 2048;
    static constexpr qint64 kMaxDecodedPixels = qint64(kMaxSide) * kMaxSide;
    // Pictures this small decode in milliseconds; a view may decode them at
    // once instead of showing a placeholder first.
    static constexpr qint64 kInlinePixels = 1000LL * 1000;
    // All decoded pictures alive at once, at most.
    static constexpr qint64 kMaxHeldBytes = 256LL * 1024 * 1024;
    // Decoding threads: a flood of pictures queues here, not on the machine.
    static constexpr int kThreads = 2;

    enum class Outcome { Decoded, Unreadable, TooLarge, OverBudget };

    struct Result
    {
        Outcome outcome = Outcome::Unreadable;
        QImage picture; // null unless decoded
        QSize fullSize; // as the header says; invalid when it says nothing
        bool decoded() const { return outcome == Outcome::Decoded; }
        // For log lines: "decoded 800x600 of 8000x6000", "too large 20000x20000", ...
        QString describe() const;
    };
    using Done = std::function<void(const Result &)>;

    // The size a picture of `full` pixels is decoded at to be shown within
    // `shown`: inside it with the aspect kept, never enlarged, never over
    // kMaxDecodedPixels. An empty `shown` means kMaxSide x kMaxSide.
    static QSize decodeSize(QSize full, QSize shown);

    // The header of a file: its pixel size and whether it is within the
    // limit, without decoding. An invalid size when it is no picture.
    static QSize headerSize(const QString &path);
    static bool isWithinLimit(QSize full);

    // Decodes now, on the calling thread (a worker's, or a small picture).
    static Result decodeFile(const QString &path, QSize shown);
    static Result decodeBytes(const QByteArray &bytes, QSize shown);

    // Decodes on a worker thread; `done` runs on the thread of `context`
    // (the GUI thread for a view), and not at all when `context` is gone by
    // then.
    static void decodeFileLater(const QString &path, QSize shown, QObject *context, Done done);
    static void decodeBytesLater(const QByteArray &bytes, QSize shown, QObject *context, Done done);
    // Runs `work` on a decoding thread (a picture made from a decoded one:
    // decoded with decodeFile, turned or drawn on, encoded and saved there),
    // then `done` on the thread of `context`, and not at all when `context`
    // is gone by then. What `work` leaves for `done` it shares with it.
    static void runLater(std::function<void()> work, QObject *context, std::function<void()> done);

    // Bytes of the decoded pictures alive now.
    static qint64 heldBytes();
    // Waits until no decode runs or waits (tests, the end of the process).
    static void waitForDone();

private:
    CPictureLoader() = delete;
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// The one way a picture that comes from outside (a student, the service) is
// decoded, so that no picture can stall the window, take the memory or make
// the program read other files: only JPEG and PNG are taken, told by their
// content and read by that format's reader alone (never a reader that follows
// links, as SVG's does); the header is read first and a picture of more than
// kMaxPixels, or whose decoder would hold more than kMaxPictureBytes, is
// refused undecoded; the rest is decoded at the size it is shown, never more
// than kMaxSide a side, on worker threads through the decode*Later calls,
// within a time limit, and scaled there on the decoding thread alone (the
// teacher's own pages excepted: Qt scales those, over its thread pool for the
// moment of a turn); and the pictures decoded here and still alive, with
// the decodes running, hold at most kMaxHeldBytes between them (a decode
// that would go over waits while other decodes hold the room, and is
// refused when pictures alive hold it); on a lane the cheapest decodes go
// first, in tiers of their cost read from the header, the senders of
// pictures taking turns within a tier; a picture whose decode costs more
// than an honest phone photo's is decoded on a lane of its own, and the
// students' lanes run below the window's priority. Any thread.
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
    // All decoded pictures alive at once, with what running decodes hold, at
    // most.
    static constexpr qint64 kMaxHeldBytes = 256LL * 1024 * 1024;
    // One picture while it is decoded, its decoder's own memory included.
    static constexpr qint64 kMaxPictureBytes = 200LL * 1024 * 1024;
    // A JPEG's scans go through at most this many blocks of 8 x 8 in all. A
    // 12 MP progressive phone photo takes 1.5 to 2.7 million with libjpeg's
    // own scans (cjpeg -progressive, jpegtran -progressive: about 5 for each
    // of its blocks), up to 8 million with finer scripts (38 scans, 14 for
    // each block of one in full colour); the largest progressive picture
    // taken (kept blocks at kMaxJpegBufferedBlocks) 8.6 million with those.
    // A scan for every coefficient (64 for each block, no encoder's choice)
    // is refused, and so is a picture whose scans are repeated without end.
    static constexpr qint64 kMaxJpegScanBlocks = 12LL * 1000 * 1000;
    // A JPEG whose coefficients are kept for the whole picture (progressive)
    // has at most this many blocks of 8 x 8 (128 bytes each): its decoder
    // zeroes them all before it reads a scan, where the time limit cannot
    // stop it, and goes over them once more after the last read of the file,
    // and a few kilobytes can claim them. Phone photos of 16 MP in colour as cameras code it (a
    // chroma sample for 2 x 2 pixels: 375 K blocks, or for 2 x 1: 500 K),
    // of 12 MP with full colour resolution (570 K), a page scanned at 300 dpi
    // in full colour (410 K) and 38 MP in grey are taken; 16 MP with full
    // colour resolution (750 K) is not.
    static constexpr qint64 kMaxJpegBufferedBlocks = 600LL * 1024;
    // On the costly pictures' lane alone, one decode at a time below the
    // window's priority: kept blocks up to this many, for a 48 MP photo as
    // phones code it (2 x 2 chroma: 1.125 M blocks, 144 MB). Those past
    // kMaxJpegBufferedBlocks (75 MB at most) are held in a room of that
    // lane's own beside kMaxHeldBytes, counted before the decode starts; the
    // rest in kMaxHeldBytes and kMaxPictureBytes as any decode's: in the
    // budget alone, a few KB claiming them held the room an honest photo
    // waits for (a full-colour 12 MP photo on the photo panel waited 15 s
    // beside such senders on a busy machine). They hold that lane's one
    // thread and that room within its time limit; the shared lane's threads
    // never.
    static constexpr qint64 kMaxCostlyJpegBufferedBlocks = 1200LL * 1000;
    // A decode that has taken this much of its thread's processor time is
    // dropped: the one waiting is told at once, and the decoder stops at its
    // next read of the picture's bytes. Processor time, not the clock's: a
    // machine busy with other work makes a decode slower, never dropped.
    // Time spent queued does not count.
    static constexpr int kTimeLimitMs = 5000;
    // And one not done within this long on the clock after a thread started
    // it, whatever its processor time: so that nothing waits for ever, far
    // beyond what an honest photo takes on the busiest machine.
    static constexpr int kWallTimeLimitMs = 120 * 1000;
    // What a decode costs, in blocks of 64 samples its decoder goes through:
    // a JPEG's scans' blocks and its kept blocks once more, a PNG's bytes of
    // pixels over 16. Pictures that cost more go to a lane of their own, so
    // that however many of them are sent, an honest photo waits only behind
    // cheaper ones (and on the shared lane, in tiers of cost, behind those
    // of its own tier and the decodes running): a 12 MP phone photo costs 1.8 to 3.3 million with
    // libjpeg's own scans (2 x 2 chroma to full colour), sequential 16 MP
    // 0.4 and 48 MP 1.1 million, a 12 MP PNG 3 million.
    static constexpr qint64 kMaxCheapDecodeBlocks = 4LL * 1000 * 1000;
    // Decoding threads: a flood of pictures queues here, not on the machine.
    // A dropped decode keeps its thread until its decoder stops.
    static constexpr int kThreads = 2;
    // Threads of the pictures above kMaxCheapDecodeBlocks: one, whose decode
    // alone may use the room past kMaxHeldBytes (kMaxCostlyJpegBufferedBlocks).
    static constexpr int kCostlyThreads = 1;
    static_assert(kCostlyThreads == 1);
    // What the threads of students' pictures add to the window's nice value
    // (up to 19), in the batch class: a page turn takes the processor before
    // them. A page turn's cost is the window thread's own work: at 10 the
    // turn gained nothing measurable and a photo on a machine busy with 4
    // programs a core took 8-18 times Qt's reader's time, at 2 within 2.
    static constexpr int kDecodeNice = 2;
    // And the costly pictures' lane's: never less than the shared lane's,
    // whose threads make its threads (a thread cannot lower its nice value
    // without a right the program does not have).
    static constexpr int kCostlyDecodeNice = kDecodeNice;
    static_assert(kCostlyDecodeNice >= kDecodeNice);
    // Threads of the teacher's own pages, apart from the others.
    static constexpr int kTeacherPageThreads = 1;

    // Where a decode queues: the teacher's own pages (the board's) never
    // wait behind students' pictures or the work on them, and run at the
    // window's priority. A decode on the shared lane is queued again in its
    // tier of cost once its header is read, if a cheaper one (or one whose
    // cost is not known yet) waits; one that costs more than
    // kMaxCheapDecodeBlocks moves to the costly pictures' lane, in its
    // sender's turn there.
    enum class Lane { Shared, TeacherPages };

    // What examineFileHeader reads of a file at most: a header that goes on
    // past it is judged by examineFile, on the examining thread.
    static constexpr qint64 kHeaderReadBytes = 1024 * 1024;

    // TooLarge: over kMaxPixels, a decoder over kMaxPictureBytes, scans over
    // kMaxJpegScanBlocks or kept coefficients over kMaxJpegBufferedBlocks.
    // WrongFormat: a picture, but not JPEG or PNG. TimedOut: not decoded
    // within the time limit. OverBudget: no room in kMaxHeldBytes beside the
    // pictures alive (room other decodes hold is waited for). Unjudged
    // (examineFileHeader alone): a JPEG or PNG whose header goes on past
    // kHeaderReadBytes, not read any further; examineFileLater judges it.
    enum class Outcome { Decoded, Unreadable, TooLarge, OverBudget, WrongFormat, TimedOut, Unjudged };

    struct Result
    {
        Outcome outcome = Outcome::Unreadable;
        QImage picture; // null unless decoded
        QSize fullSize; // as the header says, as the camera was held; invalid when it says nothing
        QString format; // what the content is: "png", "jpeg", "svg", ...
        qint64 decoderBytes = 0; // what decoding it takes, the picture included
        QString detail; // why a picture within the pixel limit is too large
        bool decoded() const { return outcome == Outcome::Decoded; }
        // A JPEG or PNG that its reader cannot read (cut short, damaged,
        // 12-bit samples): fetching it again brings the same.
        bool unreadablePicture() const
        {
            return outcome == Outcome::Unreadable
                   && (format == QLatin1String("png") || format == QLatin1String("jpeg"));
        }
        // For log lines: "decoded 800x600 of 8000x6000", "too large 20000x20000", ...
        QString describe() const;
    };
    using Done = std::function<void(const Result &)>;

    // The size a picture of `full` pixels is decoded at to be shown within
    // `shown`: inside it with the aspect kept, never enlarged, never over
    // kMaxDecodedPixels. An empty `shown` means kMaxSide x kMaxSide.
    static QSize decodeSize(QSize full, QSize shown);

    // The header of a file: its pixel size and whether it is within the
    // limit, without decoding nor counting a JPEG's scans, from its first
    // kHeaderReadBytes (any thread). An invalid size when it is no picture,
    // or its header goes on past those bytes.
    static QSize headerSize(const QString &path);
    static bool isWithinLimit(QSize full);
    // What a file's bytes say of decoding it, without decoding: outcome
    // Decoded (and no picture) when it may be decoded, otherwise Unreadable,
    // WrongFormat or TooLarge; fullSize and format as it says. Reads the
    // whole file and walks a JPEG's scans: on a decoding thread (runLater,
    // examineFileLater), never the GUI thread.
    static Result examineFile(const QString &path);
    // examineFile on a thread of its own (the students' files: no decode,
    // bounded by the file, so it waits behind no decode), answered on the
    // thread of `context` as decodeFileLater answers (`sender` as there).
    static void examineFileLater(const QString &path, QObject *context, Done done,
                                 const QString &sender = QString());
    // The same as examineFile but for a JPEG's scans, which only the whole
    // file says (they are counted when it is decoded), for the GUI thread:
    // reads the file's first kHeaderReadBytes at most, and judges its header
    // from them alone. A JPEG or PNG whose header goes on past them is
    // Unjudged (its format, and its size where they say it): the caller
    // that needs more asks examineFileLater, never the GUI thread.
    static Result examineFileHeader(const QString &path);

    // Decodes now, on the calling thread (a worker's), within the time limit
    // of the calling thread's processor time.
    static Result decodeFile(const QString &path, QSize shown);
    static Result decodeBytes(const QByteArray &bytes, QSize shown);

    // Decodes on a worker thread; `done` runs on the thread of `context`
    // (the GUI thread for a view) once, with the picture or, at the time
    // limit of the decoding thread's processor time (or the clock's
    // kWallTimeLimitMs), with TimedOut; and not at all when `context` is
    // gone by then, nor once the loader has ended.
    // `sender` names whose picture it is (a student's id): on a lane,
    // senders take turns within a tier of cost, so that what one queues
    // never holds up another's for more than one of his no costlier;
    // decodes of no sender named are one sender's.
    static void decodeFileLater(const QString &path, QSize shown, QObject *context, Done done,
                                Lane lane = Lane::Shared, const QString &sender = QString());
    static void decodeBytesLater(const QByteArray &bytes, QSize shown, QObject *context, Done done,
                                 const QString &sender = QString());
    // Runs `work` on a decoding thread (a picture made from a decoded one:
    // decoded with decodeFile, turned or drawn on, encoded and saved there),
    // then `done` on the thread of `context`, and not at all when `context`
    // is gone by then. What `work` leaves for `done` it shares with it.
    static void runLater(std::function<void()> work, QObject *context, std::function<void()> done,
                         Lane lane = Lane::Shared, const QString &sender = QString());

    // Bytes of the decoded pictures alive now and of the decodes running
    // (the costly lane's room included).
    static qint64 heldBytes();
    // The time limit of the decodes started from now on (kTimeLimitMs when
    // `ms` is 0).
    static void setTimeLimitForTesting(int ms);
    static int timeLimitMs();
    // Waits until no decode runs or waits (tests).
    static void waitForDone();
    // The program's end, before anything a decode uses goes: queued work is
    // dropped, running decodes are told to stop and waited for, and nothing
    // queued later starts. Also run as the application object goes.
    static void end();

private:
    CPictureLoader() = delete;
    static Result examine(const QString &path, bool wholeFile);
};

#include "utils/pictures/CPictureLoader.h"

#include "utils/pictures/CDecodeTimeLimit.h"
#include "utils/pictures/CJpegDecoder.h"
#include "utils/pictures/CPictureHeader.h"
#include "utils/pictures/CPictureScaler.h"
#include "utils/pictures/CTimedReadDevice.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImageReader>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<qint64> s_heldPictureBytes{0};
std::atomic<int> s_timeLimitMs{CPictureLoader::kTimeLimitMs};

// Takes `bytes` from the budget; false when that would go over it.
bool reservePictureBytes(qint64 bytes)
{
    qint64 held = s_heldPictureBytes.load();
    do {
        if (held + bytes > CPictureLoader::kMaxHeldBytes)
            return false;
    } while (!s_heldPictureBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

void tellRoomFreed();

void unreservePictureBytes(qint64 bytes)
{
    s_heldPictureBytes.fetch_sub(bytes);
    tellRoomFreed();
}

// What decodes under way hold of the budget, and the wait of a decode for
// room: they give it back within their time limit.
std::atomic<qint64> s_decodingBytes{0};
std::mutex s_roomMutex;
std::condition_variable s_roomFreed;

void tellRoomFreed()
{
    const std::lock_guard<std::mutex> lock(s_roomMutex);
    s_roomFreed.notify_all();
}

// Takes `bytes` from the budget for a decode. While decodes under way hold
// the room it needs it waits for them (a picture is never refused for what
// others hold for a moment), unless `cancelled` is set; false when the room
// is held by pictures alive, which only their views give back.
bool reserveForDecode(qint64 bytes, const std::atomic<bool> *cancelled)
{
    std::unique_lock<std::mutex> lock(s_roomMutex);
    for (;;) {
        if (reservePictureBytes(bytes)) {
            s_decodingBytes.fetch_add(bytes);
            return true;
        }
        if (s_decodingBytes.load() <= 0 || (cancelled && cancelled->load()))
            return false;
        // Looked at again now and then: a decode told to stop is not told here.
        s_roomFreed.wait_for(lock, std::chrono::milliseconds(50));
    }
}

// The end of a decode's hold taken by reserveForDecode, whatever became of it.
class DecodingBytes
{
public:
    explicit DecodingBytes(qint64 bytes)
        : mBytes(bytes)
    {
    }
    ~DecodingBytes()
    {
        s_decodingBytes.fetch_sub(mBytes);
        tellRoomFreed();
    }
    DecodingBytes(const DecodingBytes &) = delete;
    DecodingBytes &operator=(const DecodingBytes &) = delete;

private:
    const qint64 mBytes;
};

// What the costly lane's one decode holds past the other lanes' bound on
// kept blocks, for as long as it runs: a room of that lane's own beside the
// budget, so that the honest photos of the shared lane never wait for it.
std::atomic<qint64> s_costlyRoomBytes{0};

class CostlyRoom
{
public:
    explicit CostlyRoom(qint64 bytes)
        : mBytes(bytes)
    {
        s_costlyRoomBytes.fetch_add(bytes);
    }
    ~CostlyRoom() { s_costlyRoomBytes.fetch_sub(mBytes); }
    CostlyRoom(const CostlyRoom &) = delete;
    CostlyRoom &operator=(const CostlyRoom &) = delete;

private:
    const qint64 mBytes;
};

struct HeldPicture
{
    QImage picture;
    qint64 bytes;
};

void releaseHeldPicture(void *info)
{
    auto *held = static_cast<HeldPicture *>(info);
    unreservePictureBytes(held->bytes);
    delete held;
}

// `picture` (the decoder's own, used by nothing else) as a picture whose
// pixels count against the budget until its last copy goes; `reserved` bytes
// were taken for it and are settled here. Its pixels are not copied: they are
// handed over, the picture kept only to own them.
QImage countedPicture(const QImage &picture, qint64 reserved)
{
    const qint64 bytes = picture.sizeInBytes();
    s_heldPictureBytes.fetch_add(bytes - reserved);
    auto *held = new HeldPicture{picture, bytes};
    const QImage &kept = held->picture;
    QImage counted(const_cast<uchar *>(kept.constBits()), kept.width(), kept.height(), kept.bytesPerLine(),
                   kept.format(), &releaseHeldPicture, held);
    counted.setColorTable(kept.colorTable());
    counted.setColorSpace(kept.colorSpace());
    return counted;
}

// What a picture's file costs its reader besides its pixels, in the blocks
// of a decode's cost: a PNG's chunk about 150-200 ns (libpng reads each in
// three or four reads), a JPEG's segment less, a byte about 0.6 ns (read and
// summed), where a block of an honest photo takes 35-50 ns
// (bench_pictures --file-costs).
constexpr qint64 kCostOfPart = 4;
constexpr qint64 kBytesOfCost = 64;

// What a JPEG's decoder holds for each block it keeps, as the header counts it.
constexpr qint64 kBytesOfKeptBlock = 64 * 2;

// Where a picture is judged for: a decode on the calling thread or the
// shared lane's, or one the costly pictures' lane may take (a decode of the
// students' lanes, or whether a student's file may be decoded at all).
enum class Bounds { Shared, Costly };

// What a picture is judged by before anything decodes it, its header read
// from the bytes alone: its format, its pixels, what its decoder holds and,
// for a JPEG, how many blocks its decoder keeps and, with `countScans`, its
// scans go through (what decoding it costs in time; `whole` is every byte of
// it then), and, for a PNG, its chunks. With `countScans`, `cost` is what its
// decode costs in blocks of 64 samples (CPictureLoader::kMaxCheapDecodeBlocks):
// over that for a picture only the costly lane's bounds take. `beyondShared`
// is what its decoder's kept blocks past the other lanes' bound hold, which
// the costly lane's own room takes (CPictureLoader::kMaxCostlyJpegBufferedBlocks).
CPictureLoader::Outcome judge(const CPictureHeader &header, const QByteArray &whole, QSize shown,
                              CPictureLoader::Result &result, QSize *decodeAt, bool countScans, Bounds bounds,
                              qint64 *cost = nullptr, qint64 *beyondShared = nullptr)
{
    const qint64 mostBufferedBlocks = bounds == Bounds::Costly ? CPictureLoader::kMaxCostlyJpegBufferedBlocks
                                                               : CPictureLoader::kMaxJpegBufferedBlocks;
    result.format = header.name();
    if (!header.taken())
        return header.kind() == CPictureHeader::Kind::OtherPicture ? CPictureLoader::Outcome::WrongFormat
                                                                   : CPictureLoader::Outcome::Unreadable;
    // As stored; shown as the camera was held.
    const QSize stored = header.size();
    result.fullSize = header.heldSize(stored);
    if (!header.fault().isEmpty()) {
        result.detail = header.fault();
        return CPictureLoader::Outcome::Unreadable;
    }
    if (!result.fullSize.isValid() || result.fullSize.isEmpty())
        return CPictureLoader::Outcome::Unreadable;
    if (!CPictureLoader::isWithinLimit(result.fullSize))
        return CPictureLoader::Outcome::TooLarge;
    *decodeAt = CPictureLoader::decodeSize(result.fullSize, shown);
    // The picture as it comes from the reader (up to 8 bytes a pixel
    // before it is brought to 4), the planes it is scaled in or its turn,
    // and its counted copy, with the decoder's own.
    result.decoderBytes = qint64(decodeAt->width()) * decodeAt->height() * 12
                          + header.decoderBytes(stored, header.pixelFormat(), header.heldSize(*decodeAt));
    const qint64 bufferedBlocks = header.jpegBufferedBlocks(stored);
    if (bufferedBlocks > mostBufferedBlocks) {
        result.detail = QStringLiteral("its decoder keeps %1 blocks for the whole picture, over %2")
                            .arg(bufferedBlocks)
                            .arg(mostBufferedBlocks);
        return CPictureLoader::Outcome::TooLarge;
    }
    const qint64 beyond =
        std::max<qint64>(0, bufferedBlocks - CPictureLoader::kMaxJpegBufferedBlocks) * kBytesOfKeptBlock;
    if (beyondShared)
        *beyondShared = beyond;
    if (result.decoderBytes - beyond > CPictureLoader::kMaxPictureBytes) {
        result.detail = QStringLiteral("decoding it takes %1 MB, over %2 MB")
                            .arg((result.decoderBytes - beyond) >> 20)
                            .arg(CPictureLoader::kMaxPictureBytes >> 20);
        return CPictureLoader::Outcome::TooLarge;
    }
    if (!countScans)
        return CPictureLoader::Outcome::Decoded;
    const CPictureHeader::Parts pngParts = header.pngParts(whole);
    if (!pngParts.fault.isEmpty()) {
        result.detail = pngParts.fault;
        return CPictureLoader::Outcome::Unreadable;
    }
    qint64 segments = 0;
    const qint64 scanBlocks = header.jpegScanBlocks(whole, stored, CPictureLoader::kMaxJpegScanBlocks, &segments);
    if (scanBlocks > CPictureLoader::kMaxJpegScanBlocks) {
        result.detail = QStringLiteral("its scans go through %1 blocks, over %2")
                            .arg(scanBlocks)
                            .arg(CPictureLoader::kMaxJpegScanBlocks);
        return CPictureLoader::Outcome::TooLarge;
    }
    if (cost) {
        // A JPEG's kept blocks are gone over once more to make its pixels; a
        // PNG's bytes are unpacked and unfiltered once, each 16 taking its
        // reader about as long as a JPEG's block.
        const qint64 pixels = header.kind() == CPictureHeader::Kind::Jpeg
                                  ? scanBlocks + bufferedBlocks
                                  : qint64(stored.width()) * stored.height()
                                        * std::max(1, int(QImage::toPixelFormat(header.pixelFormat()).bitsPerPixel()))
                                        / 8 / 16;
        // And its file: whatever its pixels, its reader steps over each of
        // its parts and reads each of its bytes (a PNG's up to the end of its
        // image data, all it is given).
        const qint64 file = (pngParts.count + segments) * kCostOfPart + pngParts.bytes / kBytesOfCost;
        *cost = std::max(pixels, file);
        if (beyond > 0)
            *cost = std::max(*cost, CPictureLoader::kMaxCheapDecodeBlocks + 1);
    }
    return CPictureLoader::Outcome::Decoded;
}

// A picture's bytes and the reader of their format alone, reading them
// until the time limit or until `cancelled` is set.
class PictureSource
{
public:
    PictureSource(const QByteArray &bytes, const CDecodeTimeLimit &limit, const std::atomic<bool> *cancelled)
        : header(CPictureHeader::of(bytes))
        , mWhole(bytes)
        , mBytes(header.readerBytes(bytes))
        , mBuffer(&mBytes)
        , mDevice(&mBuffer, limit, cancelled)
    {
        mBuffer.open(QIODevice::ReadOnly);
        mDevice.openForReading();
        // No other plugin is asked whether the bytes are its own.
        mReader.setDevice(&mDevice);
        mReader.setFormat(header.readerFormat());
        mReader.setAutoDetectImageFormat(false);
        mReader.setAutoTransform(false);
    }

    CPictureLoader::Outcome examine(QSize shown, CPictureLoader::Result &result, QSize *decodeAt, Bounds bounds,
                                    qint64 *cost, qint64 *beyondShared)
    {
        mStored = header.size();
        return judge(header, mWhole, shown, result, decodeAt, true, bounds, cost, beyondShared);
    }

    bool timeUp() const { return mDevice.timeUp(); }

    // The picture as its decoder gives it to be shown at `stored`, a size
    // as stored; `*turned` says whether it is turned as it was held yet
    // (JPEGs of our own decoder are, turned where they are scaled). With
    // `ownThreadOnly`, scaled on the way only where the decoder does it as
    // it reads (a JPEG by eighths, by libjpeg itself, a PNG of 8-bit colour
    // row by row), never by Qt's scaling after, which takes other threads;
    // otherwise Qt's reader scales a JPEG and the PNGs it scales alike, and
    // a PNG with opacity (whose rows it would average unweighted by their
    // opacity, with a rim of the invisible pixels' colour) is read whole, to
    // be scaled after.
    QImage read(QSize stored, bool ownThreadOnly, bool *turned)
    {
        *turned = false;
        const bool jpeg = header.kind() == CPictureHeader::Kind::Jpeg;
        if (stored != mStored && !ownThreadOnly
            && (jpeg || header.pixelFormat() != QImage::Format_ARGB32
                || header.pngScaledAsRead(header.pixelFormat()))) {
            mReader.setScaledSize(stored);
        } else if (jpeg) {
            // From the start of the bytes: Qt's reader has read the header.
            if (!mDevice.seek(0))
                return QImage();
            *turned = true;
            return CJpegDecoder::decode(&mDevice, CPictureHeader::jpegReadEighths(mStored, stored), stored,
                                        header.orientation(), [this] { return mDevice.stopping(); });
        } else if (stored != mStored && header.pngScaledAsRead(header.pixelFormat())) {
            mReader.setScaledSize(stored);
        }
        return mReader.read();
    }

    const CPictureHeader header;

private:
    QByteArray mWhole;
    QByteArray mBytes;
    QSize mStored;
    QBuffer mBuffer;
    CTimedReadDevice mDevice;
    // Declared last: it goes before the devices it reads.
    QImageReader mReader;
};

// A picture file larger than this is refused unread: twice the largest
// download of a page whose size the course does not list, and far more than
// any picture the loader decodes takes.
constexpr qint64 kMostFileBytes = 128LL * 1024 * 1024;

// The first `most` bytes of a file, read (never mapped: a file cut short or
// a page the disk cannot give while it is mapped ends the program). Null
// when it does not open; `size` is the whole file's.
QByteArray fileBytes(const QString &path, qint64 most, qint64 *size)
{
    QFile file(path);
    // Nothing but a file: a pipe left in its place would hold the thread.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    *size = file.size();
    // A file over the bound is refused for its size: what it is, its first
    // bytes say.
    if (*size > kMostFileBytes)
        most = std::min(most, CPictureLoader::kHeaderReadBytes);
    QByteArray bytes = file.read(std::min(most, *size));
    // An empty file reads as no picture, not as a file that did not open.
    return bytes.isNull() ? QByteArray("") : bytes;
}

CPictureLoader::Result fileTooLarge(const QByteArray &start, qint64 size)
{
    CPictureLoader::Result result;
    const CPictureHeader header = CPictureHeader::of(start, size);
    result.format = header.name();
    result.fullSize = header.heldSize(header.size());
    result.outcome = CPictureLoader::Outcome::TooLarge;
    result.detail = QStringLiteral("its file is %1 MB, over %2 MB").arg(size >> 20).arg(kMostFileBytes >> 20);
    return result;
}

// How a decode may scale: on its own thread alone (students' pictures, and
// anything decoded outside the lanes), or by Qt, whose smooth scaling spreads
// over its global thread pool for the moment (the teacher's own pages).
enum class Scaling { OwnThread, Pooled };

// What a decode may cost on the thread it runs on: asked with the cost
// once the header is read, before anything is decoded; false when it is not
// to be decoded there now. And the bounds it is judged by: the costly
// lane's for a student's picture on the lanes (one over the shared lane's
// costs more than that lane takes, and goes to the costly lane).
struct CostBound
{
    std::function<bool(qint64 cost)> decodeNow;
    Bounds bounds = Bounds::Shared;
};

// The time limit of a decode on the calling thread, from now.
CDecodeTimeLimit limitFromNow()
{
    return CDecodeTimeLimit::startOnThisThread(CPictureLoader::timeLimitMs(), CPictureLoader::kWallTimeLimitMs);
}

// Decodes the picture `bytes` hold within `limit`, unless `cancelled` is set
// meanwhile, or `bound` says it is not for this thread.
CPictureLoader::Result decodeFrom(const QByteArray &bytes, QSize shown, const CDecodeTimeLimit &limit,
                                  const std::atomic<bool> *cancelled, Scaling scaling = Scaling::OwnThread,
                                  CostBound bound = CostBound())
{
    CPictureLoader::Result result;
    PictureSource source(bytes, limit, cancelled);
    QSize size;
    qint64 cost = 0;
    qint64 beyondShared = 0;
    result.outcome = source.examine(shown, result, &size, bound.bounds, &cost, &beyondShared);
    if (result.outcome != CPictureLoader::Outcome::Decoded)
        return result;
    if (bound.decodeNow && !bound.decodeNow(cost))
        return CPictureLoader::Result();
    // Kept blocks past the other lanes' bound in the costly lane's room of
    // its own (only its decodes get this far with them), the rest in the
    // budget.
    const CostlyRoom costlyRoom(beyondShared);
    const qint64 reserved = result.decoderBytes - beyondShared;
    if (!reserveForDecode(reserved, cancelled)) {
        result.outcome = CPictureLoader::Outcome::OverBudget;
        return result;
    }
    const DecodingBytes decoding(reserved);
    // Decoded and scaled as stored, turned as held where its rows are laid
    // into the picture shown (or after, in a pass over the picture shown):
    // never a second decode.
    const QSize stored = source.header.heldSize(size);
    const int orientation = source.header.orientation();
    bool turned = false;
    QImage picture = source.read(stored, scaling == Scaling::OwnThread, &turned);
    if (source.timeUp()) {
        // Whatever the decoder made of the bytes it had is dropped.
        picture = QImage();
        unreservePictureBytes(reserved);
        result.outcome = CPictureLoader::Outcome::TimedOut;
        return result;
    }
    // The rest of the way to the size shown: by Qt for the teacher's own
    // pages, on this thread alone for the others.
    if (!picture.isNull() && !turned && picture.size() != stored) {
        if (scaling == Scaling::Pooled) {
            picture = picture.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            picture = CPictureScaler::scaled(picture, stored, orientation);
            turned = true;
        }
    } else if (!picture.isNull() && picture.depth() > 32) {
        picture = CPictureScaler::inFourBytes(picture);
    }
    if (!picture.isNull() && !turned)
        picture = CPictureScaler::turned(picture, orientation);
    if (picture.isNull()) {
        unreservePictureBytes(reserved);
        result.outcome = CPictureLoader::Outcome::Unreadable;
        return result;
    }
    result.picture = countedPicture(picture, reserved);
    result.outcome = result.picture.isNull() ? CPictureLoader::Outcome::OverBudget : CPictureLoader::Outcome::Decoded;
    return result;
}

CPictureLoader::Result decodeFileWithin(const QString &path, QSize shown, const CDecodeTimeLimit &limit,
                                        const std::atomic<bool> *cancelled, Scaling scaling = Scaling::OwnThread,
                                        CostBound bound = CostBound())
{
    qint64 size = 0;
    const QByteArray bytes = fileBytes(path, kMostFileBytes, &size);
    if (bytes.isNull())
        return CPictureLoader::Result();
    if (size > kMostFileBytes)
        return fileTooLarge(bytes, size);
    return decodeFrom(bytes, shown, limit, cancelled, scaling, bound);
}

struct DecodeLane;

// One decode handed to a worker: its time limit, counted from when a thread
// takes it, whether the one waiting for it has stopped waiting, and its
// result once the worker has it.
struct DecodeJob
{
    bool timed = true;
    // Set by the thread that takes it, read by the one waiting while that
    // thread is in it: the limit goes by that thread's clock.
    CDecodeTimeLimit limit; // under resultMutex
    bool onThread = false; // under resultMutex
    std::atomic<bool> cancelled{false};
    // Decoded on the costly pictures' lane: no bound on its cost there.
    bool costly = false;
    // On its lane's threads alone: the lane it was taken from, its cost once
    // its header is read (-1 before), whether it has waited in its cost's
    // tier already, and whether its work set it aside to queue again.
    DecodeLane *lane = nullptr;
    qint64 cost = -1;
    bool tiered = false;
    bool putBack = false;
    // Set aside for the costly lane whatever its cost: its sender's last
    // picture ran out of time.
    bool toCostly = false;
    // Whose picture it is (empty: no sender named).
    QString sender;
    std::mutex resultMutex;
    CPictureLoader::Result result; // under resultMutex

    // What a decode of the shared lane may cost where it runs now (below).
    CostBound costBound();
};

using JobWork = std::function<CPictureLoader::Result(DecodeJob &)>;

struct PendingDecode
{
    std::shared_ptr<DecodeJob> job;
    JobWork work;
    QFutureInterface<void> finished;
    QString sender;
};

// The tier of a decode by its cost, below each top in turn: twice the cost
// of the tier before, from a 12 MP sequential photo's (a quarter of a
// million blocks), up to a 12 MP progressive photo in full colour with
// libjpeg's own scans (3.3 million) below the last top; the last tier up to
// kMaxCheapDecodeBlocks. A decode whose cost is not known yet (before its
// header is read, or work that is no decode) in the first.
constexpr qint64 kTierTops[] = {250 * 1000, 500 * 1000, 1000 * 1000, 2000 * 1000, 3500 * 1000};
constexpr int kTierCount = int(std::size(kTierTops)) + 2;
int costTier(qint64 cost)
{
    if (cost < 0)
        return 0;
    int tier = 1;
    for (const qint64 top : kTierTops) {
        if (cost < top)
            return tier;
        ++tier;
    }
    return tier;
}
// A tier with work passed over this many times for costlier decodes is
// taken next, so that no picture waits for ever behind a flood of cheaper
// ones (reading a header is not counted: each decode's is read once).
constexpr int kMostPassedOver = 16;

// The decodes handed to one lane's threads, in tiers by their cost: the
// cheapest tier is taken first (a decode of unknown cost first of all, to
// read its header), and within a tier senders take turns, each one's first
// come first taken, so that however much one sender queues, another's next
// picture waits for at most one of his of no greater cost. Each is taken out
// under the lock by the pool task started for it, and its result goes back
// under the job's own lock: what one thread made is seen, by
// ThreadSanitizer too, to pass to the other before it is used or freed.
// Never destroyed: its threads may still run while the process's statics go,
// and the program's end waits for them (CPictureLoader::end) before that.
struct DecodeLane
{
    // One tier's senders: each one's queue, and the senders with work
    // queued in the order of their turns; and how often it was passed over.
    struct Tier
    {
        std::map<QString, std::deque<PendingDecode>> pending;
        std::deque<QString> turns;
        int passedOver = 0;
    };

    QThreadPool threads;
    // What its threads run at: a scheduling class, and a nice value this
    // far above the window's; and their name, for the system's tools.
    int policy = SCHED_BATCH;
    int niceStep = CPictureLoader::kDecodeNice;
    const char *threadName = "";
    std::mutex mutex;
    Tier tiers[kTierCount]; // under mutex
    std::vector<std::shared_ptr<DecodeJob>> running; // under mutex
    bool ended = false; // under mutex

    void queue(PendingDecode decode)
    {
        Tier &tier = tiers[costTier(decode.job->cost)];
        std::deque<PendingDecode> &own = tier.pending[decode.sender];
        if (own.empty())
            tier.turns.push_back(decode.sender);
        own.push_back(std::move(decode));
    }

    // Whether work of a tier below `tier` waits.
    bool cheaperWaits(int tier) const
    {
        for (int below = 0; below < tier; ++below)
            if (!tiers[below].turns.empty())
                return true;
        return false;
    }

    // The next decode, of the sender whose turn it is in the cheapest tier
    // with work (or in one passed over too often); false when none.
    bool takeNext(PendingDecode *next)
    {
        Tier *taken = nullptr;
        for (Tier &tier : tiers) {
            if (tier.turns.empty())
                continue;
            if (!taken)
                taken = &tier;
            else if (tier.passedOver >= kMostPassedOver) {
                taken = &tier;
                break;
            }
        }
        if (!taken)
            return false;
        if (taken != &tiers[0])
            for (Tier &tier : tiers)
                if (&tier > taken && !tier.turns.empty())
                    ++tier.passedOver;
        taken->passedOver = 0;
        const QString sender = taken->turns.front();
        taken->turns.pop_front();
        const auto own = taken->pending.find(sender);
        *next = std::move(own->second.front());
        own->second.pop_front();
        if (own->second.empty())
            taken->pending.erase(own);
        else
            taken->turns.push_back(sender);
        return true;
    }
};

// The senders whose last picture ran out of time (the most recent
// kMostTimedOutSenders): a picture can cost more than its file says (a
// decoder's worst paths), and theirs go to the costly lane from then on, so
// that one sender's such pictures hold the shared lane's threads once.
constexpr int kMostTimedOutSenders = 4096;
std::mutex s_timedOutMutex;
std::set<QString> s_timedOutSenders; // under s_timedOutMutex
std::deque<QString> s_timedOutOrder; // under s_timedOutMutex

void rememberTimedOut(const QString &sender)
{
    const std::lock_guard<std::mutex> lock(s_timedOutMutex);
    if (!s_timedOutSenders.insert(sender).second)
        return;
    s_timedOutOrder.push_back(sender);
    if (int(s_timedOutOrder.size()) > kMostTimedOutSenders) {
        s_timedOutSenders.erase(s_timedOutOrder.front());
        s_timedOutOrder.pop_front();
    }
}

bool timedOutBefore(const QString &sender)
{
    const std::lock_guard<std::mutex> lock(s_timedOutMutex);
    return s_timedOutSenders.count(sender) > 0;
}

CostBound DecodeJob::costBound()
{
    if (costly)
        return CostBound{nullptr, Bounds::Costly};
    // On its thread, once the header is read: a decode that costs more than
    // an honest photo goes to the costly lane, and so does one whose sender's
    // picture ran out of time; one whose cost it learns now waits in its tier
    // if cheaper work waits.
    return CostBound{[this](qint64 decodeCost) {
        cost = decodeCost;
        toCostly = !sender.isEmpty() && timedOutBefore(sender);
        if (cost > CPictureLoader::kMaxCheapDecodeBlocks || toCostly) {
            putBack = true;
            return false;
        }
        if (tiered)
            return true;
        tiered = true;
        {
            const std::lock_guard<std::mutex> lock(lane->mutex);
            putBack = lane->cheaperWaits(costTier(cost));
        }
        return !putBack;
    }, Bounds::Costly};
}

void endAtQuit()
{
    CPictureLoader::end();
}

// The lanes: the students' (Shared), the teacher's pages, the walks over
// the files of students' photos and hand-ins (bounded by the file, no
// decode: they wait behind no decode, and none behind them), and the
// students' pictures that cost more than an honest photo.
constexpr int kLaneCount = 4;
constexpr int kTeacherPagesLane = 1;
constexpr int kExamineLane = 2;
constexpr int kCostlyLane = 3;

DecodeLane &decodeLaneAt(int index)
{
    static DecodeLane *const lanes = [] {
        auto *made = new DecodeLane[kLaneCount];
        made[0].threads.setMaxThreadCount(CPictureLoader::kThreads);
        made[0].threadName = "pictures";
        made[kTeacherPagesLane].threads.setMaxThreadCount(CPictureLoader::kTeacherPageThreads);
        made[kTeacherPagesLane].policy = SCHED_OTHER;
        made[kTeacherPagesLane].niceStep = 0;
        made[kTeacherPagesLane].threadName = "teacher pages";
        made[kExamineLane].threads.setMaxThreadCount(1);
        made[kExamineLane].threadName = "picture files";
        made[kCostlyLane].threads.setMaxThreadCount(CPictureLoader::kCostlyThreads);
        made[kCostlyLane].niceStep = CPictureLoader::kCostlyDecodeNice;
        made[kCostlyLane].threadName = "costly pictures";
        // Before the application object's end unloads the image readers.
        qAddPostRoutine(endAtQuit);
        return made;
    }();
    return lanes[index];
}

DecodeLane &decodeLane(CPictureLoader::Lane lane)
{
    return decodeLaneAt(lane == CPictureLoader::Lane::TeacherPages ? kTeacherPagesLane : 0);
}

// The window's nice value, read once: the window's thread is the process's
// first, whose thread id is the process id. A program started niced keeps
// its lanes as far below it.
int windowNice()
{
    static const int nice = [] {
        errno = 0;
        const int own = getpriority(PRIO_PROCESS, id_t(getpid()));
        return errno == 0 ? own : 0;
    }();
    return nice;
}

// The calling thread, one of `lane`'s, at the lane's priority for the rest
// of its life, whatever thread made it (Linux gives a new thread its maker's
// class and nice value: the costly lane's threads are made by the shared
// lane's). Students' lanes are in the batch class (a thread there never
// preempts another as it wakes) and niced, so that the window and its page
// turns take the processor first; not the idle class, where a decode on a
// machine busy with other work waits for seconds at a time. Without the
// right to raise a thread's priority a thread stays below a maker of lower
// priority than its lane's: no lane is made by one below it.
void runAtLanePriority(const DecodeLane &lane)
{
    thread_local bool set = false;
    if (set)
        return;
    set = true;
    prctl(PR_SET_NAME, lane.threadName);
    sched_param parameters{};
    parameters.sched_priority = 0;
    pthread_setschedparam(pthread_self(), lane.policy, &parameters);
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), std::clamp(windowNice() + lane.niceStep, -20, 19));
}

void runNextPendingDecode(DecodeLane *lane);

// A decode set aside by its work goes on in its sender's turn: in its cost's
// tier on its lane, or, costing more than its lane takes, on the costly
// pictures' lane; at the program's end it is dropped there as anything
// queued.
void queueAgain(PendingDecode decode)
{
    const bool costly = decode.job->cost > CPictureLoader::kMaxCheapDecodeBlocks || decode.job->toCostly;
    DecodeLane &lane = costly ? decodeLaneAt(kCostlyLane) : *decode.job->lane;
    {
        const std::lock_guard<std::mutex> lock(lane.mutex);
        if (lane.ended)
            return;
        decode.job->costly = decode.job->costly || costly;
        lane.queue(std::move(decode));
    }
    lane.threads.start([&lane] { runNextPendingDecode(&lane); });
}

void runNextPendingDecode(DecodeLane *lane)
{
    runAtLanePriority(*lane);
    PendingDecode next;
    {
        const std::lock_guard<std::mutex> lock(lane->mutex);
        if (!lane->takeNext(&next))
            return;
        if (next.job->cancelled)
            next.job.reset();
        else
            lane->running.push_back(next.job);
    }
    // Dropped while it waited (its context went, or the program ends): never started.
    if (!next.job)
        return;
    DecodeJob &job = *next.job;
    // The time limit starts now, on this thread, here and for the one waiting.
    {
        const std::lock_guard<std::mutex> lock(job.resultMutex);
        job.limit = job.timed ? limitFromNow() : CDecodeTimeLimit();
        job.onThread = true;
    }
    // Once: a decode queued again has started already.
    next.finished.reportStarted();
    job.lane = lane;
    job.putBack = false;
    CPictureLoader::Result result = next.work(job);
    // Its own time ran out (not dropped for its context): the sender's next
    // pictures go to the costly lane. The teacher's own pages name no sender.
    if (result.outcome == CPictureLoader::Outcome::TimedOut && job.limit.hasExpired() && !next.sender.isEmpty())
        rememberTimedOut(next.sender);
    {
        const std::lock_guard<std::mutex> lock(job.resultMutex);
        job.onThread = false;
        job.result = std::move(result);
    }
    {
        const std::lock_guard<std::mutex> lock(lane->mutex);
        lane->running.erase(std::find(lane->running.begin(), lane->running.end(), next.job));
    }
    if (job.putBack) {
        queueAgain(std::move(next));
        return;
    }
    next.finished.reportFinished();
}

// Tells the one waiting that `watchedJob` was dropped at its time limit,
// unless it is answered first: asked after `afterMs`, the least time before
// the limit can pass, of the decoding thread's clock (or of the backstop's),
// and again as long as it has not passed. While no thread is in the decode
// (moved between lanes, or its result on its way) nothing is counted.
void watchTimeLimit(QFutureWatcher<void> *watcher, const CPictureLoader::Done &done,
                    const std::shared_ptr<bool> &answered, const std::weak_ptr<DecodeJob> &watchedJob, qint64 afterMs)
{
    const int after = int(std::min<qint64>(afterMs, std::numeric_limits<int>::max()));
    // The timer outlives a context that goes before it fires: it must not
    // keep the job, and the picture the job may hold, until then.
    QTimer::singleShot(after, watcher, [watcher, done, answered, watchedJob] {
        if (*answered)
            return;
        const std::shared_ptr<DecodeJob> running = watchedJob.lock();
        if (!running)
            return;
        qint64 left = CPictureLoader::timeLimitMs();
        {
            const std::lock_guard<std::mutex> lock(running->resultMutex);
            if (running->onThread)
                left = running->limit.msLeft();
        }
        if (left > 0) {
            watchTimeLimit(watcher, done, answered, watchedJob, left);
            return;
        }
        *answered = true;
        running->cancelled = true;
        watcher->disconnect();
        watcher->deleteLater();
        CPictureLoader::Result result;
        result.outcome = CPictureLoader::Outcome::TimedOut;
        done(result);
    });
}

// Runs `work` on a thread of `lane` and answers `done` on the thread of
// `context` once: with the result, or, when `timed`, with TimedOut at the
// time limit after a thread took it, if the result has not come by then.
void runDecodeLater(DecodeLane &lane, JobWork work, QObject *context, CPictureLoader::Done done, bool timed,
                    const QString &sender)
{
    auto job = std::make_shared<DecodeJob>();
    job->timed = timed;
    job->sender = sender;
    // The watcher goes with the context: a decode that ends after it reaches
    // nobody, and its picture goes with the job.
    auto *watcher = new QFutureWatcher<void>(context);
    // A decode whose context is gone before a thread takes it is never
    // started (other work, which may save what it made, still runs).
    const std::weak_ptr<DecodeJob> watchedJob = job;
    if (timed)
        QObject::connect(watcher, &QObject::destroyed, [watchedJob] {
            if (const std::shared_ptr<DecodeJob> waiting = watchedJob.lock())
                waiting->cancelled = true;
        });
    // Touched on the context's thread only.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done, answered, job] {
        if (*answered)
            return;
        *answered = true;
        CPictureLoader::Result result;
        {
            const std::lock_guard<std::mutex> lock(job->resultMutex);
            std::swap(result, job->result);
        }
        watcher->deleteLater();
        done(result);
    });
    if (timed) {
        // Counted from when a thread took it: waiting in the queue is not
        // the picture's fault.
        QObject::connect(watcher, &QFutureWatcherBase::started, context, [watcher, done, answered, watchedJob] {
            watchTimeLimit(watcher, done, answered, watchedJob, CPictureLoader::timeLimitMs());
        });
    }
    QFutureInterface<void> finished;
    watcher->setFuture(finished.future());
    {
        const std::lock_guard<std::mutex> lock(lane.mutex);
        // After the end nothing starts: the watcher goes with its context.
        if (lane.ended)
            return;
        lane.queue(PendingDecode{job, std::move(work), finished, sender});
    }
    lane.threads.start([&lane] { runNextPendingDecode(&lane); });
}

} // namespace

QString CPictureLoader::Result::describe() const
{
    const QString full = QStringLiteral("%1x%2").arg(fullSize.width()).arg(fullSize.height());
    switch (outcome) {
    case Outcome::Decoded:
        return QStringLiteral("decoded %1x%2 of %3").arg(picture.width()).arg(picture.height()).arg(full);
    case Outcome::TooLarge:
        break;
    case Outcome::OverBudget:
        return QStringLiteral("no room to decode %1 (%2 bytes of pictures held)").arg(full).arg(heldBytes());
    case Outcome::WrongFormat:
        return QStringLiteral("refused for its format: %1, not JPEG or PNG").arg(format);
    case Outcome::TimedOut:
        return QStringLiteral("not decoded within %1 ms, dropped").arg(timeLimitMs());
    case Outcome::Unjudged:
        return QStringLiteral("%1 whose header goes on past its first %2 KB, not judged from them")
            .arg(format)
            .arg(kHeaderReadBytes >> 10);
    case Outcome::Unreadable:
        // Bytes of no picture at all say how they start.
        if (format.startsWith(QLatin1String("no picture")))
            return format;
        return detail.isEmpty() ? QStringLiteral("not a readable picture")
                                : QStringLiteral("not a readable %1: %2").arg(format, detail);
    }
    if (!detail.isEmpty())
        return QStringLiteral("too large %1 %2: %3").arg(format, full, detail);
    return QStringLiteral("too large %1 (over %2 pixels)").arg(full).arg(kMaxPixels);
}

QSize CPictureLoader::decodeSize(QSize full, QSize shown)
{
    if (!full.isValid() || full.isEmpty())
        return QSize();
    const QSize bound = shown.isValid() && !shown.isEmpty() ? shown : QSize(kMaxSide, kMaxSide);
    QSize size = full;
    if (size.width() > bound.width() || size.height() > bound.height())
        size = full.scaled(bound, Qt::KeepAspectRatio);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxDecodedPixels) {
        const double k = std::sqrt(double(kMaxDecodedPixels) / double(pixels));
        size = QSize(int(size.width() * k), int(size.height() * k));
    }
    return size.expandedTo(QSize(1, 1));
}

QSize CPictureLoader::headerSize(const QString &path)
{
    const Result header = examineFileHeader(path);
    return header.outcome == Outcome::Decoded || header.outcome == Outcome::TooLarge ? header.fullSize : QSize();
}

bool CPictureLoader::isWithinLimit(QSize full)
{
    return full.isValid() && qint64(full.width()) * full.height() <= kMaxPixels;
}

CPictureLoader::Result CPictureLoader::examineFile(const QString &path)
{
    return examine(path, true);
}

CPictureLoader::Result CPictureLoader::examineFileHeader(const QString &path)
{
    return examine(path, false);
}

CPictureLoader::Result CPictureLoader::examine(const QString &path, bool wholeFile)
{
    Result result;
    qint64 fileSize = 0;
    // The whole file where the scans are counted (a decoding thread); only
    // its first bytes otherwise, however far its header goes on: the GUI
    // thread reads no more, and leaves the rest to the examining thread.
    const QByteArray bytes = fileBytes(path, wholeFile ? kMostFileBytes : kHeaderReadBytes, &fileSize);
    if (bytes.isNull())
        return result;
    const CPictureHeader header = CPictureHeader::of(bytes, fileSize);
    if (fileSize > kMostFileBytes && header.taken())
        return fileTooLarge(bytes, fileSize);
    if (header.needsMore()) {
        result.outcome = Outcome::Unjudged;
        result.format = header.name();
        result.fullSize = header.heldSize(header.size());
        return result;
    }
    QSize size;
    // A student's file is decoded on the costly lane if it must.
    result.outcome = judge(header, bytes, QSize(), result, &size, wholeFile, Bounds::Costly);
    return result;
}

CPictureLoader::Result CPictureLoader::decodeFile(const QString &path, QSize shown)
{
    return decodeFileWithin(path, shown, limitFromNow(), nullptr);
}

CPictureLoader::Result CPictureLoader::decodeBytes(const QByteArray &bytes, QSize shown)
{
    return decodeFrom(bytes, shown, limitFromNow(), nullptr);
}

void CPictureLoader::decodeFileLater(const QString &path, QSize shown, QObject *context, Done done, Lane lane,
                                     const QString &sender)
{
    runDecodeLater(
        decodeLane(lane),
        [path, shown, lane](DecodeJob &job) {
            if (lane == Lane::TeacherPages)
                return decodeFileWithin(path, shown, job.limit, &job.cancelled, Scaling::Pooled);
            return decodeFileWithin(path, shown, job.limit, &job.cancelled, Scaling::OwnThread, job.costBound());
        },
        context, std::move(done), true, sender);
}

void CPictureLoader::decodeBytesLater(const QByteArray &bytes, QSize shown, QObject *context, Done done,
                                      const QString &sender)
{
    runDecodeLater(
        decodeLane(Lane::Shared),
        [bytes, shown](DecodeJob &job) {
            return decodeFrom(bytes, shown, job.limit, &job.cancelled, Scaling::OwnThread, job.costBound());
        },
        context, std::move(done), true, sender);
}

void CPictureLoader::examineFileLater(const QString &path, QObject *context, Done done, const QString &sender)
{
    // Not timed: the walk over the scans stops at the scan that goes over
    // the bound, within the file's bound.
    runDecodeLater(
        decodeLaneAt(kExamineLane), [path](DecodeJob &) { return examineFile(path); }, context, std::move(done),
        false, sender);
}

void CPictureLoader::runLater(std::function<void()> work, QObject *context, std::function<void()> done, Lane lane,
                              const QString &sender)
{
    // What it decodes keeps to the time limit of its own decodes.
    runDecodeLater(
        decodeLane(lane),
        [work](DecodeJob &) {
            work();
            return Result();
        },
        context, [done](const Result &) { done(); }, false, sender);
}

qint64 CPictureLoader::heldBytes()
{
    return s_heldPictureBytes.load() + s_costlyRoomBytes.load();
}

void CPictureLoader::setTimeLimitForTesting(int ms)
{
    s_timeLimitMs = ms > 0 ? ms : kTimeLimitMs;
}

int CPictureLoader::timeLimitMs()
{
    return s_timeLimitMs.load();
}

void CPictureLoader::waitForDone()
{
    for (int lane = 0; lane < kLaneCount; ++lane)
        decodeLaneAt(lane).threads.waitForDone();
}

void CPictureLoader::end()
{
    for (int index = 0; index < kLaneCount; ++index) {
        DecodeLane &lane = decodeLaneAt(index);
        std::vector<std::map<QString, std::deque<PendingDecode>>> dropped;
        {
            const std::lock_guard<std::mutex> lock(lane.mutex);
            lane.ended = true;
            for (DecodeLane::Tier &tier : lane.tiers) {
                dropped.push_back(std::move(tier.pending));
                tier.pending.clear();
                tier.turns.clear();
            }
            // A running decoder stops at its next read; work that is no
            // decode runs to its end.
            for (const std::shared_ptr<DecodeJob> &job : lane.running)
                job->cancelled = true;
        }
    }
    // The pool tasks of the dropped jobs find nothing and end.
    waitForDone();
}

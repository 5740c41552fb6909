/*
 * Decodes pictures against one shared count of bytes, on the calling thread or on a small pool.
 * Files and byte arrays both end in decodeWithReader, which reads the header, refuses what is over
 * the limit, reserves room for the scaled size, decodes, and passes the pixels to countedPicture.
 * Their bytes leave the count when the last QImage sharing them goes. The later calls run the same
 * work on the pool and come back through a future watcher. A reservation must be settled exactly
 * once, by countedPicture or by unreservePictureBytes.
 */
#include "utils/CPictureLoader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImageReader>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Living pictures plus the reservations of decodes still under way.
std::atomic<qint64> s_heldPictureBytes{0};

// The pool is never deleted, so no static destructor waits for its threads as the process ends.
QThreadPool &decodeThreads()
{
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(CPictureLoader::kThreads);
        return p;
    }();
    return *threads;
}

// Takes `bytes` from the budget; false when that would go over it.
bool reservePictureBytes(qint64 bytes)
{
    qint64 held = s_heldPictureBytes.load();
    // A failed exchange reloads held, so the limit is checked again against what another thread
    // has just taken.
    do {
        if (held + bytes > CPictureLoader::kMaxHeldBytes)
            return false;
    } while (!s_heldPictureBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

void unreservePictureBytes(qint64 bytes)
{
    s_heldPictureBytes.fetch_sub(bytes);
}

struct HeldPicturePixels
{
    uchar *data;
    qint64 bytes;
};

// Qt calls this when the last QImage sharing the pixels goes, on whichever thread that happens, so
// it touches only the atomic count and its own block.
void releaseHeldPicture(void *info)
{
    auto *held = static_cast<HeldPicturePixels *>(info);
    std::free(held->data);
    unreservePictureBytes(held->bytes);
    delete held;
}

// A copy of `picture` whose pixels count against the budget until its last
// copy goes; `reserved` bytes were taken for it and are settled here.
QImage countedPicture(const QImage &picture, qint64 reserved)
{
    const qint64 bytes = picture.sizeInBytes();
    auto *pixels = static_cast<uchar *>(std::malloc(size_t(bytes)));
    if (!pixels) {
        unreservePictureBytes(reserved);
        return QImage();
    }
    std::memcpy(pixels, picture.constBits(), size_t(bytes));
    // Swaps the estimate for the real size: 1000 x 1000 pixels at 32 bits reserved 8,000,000 bytes
    // and hold 4,000,000, so 4,000,000 come off the count.
    s_heldPictureBytes.fetch_add(bytes - reserved);
    // The block was copied with its row padding, so the source's bytes per line go along.
    QImage held(pixels, picture.width(), picture.height(), picture.bytesPerLine(), picture.format(), &releaseHeldPicture,
                new HeldPicturePixels{pixels, bytes});
    // The constructor takes pixels alone; without its table an indexed picture would lose its
    // colours.
    held.setColorTable(picture.colorTable());
    held.setColorSpace(picture.colorSpace());
    return held;
}

CPictureLoader::Result decodeWithReader(QImageReader &reader, QSize shown)
{
    CPictureLoader::Result result;
    // A name or a suffix says nothing about what a sender put in the file.
    reader.setDecideFormatFromContent(true);
    // Header size, scaled size and pixels stay on the file's own axes; an orientation tag is not
    // applied.
    reader.setAutoTransform(false);
    result.fullSize = reader.size();
    if (!result.fullSize.isValid() || result.fullSize.isEmpty()) {
        result.outcome = CPictureLoader::Outcome::Unreadable;
        return result;
    }
    if (!CPictureLoader::isWithinLimit(result.fullSize)) {
        result.outcome = CPictureLoader::Outcome::TooLarge;
        return result;
    }
    const QSize size = CPictureLoader::decodeSize(result.fullSize, shown);
    // Decoders may give up to 8 bytes a pixel (16-bit channels) before the
    // picture is brought to 4.
    const qint64 reserved = qint64(size.width()) * size.height() * 8;
    // Once this succeeds, each way out has to return the reservation or hand it on.
    if (!reservePictureBytes(reserved)) {
        result.outcome = CPictureLoader::Outcome::OverBudget;
        return result;
    }
    if (size != result.fullSize)
        reader.setScaledSize(size);
    QImage picture = reader.read();
    if (!picture.isNull() && picture.depth() > 32)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
    // Covers a failed conversion as well as a failed read.
    if (picture.isNull()) {
        unreservePictureBytes(reserved);
        result.outcome = CPictureLoader::Outcome::Unreadable;
        return result;
    }
    result.picture = countedPicture(picture, reserved);
    // Null here means the copy found no memory; countedPicture has already returned the
    // reservation.
    result.outcome = result.picture.isNull() ? CPictureLoader::Outcome::OverBudget : CPictureLoader::Outcome::Decoded;
    return result;
}

// To be called on the context's thread, since the watcher becomes its child.
void runDecodeLater(std::function<CPictureLoader::Result()> work, QObject *context, CPictureLoader::Done done)
{
    // The watcher goes with the context: a decode that ends after it reaches
    // nobody, and its picture goes with the last reference.
    auto *watcher = new QFutureWatcher<CPictureLoader::Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        // A future without a result gives the default Result, which reads as Unreadable.
        const CPictureLoader::Result result =
            watcher->future().resultCount() > 0 ? watcher->result() : CPictureLoader::Result();
        // Deferred, because the watcher is still emitting the signal that runs this.
        watcher->deleteLater();
        done(result);
    });
    QFutureInterface<CPictureLoader::Result> future;
    future.reportStarted();
    // Set only after the connection is made, so that a quick finish is not missed.
    watcher->setFuture(future.future());
    // The task owns copies of the future and the work and touches neither watcher nor context, so
    // both may go before it ends.
    decodeThreads().start([future, work]() mutable {
        future.reportResult(work());
        future.reportFinished();
    });
}

} // namespace

QString CPictureLoader::Result::describe() const
{
    const QString full = QStringLiteral("%1x%2").arg(fullSize.width()).arg(fullSize.height());
    switch (outcome) {
    case Outcome::Decoded:
        return QStringLiteral("decoded %1x%2 of %3").arg(picture.width()).arg(picture.height()).arg(full);
    case Outcome::TooLarge:
        return QStringLiteral("too large %1 (over %2 pixels)").arg(full).arg(kMaxPixels);
    case Outcome::OverBudget:
        return QStringLiteral("no room to decode %1 (%2 bytes of pictures held)").arg(full).arg(heldBytes());
    case Outcome::Unreadable:
        break;
    }
    return QStringLiteral("not a readable picture");
}

QSize CPictureLoader::decodeSize(QSize full, QSize shown)
{
    if (!full.isValid() || full.isEmpty())
        return QSize();
    const QSize bound = shown.isValid() && !shown.isEmpty() ? shown : QSize(kMaxSide, kMaxSide);
    QSize size = full;
    // 8000x6000 shown within 800x800 becomes 800x600; a picture already inside the bound keeps its
    // size.
    if (size.width() > bound.width() || size.height() > bound.height())
        size = full.scaled(bound, Qt::KeepAspectRatio);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxDecodedPixels) {
        // Both sides shrink by the root of the excess: 4000x3000 is 12,000,000 pixels, k is about
        // 0.591, and the result is 2364x1773.
        const double k = std::sqrt(double(kMaxDecodedPixels) / double(pixels));
        size = QSize(int(size.width() * k), int(size.height() * k));
    }
    // Rounding down can leave a side at 0: 10000x1 within 100x100 scales to 100x0 and is raised to
    // 100x1.
    return size.expandedTo(QSize(1, 1));
}

QSize CPictureLoader::headerSize(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

bool CPictureLoader::isWithinLimit(QSize full)
{
    // Multiplied in 64 bits, as two large sides overflow an int; 8000x8000 lies exactly on the
    // limit and passes.
    return full.isValid() && qint64(full.width()) * full.height() <= kMaxPixels;
}

CPictureLoader::Result CPictureLoader::decodeFile(const QString &path, QSize shown)
{
    QImageReader reader(path);
    return decodeWithReader(reader, shown);
}

CPictureLoader::Result CPictureLoader::decodeBytes(const QByteArray &bytes, QSize shown)
{
    // QBuffer wants a non-const array; this one shares the caller's bytes and has to outlive the
    // reader.
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWithReader(reader, shown);
}

void CPictureLoader::decodeFileLater(const QString &path, QSize shown, QObject *context, Done done)
{
    runDecodeLater([path, shown] { return decodeFile(path, shown); }, context, std::move(done));
}

void CPictureLoader::decodeBytesLater(const QByteArray &bytes, QSize shown, QObject *context, Done done)
{
    runDecodeLater([bytes, shown] { return decodeBytes(bytes, shown); }, context, std::move(done));
}

void CPictureLoader::runLater(std::function<void()> work, QObject *context, std::function<void()> done)
{
    runDecodeLater(
        [work] {
            // Anything made here travels in what the two callbacks share; the empty Result only
            // fits the common path and is dropped.
            work();
            return Result();
        },
        context, [done](const Result &) { done(); });
}

qint64 CPictureLoader::heldBytes()
{
    return s_heldPictureBytes.load();
}

void CPictureLoader::waitForDone()
{
    // Covers the pool's tasks only: a done callback may still be waiting for its context's event
    // loop.
    decodeThreads().waitForDone();
}

#include "utils/pictures/CPictureHeader.h"

#include <QPixelFormat>

#include <algorithm>
#include <cstring>

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kBytesPerCoefficientBlock = 64 * 2;

int byteAt(const QByteArray &bytes, int i)
{
    return i < bytes.size() ? uchar(bytes.at(i)) : -1;
}

int bigEndian16(const QByteArray &bytes, int i)
{
    return byteAt(bytes, i) < 0 || byteAt(bytes, i + 1) < 0 ? -1 : byteAt(bytes, i) << 8 | byteAt(bytes, i + 1);
}

// A TIFF field of `bytes` bytes at `i`, in the byte order the TIFF header
// names; -1 past `end`.
qint64 tiffField(const QByteArray &data, qint64 i, int bytes, bool bigEndian, qint64 end)
{
    if (i < 0 || i + bytes > end)
        return -1;
    qint64 value = 0;
    for (int k = 0; k < bytes; ++k)
        value |= qint64(uchar(data.at(int(i + (bigEndian ? k : bytes - 1 - k))))) << (8 * (bytes - 1 - k));
    return value;
}

// The first 0xff at or after `at` that is not a stuffed byte (0xff 0x00),
// or `size`. A photo's coded data holds a stuffed byte every twenty bytes
// or so: stopping at each cost a tile's decode a twentieth of its time, so
// they are stepped over sixteen bytes at a time.
int nextMarkerByte(const char *data, int at, int size)
{
#ifdef __SSE2__
    const __m128i ff = _mm_set1_epi8(char(0xff));
    const __m128i zero = _mm_setzero_si128();
    // Each block's bytes and the byte after each: the last block ends a byte
    // before the data does.
    for (; at + 17 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 1));
        const int marks = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ff)) & ~_mm_movemask_epi8(_mm_cmpeq_epi8(next, zero));
        if (marks != 0)
            return at + __builtin_ctz(unsigned(marks));
    }
#endif
    while (at < size) {
        const void *mark = std::memchr(data + at, 0xff, size_t(size - at));
        if (!mark)
            return size;
        at = int(static_cast<const char *>(mark) - data);
        if (at + 1 >= size || data[at + 1] != 0)
            return at;
        at += 2;
    }
    return size;
}

// -1 when the bytes end before it.
qint64 bigEndian32(const QByteArray &bytes, int i)
{
    const int high = bigEndian16(bytes, i);
    const int low = bigEndian16(bytes, i + 2);
    return high < 0 || low < 0 ? -1 : qint64(high) << 16 | low;
}

// A PNG chunk's bytes besides its data: length, type and check sum.
constexpr qint64 kPngChunkFrame = 12;
// The largest chunk length the format allows.
constexpr qint64 kPngMostChunkLength = 0x7fffffff;

// Whether the four bytes at `at` (within the bytes) are `type`: compared in
// place, as a walk over millions of chunks must not make a copy of each.
bool isType(const char *at, const char (&type)[5])
{
    return std::memcmp(at, type, 4) == 0;
}

// Whether a chunk's kind is four letters, as libpng takes.
bool isPngChunkKind(const char *type)
{
    return std::all_of(type, type + 4, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Whether a chunk is one a reader must understand (its kind's first letter
// a capital).
bool isPngCritical(const char *type)
{
    return (type[0] & 0x20) == 0;
}

// Whether the check sum of the chunk at `at` of `length` bytes, whole within
// `bytes`, is that of its kind and data.
bool pngCheckSumHolds(const QByteArray &bytes, qint64 at, qint64 length)
{
    const auto *chunk = reinterpret_cast<const Bytef *>(bytes.constData() + at);
    const uLong sum = crc32(crc32(0L, Z_NULL, 0), chunk + 4, uInt(4 + length));
    return sum == quint32(bigEndian32(bytes, int(at + 8 + length)));
}

bool isPngTextChunk(const QByteArray &bytes, qint64 at)
{
    if (at + 8 > bytes.size())
        return false;
    const char *type = bytes.constData() + at + 4;
    return isType(type, "tEXt") || isType(type, "zTXt") || isType(type, "iTXt");
}

qint64 divUp(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// The kinds of picture Qt or its plugins would read if asked, by signature;
// empty when the bytes are none of them.
QString otherPictureName(const QByteArray &start)
{
    static const struct
    {
        int offset;
        QByteArray magic;
        const char *name;
    } kSignatures[] = {
        {0, QByteArrayLiteral("GIF87a"), "gif"},
        {0, QByteArrayLiteral("GIF89a"), "gif"},
        {0, QByteArrayLiteral("BM"), "bmp"},
        {8, QByteArrayLiteral("WEBP"), "webp"},
        {0, QByteArrayLiteral("II*\0"), "tiff"},
        {0, QByteArrayLiteral("MM\0*"), "tiff"},
        {0, QByteArrayLiteral("\0\0\1\0"), "ico"},
        {0, QByteArrayLiteral("\0\0\2\0"), "cur"},
        {0, QByteArrayLiteral("8BPS"), "psd"},
        {4, QByteArrayLiteral("ftyp"), "iso media (heif, avif)"},
        {0, QByteArrayLiteral("\0\0\0\x0cjP  "), "jpeg 2000"},
        {0, QByteArrayLiteral("\x1f\x8b"), "gzip (svgz)"},
        {0, QByteArrayLiteral("/* XPM */"), "xpm"},
        {0, QByteArrayLiteral("#define"), "xbm"},
    };
    for (const auto &signature : kSignatures) {
        if (start.mid(signature.offset, signature.magic.size()) == signature.magic)
            return QString::fromLatin1(signature.name);
    }
    if (start.size() >= 3 && start.at(0) == 'P' && start.at(1) >= '1' && start.at(1) <= '7'
        && QByteArrayLiteral(" \t\r\n").contains(start.at(2)))
        return QStringLiteral("pnm");
    // SVG: markup naming an svg element near its start (a prolog, a
    // doctype, comments may come first).
    const QByteArray text = start.left(4096).trimmed().toLower();
    const int opened = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    if (text.mid(opened, 1) == "<" && text.contains("<svg"))
        return QStringLiteral("svg");
    return QString();
}

// The first bytes, printable, for a log line.
QString firstBytes(const QByteArray &start)
{
    QString shown;
    for (const char c : start.left(16))
        shown += c >= 0x20 && c < 0x7f ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("no picture (starts \"%1\")").arg(shown);
}

} // namespace

CPictureHeader CPictureHeader::of(const QByteArray &start, qint64 fileSize)
{
    CPictureHeader header;
    fileSize = std::max<qint64>(fileSize, start.size());
    if (start.startsWith(QByteArray::fromRawData(kPngSignature, 8))) {
        header.readPng(start, fileSize);
    } else if (start.startsWith("\xff\xd8\xff")) {
        header.readJpeg(start, fileSize);
    } else {
        header.mName = otherPictureName(start);
        header.mKind = header.mName.isEmpty() ? Kind::NoPicture : Kind::OtherPicture;
        if (header.mName.isEmpty())
            header.mName = firstBytes(start);
    }
    return header;
}

QByteArray CPictureHeader::readerFormat() const
{
    switch (mKind) {
    case Kind::Png:
        return QByteArrayLiteral("png");
    case Kind::Jpeg:
        return QByteArrayLiteral("jpeg");
    default:
        return QByteArray();
    }
}

void CPictureHeader::readPng(const QByteArray &start, qint64 fileSize)
{
    mKind = Kind::Png;
    mName = QStringLiteral("png");
    // The header chunk comes first: its last byte is the interlace method.
    mInterlaced = start.mid(12, 4) == "IHDR" && byteAt(start, 28) > 0;
    if (start.mid(12, 4) != "IHDR" || bigEndian32(start, 8) != 13) {
        mNeedsMore = start.size() < 33 && fileSize > start.size();
        if (!mNeedsMore)
            mFault = QStringLiteral("no header chunk");
        return;
    }
    if (start.size() < 33) {
        mNeedsMore = fileSize > start.size();
        if (!mNeedsMore)
            mFault = QStringLiteral("cut short in its header");
        return;
    }
    const qint64 width = bigEndian32(start, 16);
    const qint64 height = bigEndian32(start, 20);
    const int depth = byteAt(start, 24);
    const int colour = byteAt(start, 25);
    const bool depthFits = colour == 0   ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                           : colour == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                           : colour == 2 || colour == 4 || colour == 6 ? depth == 8 || depth == 16
                                                                      : false;
    if (width < 1 || height < 1 || width > kPngMostChunkLength || height > kPngMostChunkLength || !depthFits) {
        mFault = QStringLiteral("a header of no picture (%1x%2, %3 bits, colour type %4)")
                     .arg(width)
                     .arg(height)
                     .arg(depth)
                     .arg(colour);
        return;
    }
    // The chunks up to the image data, by their lengths alone: none is
    // unpacked, and one that claims more than the file holds is refused
    // before any reader makes room for it.
    bool transparency = false;
    qint64 at = 8;
    for (int chunks = 0;; ++chunks) {
        if (at + 8 > start.size()) {
            mNeedsMore = at + 8 <= fileSize;
            if (!mNeedsMore)
                mFault = QStringLiteral("cut short before its image data");
            return;
        }
        const qint64 length = bigEndian32(start, int(at));
        const char *type = start.constData() + at + 4;
        if (length > kPngMostChunkLength || at + kPngChunkFrame + length > fileSize) {
            mFault = QStringLiteral("chunk \"%1\" of %2 bytes goes past the end of the file (%3 bytes): cut short")
                         .arg(QString::fromLatin1(QByteArray(type, 4).toPercentEncoding()))
                         .arg(length)
                         .arg(fileSize);
            return;
        }
        if (isType(type, "IDAT"))
            break;
        if (isType(type, "IEND")) {
            mFault = QStringLiteral("no image data");
            return;
        }
        if (chunks == kMostPartsBeforeImage) {
            mFault = QStringLiteral("over %1 chunks before its image data").arg(kMostPartsBeforeImage);
            return;
        }
        transparency = transparency || isType(type, "tRNS");
        at += kPngChunkFrame + length;
    }
    mSize = QSize(int(width), int(height));
    // What Qt's reader makes of it.
    if (depth == 16)
        mPixels = colour == 0 && !transparency ? QImage::Format_Grayscale16
                  : (colour & 4) || transparency ? QImage::Format_RGBA64
                                                 : QImage::Format_RGBX64;
    else if (colour == 0 && depth == 1 && !transparency)
        mPixels = QImage::Format_Mono;
    else if (colour == 0 && depth == 8 && !transparency)
        mPixels = QImage::Format_Grayscale8;
    else if (colour == 3 || colour == 0)
        mPixels = depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    else
        mPixels = (colour & 4) || transparency ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

namespace {

// A PNG's end chunk: no data, and its check sum.
constexpr char kPngEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";

// Walks a PNG's chunks by their lengths, from the first to the end of its
// first image data, handing each to `visit` (its offset, its length and
// whether it is image data), which returns false to stop there. Where the
// image data ends: the offset of what follows it (the end chunk, or anything
// else); -1 when the bytes end within it, or `visit` stopped.
template <class Visit>
qint64 walkToImageEnd(const QByteArray &whole, const Visit &visit)
{
    bool inData = false;
    qint64 at = 8;
    while (at + 8 <= whole.size()) {
        const qint64 length = std::min(bigEndian32(whole, int(at)), kPngMostChunkLength);
        const bool data = isType(whole.constData() + at + 4, "IDAT");
        if (inData && !data)
            return at;
        inData = data;
        if (!visit(at, length, data))
            return -1;
        at += kPngChunkFrame + length;
    }
    return inData && at <= whole.size() ? at : -1;
}

} // namespace

CPictureHeader::Parts CPictureHeader::pngParts(const QByteArray &whole) const
{
    Parts parts;
    parts.bytes = whole.size();
    if (mKind != Kind::Png || !mFault.isEmpty() || !mSize.isValid())
        return parts;
    const qint64 mostData = mostImageDataChunks(mSize);
    qint64 dataChunks = 0;
    bool palette = false;
    const qint64 end = walkToImageEnd(whole, [&](qint64 at, qint64, bool data) {
        ++parts.count;
        palette = palette || isType(whole.constData() + at + 4, "PLTE");
        if (data && ++dataChunks > mostData) {
            parts.fault = QStringLiteral("its image data comes in over %1 chunks").arg(mostData);
            return false;
        }
        return true;
    });
    if (end < 0)
        return parts;
    parts.bytes = end + kPngChunkFrame;
    // What follows, walked the same way to the end chunk. Its reader is
    // never given it, but each chunk costs this walk a step; and Qt's reader
    // reads on to the end chunk and refuses a file that ends first, or that
    // has there what libpng refuses.
    qint64 chunks = 0;
    qint64 bytes = 0;
    for (qint64 at = end;;) {
        if (at + 8 > whole.size()) {
            parts.fault = QStringLiteral("cut short after its image data, before its end chunk");
            break;
        }
        const qint64 length = bigEndian32(whole, int(at));
        const char *type = whole.constData() + at + 4;
        const qint64 left = whole.size() - at - 8;
        // Made for a fault alone: a string a chunk would cost the walk most
        // of its time.
        const auto name = [type] { return QString::fromLatin1(QByteArray(type, 4).toPercentEncoding()); };
        // Qt's reader gives the check sum an empty end chunk is cut short
        // in (or lacks): such a file is shown.
        if (isType(type, "IEND") && length == 0 && left < 4)
            break;
        if (length + 4 > left) {
            parts.fault = QStringLiteral("chunk \"%1\" of %2 bytes after its image data goes past the end of the "
                                         "file (%3 bytes): cut short")
                              .arg(name())
                              .arg(length)
                              .arg(whole.size());
            break;
        }
        // A kind of other than letters, and a critical chunk that is not
        // image data, a first palette or the end, or whose check sum is
        // wrong: libpng's errors.
        if (!isPngChunkKind(type)) {
            parts.fault = QStringLiteral("a chunk of no kind (\"%1\") after its image data").arg(name());
            break;
        }
        if (isPngCritical(type)) {
            if (!isType(type, "IDAT") && !isType(type, "IEND") && (!isType(type, "PLTE") || palette)) {
                parts.fault =
                    QStringLiteral("chunk \"%1\" after its image data, where its reader refuses it").arg(name());
                break;
            }
            if (!pngCheckSumHolds(whole, at, length)) {
                parts.fault = QStringLiteral("chunk \"%1\" after its image data of a wrong check sum").arg(name());
                break;
            }
        }
        if (isType(type, "IEND"))
            break;
        ++chunks;
        bytes += kPngChunkFrame + length;
        if (chunks >= kChunksAfterImageBeforeJudging && bytes < chunks * kMinAverageChunkAfterImage) {
            parts.fault = QStringLiteral("its chunks after its image data average under %1 bytes over %2 chunks")
                              .arg(kMinAverageChunkAfterImage)
                              .arg(chunks);
            break;
        }
        at += kPngChunkFrame + length;
    }
    return parts;
}

QByteArray CPictureHeader::readerBytes(const QByteArray &whole) const
{
    if (mKind != Kind::Png || !mFault.isEmpty())
        return whole;
    // Copied only when there is a text chunk to leave out or anything after
    // the image data but its end chunk.
    QByteArray kept;
    qint64 keptUpTo = 0;
    const qint64 end = walkToImageEnd(whole, [&](qint64 at, qint64 length, bool) {
        if (isPngTextChunk(whole, at)) {
            kept.append(whole.constData() + keptUpTo, int(at - keptUpTo));
            keptUpTo = std::min<qint64>(whole.size(), at + kPngChunkFrame + length);
        }
        return true;
    });
    const int endBytes = int(sizeof kPngEnd) - 1;
    if (end < 0 || (end + endBytes == whole.size() && std::memcmp(whole.constData() + end, kPngEnd, size_t(endBytes)) == 0)) {
        // Cut short within its image data, or ending as it should.
        if (keptUpTo == 0)
            return whole;
        kept.append(whole.constData() + keptUpTo, int(whole.size() - keptUpTo));
        return kept;
    }
    kept.append(whole.constData() + keptUpTo, int(end - keptUpTo));
    kept.append(kPngEnd, endBytes);
    return kept;
}

void CPictureHeader::readJpeg(const QByteArray &start, qint64 fileSize)
{
    mKind = Kind::Jpeg;
    mName = QStringLiteral("jpeg");
    bool progressive = false;
    bool sawScan = false;
    int segments = 0;
    const char *data = start.constData();
    int at = 2;
    while (at + 4 <= start.size()) {
        // Bytes between segments are skipped to the next marker at once.
        if (byteAt(start, at) != 0xff) {
            const void *mark = std::memchr(data + at, 0xff, size_t(start.size() - at));
            at = mark ? int(static_cast<const char *>(mark) - data) : start.size();
            continue;
        }
        const int marker = byteAt(start, at + 1);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const int length = bigEndian16(start, at + 2);
        if (length < 2 || marker == 0xd9)
            break;
        if (marker != 0xda && ++segments > kMostPartsBeforeImage) {
            mFault = QStringLiteral("over %1 segments before its first scan").arg(kMostPartsBeforeImage);
            return;
        }
        const int body = at + 4;
        if (marker == 0xe1 && body + 6 <= start.size() && std::memcmp(data + body, "Exif\0\0", 6) == 0)
            readExif(start, body + 6, length - 2 - 6);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && mComponents.empty()) {
            progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            const int precision = byteAt(start, body);
            const int height = bigEndian16(start, body + 1);
            const int width = bigEndian16(start, body + 3);
            // The system's decoder takes 8-bit samples only.
            if (precision >= 0 && precision != 8) {
                mFault = QStringLiteral("%1-bit samples").arg(precision);
                return;
            }
            const int count = byteAt(start, body + 5);
            if (width > 0 && height > 0) {
                mSize = QSize(width, height);
                mPixels = count == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
            }
            for (int i = 0; i < count && byteAt(start, body + 6 + 3 * i + 1) >= 0; ++i) {
                const int factors = byteAt(start, body + 6 + 3 * i + 1);
                mComponents.push_back(Sampling{byteAt(start, body + 6 + 3 * i), std::clamp(factors >> 4, 1, 4),
                                               std::clamp(factors & 15, 1, 4)});
            }
        } else if (marker == 0xda) {
            // The first scan: with every component in it, a sequential
            // picture is decoded as it comes.
            const int inScan = byteAt(start, body);
            if (!mComponents.empty() && inScan >= 0)
                mWholeImageBuffered = progressive || (inScan < int(mComponents.size()) && mComponents.size() > 1);
            sawScan = true;
            break;
        }
        at += 2 + length;
    }
    if (!sawScan && start.size() < fileSize)
        mNeedsMore = true;
    else if (!mSize.isValid())
        mFault = QStringLiteral("no frame header before its data");
}

void CPictureHeader::readExif(const QByteArray &start, int tiff, int length)
{
    // The first EXIF segment alone counts. Every offset and count in it is
    // the sender's: each is checked against the segment before it is used.
    if (mExifRead)
        return;
    mExifRead = true;
    const qint64 end = std::min<qint64>(qint64(tiff) + std::max(length, 0), start.size());
    const QByteArray order = start.mid(tiff, 2);
    if (order != "II" && order != "MM")
        return;
    const bool big = order == "MM";
    if (tiffField(start, tiff + 2, 2, big, end) != 42)
        return;
    const qint64 ifd = tiffField(start, tiff + 4, 4, big, end);
    if (ifd < 8)
        return;
    const qint64 entries = tiffField(start, tiff + ifd, 2, big, end);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = tiff + ifd + 2 + 12 * i;
        if (entry + 12 > end)
            return;
        if (tiffField(start, entry, 2, big, end) != 0x0112)
            continue;
        // A SHORT; its value sits in the first two bytes of the field.
        const qint64 value = tiffField(start, entry + 8, 2, big, end);
        if (tiffField(start, entry + 2, 2, big, end) == 3 && value >= 1 && value <= 8)
            mOrientation = int(value);
        return;
    }
}

QSize CPictureHeader::heldSize(QSize stored) const
{
    return mOrientation >= 5 ? stored.transposed() : stored;
}

qint64 CPictureHeader::jpegBlocks(QSize full, const Sampling &component) const
{
    int hMax = 1;
    int vMax = 1;
    for (const Sampling &c : mComponents) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    // Blocks of 8 x 8 in whole sampling units.
    const qint64 across = divUp(divUp(qint64(full.width()) * component.h, hMax * 8), component.h) * component.h;
    const qint64 down = divUp(divUp(qint64(full.height()) * component.v, vMax * 8), component.v) * component.v;
    return across * down;
}

qint64 CPictureHeader::jpegCoefficientBlocks(QSize full) const
{
    // Unknown components count as three at full resolution.
    if (mComponents.empty())
        return 3 * jpegBlocks(full, Sampling());
    qint64 blocks = 0;
    for (const Sampling &c : mComponents)
        blocks += jpegBlocks(full, c);
    return blocks;
}

qint64 CPictureHeader::jpegBufferedBlocks(QSize full) const
{
    if (mKind != Kind::Jpeg || !full.isValid() || full.isEmpty() || !mWholeImageBuffered)
        return 0;
    return jpegCoefficientBlocks(full);
}

qint64 CPictureHeader::jpegScanBlocks(const QByteArray &whole, QSize full, qint64 enough, qint64 *segments) const
{
    if (mKind != Kind::Jpeg || !full.isValid())
        return 0;
    qint64 largest = jpegBlocks(full, Sampling());
    for (const Sampling &c : mComponents)
        largest = std::max(largest, jpegBlocks(full, c));
    const char *data = whole.constData();
    const int size = whole.size();
    qint64 blocks = 0;
    int at = 2;
    while (at + 1 < size) {
        at = nextMarkerByte(data, at, size);
        if (at + 1 >= size)
            break;
        const int marker = byteAt(whole, at + 1);
        // Stuffed bytes, fill bytes and restart markers lie within coded data.
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0xff) {
            at += marker == 0xff ? 1 : 2;
            continue;
        }
        const int length = bigEndian16(whole, at + 2);
        if (marker == 0xd9 || length < 2)
            break;
        if (segments)
            ++*segments;
        if (marker == 0xda) {
            const int inScan = byteAt(whole, at + 4);
            for (int i = 0; i < inScan; ++i) {
                const int id = byteAt(whole, at + 5 + 2 * i);
                const auto c = std::find_if(mComponents.begin(), mComponents.end(),
                                            [id](const Sampling &s) { return s.id == id; });
                blocks += c == mComponents.end() ? largest : jpegBlocks(full, *c);
            }
            if (blocks > enough)
                break;
        }
        at += 2 + length;
    }
    return blocks;
}

qint64 CPictureHeader::decoderBytes(QSize full, QImage::Format pixels, QSize decoded) const
{
    if (!full.isValid() || full.isEmpty())
        return 0;
    const qint64 fullPixels = qint64(full.width()) * full.height();
    const qint64 decodedPixels = decoded.isValid() ? qint64(decoded.width()) * decoded.height() : fullPixels;
    const bool scaled = decodedPixels < fullPixels;
    switch (mKind) {
    case Kind::Png: {
        if (pngScaledAsRead(pixels))
            return 0;
        const int depth = pixels == QImage::Format_Invalid ? 64 : int(QImage::toPixelFormat(pixels).bitsPerPixel());
        // Whole in the reader's format, then converted to 4 or 8 bytes a
        // pixel to be scaled or kept.
        return fullPixels * depth / 8 + fullPixels * (depth > 32 ? 8 : 4);
    }
    case Kind::Jpeg: {
        // Scaled by eighths as it is read, at 4 bytes a pixel, then scaled
        // the rest.
        const int eighths = scaled ? jpegReadEighths(full, decoded) : 8;
        qint64 bytes =
            scaled ? qint64(jpegScaledSide(full.width(), eighths)) * jpegScaledSide(full.height(), eighths) * 4 : 0;
        if (mWholeImageBuffered)
            bytes += jpegCoefficientBlocks(full) * kBytesPerCoefficientBlock;
        return bytes;
    }
    default:
        return 0;
    }
}

bool CPictureHeader::pngScaledAsRead(QImage::Format pixels) const
{
    if (mKind != Kind::Png || mInterlaced || pixels == QImage::Format_Invalid
        || QImage::toPixelFormat(pixels).bitsPerPixel() != 32)
        return false;
    // With opacity, decoded whole and scaled premultiplied where that takes
    // at most 128 MB (16 MP): Qt's row scaler averages colours unweighted by
    // their opacity, and the colour of invisible pixels shows as a rim. A
    // larger one is still shown, with the rim.
    constexpr qint64 kMostWholeWithOpacity = 16LL * 1024 * 1024;
    return pixels == QImage::Format_RGB32 || qint64(mSize.width()) * mSize.height() > kMostWholeWithOpacity;
}

int CPictureHeader::jpegScaledSide(int side, int eighths)
{
    return int(divUp(qint64(side) * eighths, 8));
}

namespace {

// Whether a side scaled to `eighths` by the decoder keeps the picture's
// colours: its last pixel, where the side is no whole multiple of eighths,
// is partly the block's padding, which must be a small share of the side (a
// JPEG of 7 px read at seven eighths is a different picture).
bool littlePadding(int side, int eighths)
{
    const qint64 scaled = qint64(side) * eighths;
    return 16 * ((8 - scaled % 8) % 8) <= scaled;
}

} // namespace

int CPictureHeader::jpegReadEighths(QSize full, QSize decoded)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (jpegScaledSide(full.width(), eighths) >= decoded.width()
            && jpegScaledSide(full.height(), eighths) >= decoded.height()
            && littlePadding(full.width(), eighths) && littlePadding(full.height(), eighths))
            return eighths;
    }
    return 8;
}

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// What the first bytes of a picture from outside say, read without any image
// plugin: whether it is one of the formats the class takes (PNG and JPEG, by
// their signatures), another kind of picture, or no picture at all; its size
// and the pixels its reader gives; and how its decoder works, so that what the
// decoder itself holds at full size can be counted before it runs. Judged from
// the bytes alone (a PNG's chunk list walked to its image data, a JPEG's
// markers to its first scan), so that nothing a picture claims is made or
// unpacked before it is judged: the image plugins handle every chunk and
// marker before the size (a PNG's text chunks, unpacked) and run on the
// decoding threads alone.
class CPictureHeader
{
public:
    enum class Kind { NoPicture, Png, Jpeg, OtherPicture };

    // A PNG's chunks, or a JPEG's segments, before its image data, at most:
    // an honest picture has tens (a colour profile in its 255 largest pieces
    // and a phone's extended metadata in some hundred more stay well under),
    // and each costs its walk and its reader a step, however few its bytes.
    // A picture with more is refused as unreadable.
    static constexpr int kMostPartsBeforeImage = 1000;
    // A PNG's chunks of image data at most: encoders end a chunk when their
    // buffer fills (libpng's 8 KB: 16 K of them fill the largest file read,
    // 128 MB) or, at the most, at the end of every row of each interlace
    // pass (fewer than twice the picture's rows). More, of a byte each, is
    // no encoder's work: a few bytes of the picture cost its reader four
    // reads and a step each, and 30 MB of them seconds.
    static qint64 mostImageDataChunks(QSize size) { return 16 * 1024 + 2 * qint64(size.height()); }

    // The bytes a PNG's chunks after its image data take on average, framing
    // included, at least, judged once kChunksAfterImageBeforeJudging have
    // come: fewer is no encoder's work (an animation's frame is a control
    // chunk of 38 bytes and data chunks of at least 17, a sequence number and
    // some data each), and a file of millions of empty chunks is refused
    // once that many are walked.
    static constexpr int kMinAverageChunkAfterImage = 16;
    static constexpr int kChunksAfterImageBeforeJudging = 1024;

    // What a PNG's reader goes through besides its pixels, its chunks walked
    // by their lengths from its start to the end of its image data (none
    // unpacked): its chunks and its bytes up to there, and a fault when its
    // image data comes in more than mostImageDataChunks. What follows the
    // image data (an animation's frames, text, anything) is never handed to
    // its reader (readerBytes), so it costs it nothing, but it is walked on
    // the same way to the end chunk: a fault when its chunks average under
    // kMinAverageChunkAfterImage, when the file ends before its end chunk
    // does (Qt's reader reads on to the end chunk and fails at the end of the
    // file; only an empty end chunk's check sum it supplies), or when a chunk
    // there is one libpng refuses (a kind of other than letters; a critical
    // chunk but image data, a first palette and the end; a critical chunk's
    // wrong check sum). A JPEG: none, and its whole bytes.
    struct Parts
    {
        qint64 count = 0;
        qint64 bytes = 0;
        QString fault;
    };
    Parts pngParts(const QByteArray &whole) const;

    // Reads the header from a picture's bytes; a JPEG's frame and scan
    // headers may come after its application segments (EXIF and its
    // thumbnail, colour profiles), so all of them are passed.
    // `fileSize` is the size of the whole file when `start` is only its
    // first bytes.
    static CPictureHeader of(const QByteArray &start, qint64 fileSize = -1);

    // The size the header states; invalid when it states none or it is
    // unreadable.
    QSize size() const { return mSize; }
    // The pixels the format's reader gives (as QImageReader::imageFormat).
    QImage::Format pixelFormat() const { return mPixels; }
    // Why a PNG or JPEG cannot be read, from its header: a chunk longer than
    // the file (cut short, or a claim of memory), samples of more than 8
    // bits, more than kMostPartsBeforeImage chunks or segments before the
    // image data. Empty when nothing is wrong.
    QString fault() const { return mFault; }
    // Whether `start` ended before the header did: the rest of the file is
    // needed to judge it.
    bool needsMore() const { return mNeedsMore; }
    // The bytes a picture's reader is given: a PNG up to the end of its
    // first image data, then its end chunk, without its text chunks, which
    // its reader would otherwise unpack (a few KB can claim gigabytes) and
    // which nothing shows. Its reader shows the picture of that image data
    // alone (an animated PNG's default image, whatever frames follow), and
    // would go over every chunk after it as it ends, where it cannot be
    // stopped between them. One cut short within its image data as it is.
    // Any other picture as it is.
    QByteArray readerBytes(const QByteArray &whole) const;

    Kind kind() const { return mKind; }
    bool taken() const { return mKind == Kind::Png || mKind == Kind::Jpeg; }
    // The only reader format tried for it: "png" or "jpeg"; empty otherwise.
    QByteArray readerFormat() const;
    // For log lines: "png", "jpeg", "svg", "gif", ..., or the first bytes.
    QString name() const { return mName; }

    // What the decoder holds besides the picture it gives, in bytes, when a
    // picture of `full` pixels that it reads as `pixels` is decoded at
    // `decoded`. Qt's PNG reader scales rows as they come only for 8-bit
    // colour that is not interlaced; any other PNG is decoded whole, then
    // converted to be scaled. A JPEG whose scans each hold every component
    // is decoded as it comes; a progressive one, or one whose first scan
    // holds only some components, keeps every coefficient of the picture.
    qint64 decoderBytes(QSize full, QImage::Format pixels, QSize decoded) const;
    // Whether a PNG read as `pixels` is scaled row by row as it is read (8-bit
    // colour, not interlaced; with opacity only over 16 MP); any other is
    // decoded whole.
    bool pngScaledAsRead(QImage::Format pixels) const;
    // The eighths (1 to 8) a JPEG of `full` pixels is scaled to by its
    // decoder as it is read to be shown at `decoded`: the fewest that leave it
    // at least that size (the rest is scaled after) with the block's padding
    // at most a sixteenth of a side.
    static int jpegReadEighths(QSize full, QSize decoded);
    // What the decoder gives of a side of `side` pixels read at `eighths`.
    static int jpegScaledSide(int side, int eighths);
    // How the camera was held, as the picture's EXIF orientation says (1 to
    // 8; 1, as stored, when it says nothing valid): the stored pixels are
    // turned and mirrored by it to be shown.
    int orientation() const { return mOrientation; }
    // The size a picture stored at `stored` is shown at: its sides swapped
    // when it was held on its side (orientations 5 to 8).
    QSize heldSize(QSize stored) const;
    // The blocks of 8 x 8 a JPEG decoder goes through over all the scans of
    // `whole` (the picture's every byte), each scan once over the blocks of
    // its components: what a picture whose scans are repeated costs in time.
    // Counted from the markers alone; the coded data is skipped. The count
    // stops at the first scan that takes it over `enough`: the walk over a
    // file of endless scans (on the GUI thread too) costs no more than that.
    // `segments`, when given, counts the segments walked.
    qint64 jpegScanBlocks(const QByteArray &whole, QSize full, qint64 enough, qint64 *segments = nullptr) const;
    // The blocks of 8 x 8 whose coefficients a JPEG decoder keeps for the
    // whole picture (progressive, or a first scan without every component),
    // whatever size it is shown at: each is zeroed, filled scan by scan and
    // turned into pixels once more at the end, the slowest part of decoding
    // such a picture. 0 for a JPEG decoded as it comes, and for a PNG.
    qint64 jpegBufferedBlocks(QSize full) const;

private:
    struct Sampling
    {
        int id = 0;
        int h = 1;
        int v = 1;
    };

    void readPng(const QByteArray &start, qint64 fileSize);
    void readJpeg(const QByteArray &start, qint64 fileSize);
    void readExif(const QByteArray &start, int body, int length);
    qint64 jpegCoefficientBlocks(QSize full) const;
    // The blocks of one component as the decoder lays them out.
    qint64 jpegBlocks(QSize full, const Sampling &component) const;

    Kind mKind = Kind::NoPicture;
    QString mName;
    QSize mSize;
    QImage::Format mPixels = QImage::Format_Invalid;
    QString mFault;
    bool mNeedsMore = false;
    bool mInterlaced = false;
    // Unknown until the first scan's header is found: counted as buffered.
    bool mWholeImageBuffered = true;
    std::vector<Sampling> mComponents;
    int mOrientation = 1;
    bool mExifRead = false;
};

#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class QQuickView;

// Saves a picture that a test produced as "<test binary folder>/pictures/<name>.png"
// so that a person can look at it after the run. Returns the file path, or ""
// when it could not be written.
QString saveTestPicture(const QImage &image, const QString &name);

// The bounding box of the pixels that are not fully transparent.
QRect paintedBounds(const QImage &image);

// What a shown Qt Quick view displays, after one more frame. With OpenGL (a
// real X screen) the view reads its last frame back; the software renderer on
// the offscreen platform keeps its frames in pixmaps that only the screen
// hands out.
QImage grabQuickView(QQuickView *view);

// Where `shot` does not show `picture` drawn scaled over `area` (a rectangle
// of the shot): at the points of a grid in the middle of the area (inside
// the circle a round clip keeps), each channel lies between those of the
// picture's pixels there (within `tolerance`), however the drawing scaled
// it. "" when all do, else the first point that does not, with its colours.
QString differenceFrom(const QImage &shot, const QRect &area, const QImage &picture, int tolerance = 24);

// A photographed page as a student's camera sends it: a JPEG of the given
// size, paper-coloured with a blue band along its top edge.
QByteArray photoJpeg(QSize size);

// A PNG of one colour.
QByteArray solidPng(QSize size, const QColor &colour);

// A grey PNG of side x side pixels, written row by row and never held whole:
// a 20000 x 20000 one is about 400 KB, and decoded would take 400 MB or more.
QByteArray hugeGreyPng(int side);
// A PNG of one colour, of the given bit depth and colour type (0 grey, 2
// colour, 4 grey and alpha, 6 colour and alpha), written the same way: an
// 8000 x 8000 one of 16 bits a channel and alpha is 500 KB.
QByteArray constantPng(QSize size, int bitDepth, int colourType, bool interlaced = false);
// A mid-grey progressive JPEG written byte by byte (never held decoded):
// one scan of the DC band, then the first component's AC band scanned
// `repeatedScans` times over (legal, and each scan goes through all of its
// blocks). 16000 x 4000 is 375 KB; 1000 x 1000 with 100,000 scans 1.3 MB.
QByteArray progressiveJpeg(QSize size, int repeatedScans = 0);
// A mid-grey sequential JPEG whose three components come in a scan each.
QByteArray scanPerComponentJpeg(QSize size);
// A mid-grey sequential JPEG of 12-bit samples (legal; the system's decoder
// takes 8 bits only).
QByteArray twelveBitJpeg(QSize size);
// A PNG chunk of `type` and `data`: its length, kind, data and check sum.
QByteArray pngChunk(const char *type, const QByteArray &data);
// `png` with a chunk of `type` and `data` put before its image data.
QByteArray withPngChunk(const QByteArray &png, const char *type, const QByteArray &data);
// `png` with empty chunks of a private kind put before its image data, as
// many as take the file to `totalBytes` (12 bytes each): legal, and a reader
// goes over each of them before it finds the image.
QByteArray withEmptyPngChunks(const QByteArray &png, qint64 totalBytes);
// `png` (one of Qt's writing) with its image data made `dataBytes` long
// (the pixels' stream, then empty stored blocks, which its reader goes
// through as data) and cut into chunks of `chunkBytes`: legal, and each
// chunk costs its reader a step.
QByteArray withImageDataChunks(const QByteArray &png, int chunkBytes, qint64 dataBytes);
// `png` with `count` chunks of a private kind of `dataBytes` each (12 more
// with their framing) right after its image data: legal, and its reader goes
// over each as it finishes the picture.
QByteArray withPngChunksAfterData(const QByteArray &png, int count, int dataBytes = 0);
// An animated PNG of `frames` frames of `size` as FFmpeg's APNG muxer writes
// it (the ffmpeg tool): its default image, the first frame, all `first`,
// the frames after it FFmpeg's moving test picture (or, `still`, `first`
// again: each frame's data is then a few bytes, the least FFmpeg writes),
// each a chunk of its own and one or more of its data after the image data.
// Empty when the tool fails. Made once a program for each kind.
QByteArray ffmpegAnimatedPng(QSize size, int frames, const QColor &first, bool still = false);
// An animated PNG written chunk by chunk whose default image, all `still`,
// is no frame of its animation: `frames` frames all `moving` follow its
// image data, each frame's data in two chunks.
QByteArray animatedPngBesideItsImage(QSize size, int frames, const QColor &still, const QColor &moving);
// An animated PNG written chunk by chunk of `frames` frames all `colour`,
// its default image the first: each frame after it a control chunk and one
// data chunk (at 1 x 1, 38 and 28 bytes: as small as frames come).
QByteArray stillAnimatedPng(QSize size, int frames, const QColor &colour);
// `jpeg` with `count` segments of `marker` of `body` each put right after its
// start (an APP1 of extended XMP, say: a phone's depth map or first take
// comes so, megabytes before the frame header).
QByteArray withJpegSegments(const QByteArray &jpeg, int marker, const QByteArray &body, int count);
// A JPEG of one colour.
QByteArray solidJpeg(QSize size, const QColor &colour);
// An SVG whose picture is the file at `path` of the machine that draws it.
QByteArray svgDrawingFile(const QString &path);

#include "utils/CJpegDecoder.h"

#include "utils/CPictureScaler.h"

#include <QColorSpace>
#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Reads large enough that libjpeg's fast entropy decoder, which wants a few
// kilobytes ahead of it in one piece, takes nearly every block: with reads
// of 4 KB as Qt's reader makes them from a file, it took one in four and
// decoding a phone photo took a fifth longer. Whether to stop is asked as
// the decoder works (Progress), not only at reads.
constexpr int kReadBytes = 64 * 1024;

// libjpeg leaves through error_exit, which must not return: it jumps back to
// the decode, past libjpeg's frames and the source's, which hold nothing to
// destroy.
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

// Warnings (corrupt data, early end) are the sender's and not printed.
void quiet(j_common_ptr)
{
}

// The bytes, a read at a time from the device.
struct Source
{
    jpeg_source_mgr manager;
    QIODevice *device;
    JOCTET buffer[kReadBytes];
};

const JOCTET kEndOfImage[] = {0xff, JPEG_EOI};

void startSource(j_decompress_ptr)
{
}

boolean fillSource(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    const qint64 read = source->device->read(reinterpret_cast<char *>(source->buffer), kReadBytes);
    if (read < 0)
        leave(reinterpret_cast<j_common_ptr>(info));
    if (read == 0) {
        // Ended early: the decoder ends the picture here, as at its end.
        WARNMS(info, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEndOfImage;
        source->manager.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(read);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    while (count > long(source->manager.bytes_in_buffer)) {
        count -= long(source->manager.bytes_in_buffer);
        fillSource(info);
        // Past the end: the decoder finds the end of the picture next.
        if (source->manager.next_input_byte == kEndOfImage)
            return;
    }
    if (count > 0) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
    }
}

void endSource(j_decompress_ptr)
{
}

// libjpeg asks this between rows of blocks as it reads a picture of many
// scans and at every row it gives: a decode that should stop ends there,
// between reads too (a few kilobytes of scans can keep it busy long).
struct Progress
{
    jpeg_progress_mgr manager;
    const std::function<bool()> *stop;
};

void askProgress(j_common_ptr info)
{
    const auto *progress = reinterpret_cast<const Progress *>(info->progress);
    if ((*progress->stop)())
        leave(info);
}

// Everything the decode touches after its jump point lives here, on the
// heap, reached through a pointer that does not change.
struct Decoding
{
    jpeg_decompress_struct info{};
    Errors errors{};
    Source source{};
    Progress progress{};
    QImage picture;
    std::vector<JSAMPLE> row;
    // Scaling as the rows come: a band of decoded rows at a time.
    std::unique_ptr<CPictureScaler> scaler;
    QImage band;
};

constexpr int kBandRows = 16;

// Adobe's CMYK as JPEG encoders write it (inverted), as Qt's reader takes it.
void cmykToRgb(const JSAMPLE *in, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

} // namespace

QImage CJpegDecoder::decode(QIODevice *device, int eighths, QSize size, const std::function<bool()> &stop)
{
    const std::unique_ptr<Decoding> d = std::make_unique<Decoding>();
    jpeg_decompress_struct *const info = &d->info;
    info->err = jpeg_std_error(&d->errors.manager);
    d->errors.manager.error_exit = leave;
    d->errors.manager.output_message = quiet;
    if (setjmp(d->errors.jump)) {
        jpeg_destroy_decompress(info);
        return QImage();
    }
    jpeg_create_decompress(info);
    d->source.device = device;
    d->source.manager.init_source = startSource;
    d->source.manager.fill_input_buffer = fillSource;
    d->source.manager.skip_input_data = skipSource;
    d->source.manager.resync_to_restart = jpeg_resync_to_restart;
    d->source.manager.term_source = endSource;
    info->src = &d->source.manager;
    if (stop) {
        d->progress.manager.progress_monitor = askProgress;
        d->progress.stop = &stop;
        info->progress = &d->progress.manager;
    }
    // The colour profile, as Qt's reader keeps it.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xffff);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(info);
        return QImage();
    }
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    // Four bytes a pixel in the order of RGB32 in memory.
    info->out_color_space = cmyk ? JCS_CMYK
                                 : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    info->scale_num = unsigned(std::clamp(eighths, 1, 8));
    info->scale_denom = 8;
    jpeg_start_decompress(info);
    const QSize decoded(int(info->output_width), int(info->output_height));
    if (size.isValid() && !size.isEmpty() && size != decoded) {
        d->scaler = std::make_unique<CPictureScaler>(decoded, size, QImage::Format_RGB32);
        d->band = QImage(decoded.width(), kBandRows, QImage::Format_RGB32);
    } else {
        d->picture = QImage(decoded, QImage::Format_RGB32);
    }
    if ((d->scaler ? d->band.isNull() : d->picture.isNull()) || info->output_components != 4) {
        jpeg_destroy_decompress(info);
        return QImage();
    }
    if (cmyk)
        d->row.resize(size_t(info->output_width) * 4);
    while (info->output_scanline < info->output_height) {
        const int y = int(info->output_scanline);
        uchar *line = d->scaler ? d->band.scanLine(y % kBandRows) : d->picture.scanLine(y);
        JSAMPROW rows[1] = {cmyk ? d->row.data() : line};
        if (jpeg_read_scanlines(info, rows, 1) != 1)
            break;
        if (cmyk)
            cmykToRgb(d->row.data(), reinterpret_cast<QRgb *>(line), info->output_width);
        const int inBand = y % kBandRows + 1;
        if (d->scaler && (inBand == kBandRows || y + 1 == decoded.height())
            && !d->scaler->addRows(d->band.constBits(), inBand, d->band.bytesPerLine())) {
            jpeg_destroy_decompress(info);
            return QImage();
        }
    }
    if (d->scaler)
        d->picture = d->scaler->result();
    JOCTET *profile = nullptr;
    unsigned int profileBytes = 0;
    if (jpeg_read_icc_profile(info, &profile, &profileBytes)) {
        d->picture.setColorSpace(
            QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), int(profileBytes))));
        std::free(profile);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return d->picture;
}

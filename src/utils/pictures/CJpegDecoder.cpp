#include "utils/pictures/CJpegDecoder.h"

#include "utils/pictures/CPictureScaler.h"
#include "utils/pictures/CSwsImage.h"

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
// kilobytes ahead of it in one piece, takes nearly every block: it falls
// back to its slow path near each read's end, one block in four with reads
// of 4 KB as Qt's reader makes them from a file (a phone photo a fifth
// slower), one in twenty with 64 KB (a tenth slower at a tile's size). A
// phone photo of a few MB comes in a handful of reads of 256 KB. Whether to
// stop is asked as the decoder works (Progress), not only at reads.
constexpr int kReadBytes = 256 * 1024;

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

// The bytes, a read at a time from the device. The buffer is left
// unfilled: each read writes what the decoder is given of it, and the
// decode's zeroed state would otherwise write all of it once more per
// picture.
struct Source
{
    jpeg_source_mgr manager;
    QIODevice *device;
    std::unique_ptr<JOCTET[]> buffer{new JOCTET[kReadBytes]};
};

const JOCTET kEndOfImage[] = {0xff, JPEG_EOI};

void startSource(j_decompress_ptr)
{
}

boolean fillSource(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    const qint64 read = source->device->read(reinterpret_cast<char *>(source->buffer.get()), kReadBytes);
    if (read < 0)
        leave(reinterpret_cast<j_common_ptr>(info));
    if (read == 0) {
        // Ended early: the decoder ends the picture here, as at its end.
        WARNMS(info, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEndOfImage;
        source->manager.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer.get();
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
    // Scaling as the rows come: a band of decoded rows at a time, written
    // into the scaler's own.
    std::unique_ptr<CPictureScaler> scaler;
    // A JPEG's planes as its decoder leaves them, a row of blocks at a
    // time, each plane's rows into one buffer.
    struct Plane
    {
        CSwsImage samples;
        std::vector<JSAMPROW> rows;
    };
    Plane planes[3];
};

// Eighths from which a JPEG is read whole where it is scaled after, from
// its planes. libjpeg-turbo's vector code does the inverse DCT by 1, 2, 4
// and 8 eighths alone: at 5 to 7 its plain C one (for chroma at twice the size, to spare
// upsampling it) took 41 ms for a 12 MP photo, the whole read into planes
// 22, and scaling from them to 2048 wide 13 more.
constexpr int kWholeFromEighths = 5;

bool planesOf(const jpeg_decompress_struct &info, CPictureScaler::Planes *planes);

// Whether a side scaled to `eighths` keeps the picture's colours: its last
// pixel is partly the block's padding, a small share of the side (as
// CPictureHeader::jpegReadEighths chooses).
bool littlePadding(int side, int eighths)
{
    const qint64 scaled = qint64(side) * eighths;
    return 16 * ((8 - scaled % 8) % 8) <= scaled;
}

// Whether the decoder, at its scale, makes chroma sampled more than twice
// over on a side at fewer samples than `size` has pixels.
bool chromaShortOf(const jpeg_decompress_struct &info, QSize size)
{
    if (info.jpeg_color_space != JCS_YCbCr || info.num_components != 3
        || (info.max_h_samp_factor <= 2 && info.max_v_samp_factor <= 2))
        return false;
    for (int c = 1; c < info.num_components; ++c) {
        const jpeg_component_info &chroma = info.comp_info[c];
        if (int(chroma.downsampled_width) < size.width() || int(chroma.downsampled_height) < size.height())
            return true;
    }
    return false;
}

// Sets the scale the decoder reads `info` at for `size` (any when invalid),
// asked to read `eighths` / 8 a side; true when it is read into `planes`
// and scaled from them: libjpeg then neither upsamples the chroma nor makes
// colours of the picture at its own size, libswscale does both at the size
// shown, in the pass that scales it (12 MP to 1280 and 626 wide: 5-8% less
// time than scaling the decoder's colours).
bool chooseScale(jpeg_decompress_struct *info, int eighths, QSize size, CPictureScaler::Planes *planes)
{
    info->scale_num = unsigned(std::clamp(eighths, 1, 8));
    info->scale_denom = 8;
    jpeg_calc_output_dimensions(info);
    if (!size.isValid() || size.isEmpty())
        return false;
    // Chroma sampled more than twice over on a side (4:1:1, 3 x 1): scaled,
    // the decoder makes it at a fraction of the luma's resolution, and
    // colours bleed over sharp edges (29-31 dB from Qt's reader at a
    // photo answer's tile). Read, and scaled after, where it reaches the
    // size shown.
    while (info->scale_num < 8 && chromaShortOf(*info, size)) {
        ++info->scale_num;
        jpeg_calc_output_dimensions(info);
    }
    // Read at the size shown: nothing to scale.
    if (size == QSize(int(info->output_width), int(info->output_height)))
        return false;
    // Shown at more than seven eighths, colours made by the decoder, from
    // chroma it upsampled to nearly the size shown: libswscale's upsampling
    // straight to that size from the planes strays further from the exact
    // average of what each pixel covers (sharp colour edges at 15/16: 34 dB
    // from it against Qt's reader's 53).
    if (info->scale_num == 8)
        return false;
    if (info->scale_num >= unsigned(kWholeFromEighths)) {
        const unsigned chosen = info->scale_num;
        info->scale_num = 8;
        jpeg_calc_output_dimensions(info);
        if (planesOf(*info, planes))
            return true;
        info->scale_num = chosen;
    } else if (info->scale_num == 3 && littlePadding(int(info->image_width), 4)
               && littlePadding(int(info->image_height), 4)) {
        // By halves, with the vector code: a third more pixels to scale cost
        // less than the C inverse DCT (12 MP to 1280 wide: 26 ms against 29).
        info->scale_num = 4;
    }
    jpeg_calc_output_dimensions(info);
    return planesOf(*info, planes);
}

// The planes of a YCbCr JPEG as libswscale takes them, as they come from
// the decoder (which makes chroma at a higher scale than luma where that
// spares upsampling it); false for any other layout (grey, CMYK, RGB,
// samplings libswscale has no layout for): read as colours instead.
bool planesOf(const jpeg_decompress_struct &info, CPictureScaler::Planes *planes)
{
    const jpeg_component_info *const luma = info.comp_info;
    if (info.jpeg_color_space != JCS_YCbCr || info.num_components != 3)
        return false;
    if (luma->h_samp_factor != info.max_h_samp_factor || luma->v_samp_factor != info.max_v_samp_factor
        || luma->DCT_scaled_size != info.min_DCT_scaled_size || luma->downsampled_width != info.output_width
        || luma->downsampled_height != info.output_height)
        return false;
    const jpeg_component_info &blue = info.comp_info[1];
    const jpeg_component_info &red = info.comp_info[2];
    if (blue.h_samp_factor != red.h_samp_factor || blue.v_samp_factor != red.v_samp_factor
        || blue.DCT_scaled_size != red.DCT_scaled_size)
        return false;
    const int across = luma->h_samp_factor * luma->DCT_scaled_size;
    const int down = luma->v_samp_factor * luma->DCT_scaled_size;
    const int chromaAcross = blue.h_samp_factor * blue.DCT_scaled_size;
    const int chromaDown = blue.v_samp_factor * blue.DCT_scaled_size;
    if (across % chromaAcross != 0 || down % chromaDown != 0)
        return false;
    planes->chromaWidth = across / chromaAcross;
    planes->chromaHeight = down / chromaDown;
    return CPictureScaler::takes(*planes);
}

constexpr int kBandRows = CPictureScaler::kBandRows;

// Adobe's CMYK as JPEG encoders write it (inverted), as Qt's reader takes it.
void cmykToRgb(const JSAMPLE *in, QRgb *out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// The picture decoded, with its colour profile; the decoder ends. Called
// under the decode's jump point.
QImage finished(Decoding *d)
{
    jpeg_decompress_struct *const info = &d->info;
    JOCTET *profile = nullptr;
    unsigned int profileBytes = 0;
    if (!d->picture.isNull() && jpeg_read_icc_profile(info, &profile, &profileBytes)) {
        d->picture.setColorSpace(
            QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), int(profileBytes))));
        std::free(profile);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return d->picture;
}

} // namespace

QImage CJpegDecoder::decode(QIODevice *device, int eighths, QSize size, int orientation,
                            const std::function<bool()> &stop)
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
    CPictureScaler::Planes planes;
    const bool fromPlanes = chooseScale(info, eighths, size, &planes);
    const bool scaling = size.isValid() && !size.isEmpty();
    const QSize decoded(int(info->output_width), int(info->output_height));
    if (fromPlanes) {
        info->raw_data_out = TRUE;
        jpeg_start_decompress(info);
        d->scaler = std::make_unique<CPictureScaler>(decoded, size, planes, orientation);
        const int lines = info->max_v_samp_factor * info->min_DCT_scaled_size;
        JSAMPARRAY arrays[3] = {};
        const uchar *starts[3] = {};
        int strides[3] = {};
        for (int c = 0; c < info->num_components; ++c) {
            const jpeg_component_info &component = info->comp_info[c];
            Decoding::Plane &plane = d->planes[c];
            // Whole blocks of whole MCUs, as the decoder writes them, in
            // libswscale's own layout (it reads whole vectors past a row's
            // end).
            const int blocks = int(component.width_in_blocks + JDIMENSION(component.h_samp_factor) - 1)
                               / component.h_samp_factor * component.h_samp_factor;
            const int rows = component.v_samp_factor * component.DCT_scaled_size;
            // Zeroed whole: libswscale's vectors read the padding, and the
            // decoder leaves a last MCU's blocks past the picture unwritten.
            if (!plane.samples.allocate(QSize(blocks * component.DCT_scaled_size, rows), AV_PIX_FMT_GRAY8,
                                        CSwsImage::Zeroed::Whole)) {
                jpeg_destroy_decompress(info);
                return QImage();
            }
            plane.rows.resize(size_t(rows));
            for (int y = 0; y < rows; ++y)
                plane.rows[size_t(y)] = plane.samples.data[0] + qsizetype(y) * plane.samples.stride[0];
            arrays[c] = plane.rows.data();
            starts[c] = plane.samples.data[0];
            strides[c] = plane.samples.stride[0];
        }
        while (info->output_scanline < info->output_height) {
            const int y = int(info->output_scanline);
            if (jpeg_read_raw_data(info, arrays, JDIMENSION(lines)) == 0)
                break;
            if (!d->scaler->addPlaneRows(starts, strides, std::min(lines, decoded.height() - y))) {
                jpeg_destroy_decompress(info);
                return QImage();
            }
        }
        d->picture = d->scaler->result();
        return finished(d.get());
    }
    jpeg_start_decompress(info);
    // Scaled, or turned, as its rows come: the picture as stored is never
    // held beside the one shown.
    const bool turned = orientation >= 2 && orientation <= 8;
    if ((scaling && size != decoded) || turned)
        d->scaler = std::make_unique<CPictureScaler>(decoded, scaling ? size : decoded, QImage::Format_RGB32,
                                                     orientation);
    else
        d->picture = QImage(decoded, QImage::Format_RGB32);
    if ((d->scaler ? !d->scaler->bandRow(0) : d->picture.isNull()) || info->output_components != 4) {
        jpeg_destroy_decompress(info);
        return QImage();
    }
    if (cmyk)
        d->row.resize(size_t(info->output_width) * 4);
    while (info->output_scanline < info->output_height) {
        const int y = int(info->output_scanline);
        uchar *line = d->scaler ? d->scaler->bandRow(y % kBandRows) : d->picture.scanLine(y);
        JSAMPROW rows[1] = {cmyk ? d->row.data() : line};
        if (jpeg_read_scanlines(info, rows, 1) != 1)
            break;
        if (cmyk)
            cmykToRgb(d->row.data(), reinterpret_cast<QRgb *>(line), info->output_width);
        const int inBand = y % kBandRows + 1;
        if (d->scaler && (inBand == kBandRows || y + 1 == decoded.height()) && !d->scaler->addBand(inBand)) {
            jpeg_destroy_decompress(info);
            return QImage();
        }
    }
    if (d->scaler)
        d->picture = d->scaler->result();
    return finished(d.get());
}

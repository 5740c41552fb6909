/*
 * Encodes RGB rows to a JPEG in memory with libjpeg. Both cameraJpeg overloads end in one encoder
 * and differ only in the callback that fills a row: one computes the page pixel by pixel, the
 * other copies from the given picture. The encoder asks for the rows from the top down and widens
 * each to four inks for CMYK.
 */
#include "CameraJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

// Rows of the page: paper, a line of ink every 40 rows (a stroke every 60
// pixels across), the band along the top and the mark at the bottom right.
void pageRow(int y, QSize size, std::vector<JSAMPLE> &row)
{
    const int width = size.width();
    // At 640 x 480 the band takes rows 0 to 47 and the mark rows 432 to 479 from x = 576; ink
    // falls on rows such as 70 to 72.
    const bool band = y < size.height() / 10;
    const bool markRow = y >= size.height() - size.height() / 10;
    const bool inkRow = y % 40 >= 30 && y % 40 < 33;
    for (int x = 0; x < width; ++x) {
        JSAMPLE *p = &row[size_t(x) * 3];
        if (band) {
            p[0] = 40, p[1] = 90, p[2] = 200;
        } else if (markRow && x >= width - width / 10) {
            p[0] = 210, p[1] = 30, p[2] = 30;
        } else if (inkRow && x % 60 < 45) {
            p[0] = p[1] = p[2] = 30;
        } else {
            p[0] = 245, p[1] = 240, p[2] = JSAMPLE(225 + (x + y) % 8);
        }
    }
}

// The picture whose rows of red, green and blue `rgbRow` writes.
QByteArray encoded(QSize size, CameraJpegCoding coding, const std::function<void(int, std::vector<JSAMPLE> &)> &rgbRow)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    const bool cmyk = coding.colours == CameraJpegCoding::Colours::Cmyk;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Derives the file's colour space and sampling from in_color_space, so it comes after that is
    // set and before the changes below, which it would overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (coding.colours == CameraJpegCoding::Colours::Grey) {
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    } else {
        // Luma at 2 x 2 against chroma at 1 x 1 gives one chroma sample per four pixels.
        info.comp_info[0].h_samp_factor = coding.chromaWidth;
        info.comp_info[0].v_samp_factor = coding.chromaHeight;
        for (int c = 1; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    // The scan script depends on the component count, so the colour space is settled first.
    if (coding.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> rgb(size_t(size.width()) * 3);
    std::vector<JSAMPLE> row(size_t(size.width()) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        rgbRow(int(info.next_scanline), rgb);
        if (cmyk) {
            // Adobe's inverted inks: each colour as it is, black at 255.
            for (int x = 0; x < size.width(); ++x) {
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 4 + size_t(c)] = rgb[size_t(x) * 3 + size_t(c)];
                row[size_t(x) * 4 + 3] = 255;
            }
        } else {
            row = rgb;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg allocated the buffer and destroying the encoder leaves it, so the bytes are copied
    // out before it is freed here.
    const QByteArray bytes(reinterpret_cast<const char *>(out), int(outSize));
    std::free(out);
    return bytes;
}

} // namespace

QByteArray cameraJpeg(QSize size, CameraJpegCoding coding)
{
    return encoded(size, coding, [size](int y, std::vector<JSAMPLE> &row) { pageRow(y, size, row); });
}

QByteArray cameraJpeg(const QImage &picture, CameraJpegCoding coding)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return encoded(rgb.size(), coding, [&rgb](int y, std::vector<JSAMPLE> &row) {
        // QImage pads its lines to four bytes: at width 5 a line holds 16, of which row.size()
        // takes 15.
        std::copy_n(rgb.constScanLine(y), row.size(), row.begin());
    });
}

#include "CameraJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Rows of the page: paper, a line of ink every 40 rows (a stroke every 60
// pixels across), the band along the top and the mark at the bottom right.
void pageRow(int y, QSize size, std::vector<JSAMPLE> &row)
{
    const int width = size.width();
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

} // namespace

QByteArray cameraJpeg(QSize size, CameraJpegCoding coding)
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
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.comp_info[0].h_samp_factor = coding.chromaWidth;
    info.comp_info[0].v_samp_factor = coding.chromaHeight;
    for (int c = 1; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (coding.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * 3);
    while (info.next_scanline < info.image_height) {
        pageRow(int(info.next_scanline), size, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(out), int(outSize));
    std::free(out);
    return bytes;
}

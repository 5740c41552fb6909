/*
 * Draws one synthetic picture of a growing whiteboard straight into a byte array, strokes first
 * and the pointer over them; equal arguments give equal pixels.
 */
#include "BenchBoard.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

QByteArray writtenBoard(int width, int height, int index, const BoardGrowth &growth)
{
    QByteArray picture(width * height * 4, char(0xff));
    auto *pixels = reinterpret_cast<quint32 *>(picture.data());
    const auto dot = [&](int x, int y, quint32 colour) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[y * width + x] = colour;
    };
    // With the default growth, index 3 gives 0 + 3 * 12 = 36 pixels, and from index 84 on the
    // limit of 1000 holds.
    const int length = std::min(growth.first + index * growth.perPicture, growth.longest);
    for (int stroke = 0; stroke < 12; ++stroke) {
        for (int t = 0; t < length; ++t) {
            const int y = 60 + stroke * 50 + int(20 * std::sin((t + stroke * 13) / 25.0));
            for (int w = 0; w < 3; ++w)
                dot(40 + t + stroke * 7, y + w, 0xff202080u + quint32(stroke * 0x00100000));
        }
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            dot(200 + index * growth.pointerStep + x, 500 + y, 0xffe03030u);
    return picture;
}

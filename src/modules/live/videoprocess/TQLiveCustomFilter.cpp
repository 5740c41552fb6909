/*
 * Replaces each pixel by the nearest entry of a square table image, without interpolation, which
 * reduces each input channel to 64 levels. setType checks the table's size once, and apply relies
 * on that instead of testing bounds for each pixel. A null table makes apply pass frames
 * unchanged.
 */
#include "modules/live/videoprocess/TQLiveCustomFilter.h"

#include "modules/live/videoprocess/TQVideoFrame.h"
#include "utils/log/CLog.h"

TQLiveCustomFilter::TQLiveCustomFilter(int type)
{
    setType(type);
}

QString TQLiveCustomFilter::tablePath(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral(":/res/lookup_cool");
    case 2:
        return QStringLiteral(":/res/lookup_subash");
    case 3:
        return QStringLiteral(":/res/lookup_Inciting");
    default:
        return QStringLiteral(":/res/lookup_morning");
    }
}

void TQLiveCustomFilter::setType(int type)
{
    // Set before loading, so type() reports the requested type even when its table fails to load.
    mType = type;
    const QString path = tablePath(type);
    QImage table(path);
    // A failed load gives a null image of width 0, so it is caught here too.
    if (table.width() != kTableSize || table.height() != kTableSize) {
        // A table of another size would be read out of its bounds.
        CLog::error(QStringLiteral("look-up table %1 unusable (%2 x %3)").arg(path).arg(table.width()).arg(table.height()),
                    QStringLiteral("TQLiveCustomFilter::setType"));
        mTable = QImage();
        return;
    }
    // Three bytes per entry in red, green, blue order, as the x * 3 offset in apply needs.
    mTable = table.convertToFormat(QImage::Format_RGB888);
}

bool TQLiveCustomFilter::apply(TQVideoFrame *frame)
{
    if (!frame || frame->picture.empty() || mTable.isNull() || frame->picture.type() != CV_8UC3)
        return true;
    cv::Mat pixels = frame->picture.getMat(cv::ACCESS_RW);
    const uchar *table = mTable.constBits();
    const qsizetype tableStride = mTable.bytesPerLine();
    for (int row = 0; row < pixels.rows; ++row) {
        uchar *p = pixels.ptr<uchar>(row);
        for (int col = 0; col < pixels.cols; ++col, p += 3) {
            const int r = p[0], g = p[1], b = p[2];
            // For r = 200, g = 100, b = 150 the tile is column 5, row 4, so x = 50 + 320 = 370 and
            // y = 25 + 256 = 281. With all channels at 255 both reach 511, the table's last index.
            const int x = r / 4 + ((b % 32) / 4) * 64;
            const int y = g / 4 + (b / 32) * 64;
            const uchar *t = table + y * tableStride + x * 3;
            p[0] = t[0];
            p[1] = t[1];
            p[2] = t[2];
        }
    }
    return true;
}

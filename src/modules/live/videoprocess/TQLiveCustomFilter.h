#pragma once

#include "modules/live/videoprocess/TQFilter.h"

#include <QImage>

// Recolours a frame through a 512 x 512 look-up table: 8 x 8 tiles of
// 64 x 64, the blue level picking the tile, red the column and green the row
// inside it. Types: 1 cool, 2 subash, 3 Inciting, 4 (and any other non-zero
// type) morning.
class TQLiveCustomFilter : public TQFilter
{
public:
    static constexpr int kTableSize = 512;

    explicit TQLiveCustomFilter(int type);

    bool apply(TQVideoFrame *frame) override;
    // Loads the table of the type; a table that cannot be loaded leaves the
    // filter with none (frames pass unchanged) and logs it.
    void setType(int type);
    int type() const { return mType; }
    const QImage &table() const { return mTable; }

    // The resource holding the table of a type.
    static QString tablePath(int type);

private:
    int mType = 0;
    // RGB888, kTableSize square, or null.
    QImage mTable;
};

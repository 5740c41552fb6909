#pragma once

#include "modules/live/videoprocess/TQFilter.h"

// Skin smoothing: an edge-keeping bilateral blur of diameter "d" (5).
class TQBilateralFilter : public TQFilter
{
public:
    TQBilateralFilter();
    bool apply(TQVideoFrame *frame) override;
};

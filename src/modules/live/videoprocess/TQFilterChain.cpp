/*
 * Runs the filters one after the other on the same frame, smoothing first, so the colour table is
 * applied to the smoothed picture. One mutex covers the filter pointers and the switch, and it is
 * held for the whole of a frame's filtering.
 */
#include "modules/live/videoprocess/TQFilterChain.h"

#include "modules/live/videoprocess/TQBilateralFilter.h"
#include "modules/live/videoprocess/TQLiveCustomFilter.h"

TQFilterChain::TQFilterChain()
    : mBilateral(std::make_unique<TQBilateralFilter>())
{
}

// Defined here because the header only forward-declares the filters, and deleting them through
// unique_ptr needs their full types.
TQFilterChain::~TQFilterChain() = default;

void TQFilterChain::apply(TQVideoFrame *frame)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mBilateral && mBilateralEnabled)
        mBilateral->apply(frame);
    if (mColour)
        mColour->apply(frame);
}

void TQFilterChain::setCustomFilter(int type)
{
    // The table is loaded under this lock, so a frame arriving meanwhile waits until the new table
    // is complete.
    std::lock_guard<std::mutex> lock(mMutex);
    if (type == 0)
        mColour.reset();
    else if (mColour)
        mColour->setType(type);
    else
        mColour = std::make_unique<TQLiveCustomFilter>(type);
}

void TQFilterChain::setBilateralEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBilateralEnabled = enabled;
}

bool TQFilterChain::isBilateralEnabled() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBilateralEnabled;
}

int TQFilterChain::customFilterType() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mColour ? mColour->type() : 0;
}

const TQLiveCustomFilter *TQFilterChain::customFilter() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mColour.get();
}

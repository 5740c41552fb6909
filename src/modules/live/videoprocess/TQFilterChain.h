#pragma once

#include <memory>
#include <mutex>

class TQBilateralFilter;
class TQLiveCustomFilter;
class TQVideoFrame;

// The filters every camera frame passes before it leaves its back-end:
// skin smoothing (on at first), then an optional colour table. Frames are
// filtered on the capture thread while the teacher switches filters on the
// GUI thread, so every operation holds the chain's lock: a change waits for
// the frame in progress and never frees a table that frame reads.
class TQFilterChain
{
public:
    TQFilterChain();
    ~TQFilterChain();
    TQFilterChain(const TQFilterChain &) = delete;
    TQFilterChain &operator=(const TQFilterChain &) = delete;

    void apply(TQVideoFrame *frame);
    // 0 removes the colour filter; any other type re-types the attached one
    // or attaches a new one.
    void setCustomFilter(int type);
    void setBilateralEnabled(bool enabled);
    bool isBilateralEnabled() const;
    // The attached colour filter's type, 0 when none is attached.
    int customFilterType() const;
    // The attached colour filter, null when none; for looking at only.
    const TQLiveCustomFilter *customFilter() const;

private:
    mutable std::mutex mMutex;
    std::unique_ptr<TQBilateralFilter> mBilateral;
    std::unique_ptr<TQLiveCustomFilter> mColour;
    bool mBilateralEnabled = true;
};

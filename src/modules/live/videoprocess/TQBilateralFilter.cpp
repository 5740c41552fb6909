/*
 * Smooths a frame's picture into a temporary matrix and copies the result back, deriving both
 * filter sigmas from the one diameter parameter.
 */
#include "modules/live/videoprocess/TQBilateralFilter.h"

#include "modules/live/videoprocess/TQVideoFrame.h"

#include <opencv2/imgproc.hpp>

TQBilateralFilter::TQBilateralFilter()
{
    params.insert(QStringLiteral("d"), 5);
}

bool TQBilateralFilter::apply(TQVideoFrame *frame)
{
    if (!frame || frame->picture.empty())
        return true;
    const int d = int(param(QStringLiteral("d")));
    // The filter cannot work in place.
    cv::UMat smoothed;
    // With d = 5 the colour sigma is 10 and the space sigma 2.5.
    cv::bilateralFilter(frame->picture, smoothed, d, d * 2.0, d / 2.0);
    smoothed.copyTo(frame->picture);
    return true;
}

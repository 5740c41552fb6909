#include "modules/live/videoprocess/TQVideoFrame.h"

#include "utils/TimeUtils.h"

extern "C" {
#include <libavutil/mem.h>
}

TQVideoFrame::TQVideoFrame(uint8_t *data, const cv::UMat &picture, int width, int height, int format)
    : data(data)
    , picture(picture)
    , width(width)
    , height(height)
    , format(format)
    , time(currentTimeMillis())
{
}

TQVideoFrame::~TQVideoFrame()
{
    // The picture may lie in the buffer: let go of it first.
    picture.release();
    av_free(data);
}

/*
 * Gives the camera state its text form: one table sets the order of its five elements.
 */
#include "actions/status/TQStatusActionCameraVideo.h"

namespace {

using CameraVideoRecord = TQStatusActionCameraVideo;

// The literal -1 takes element 0 without a member behind it, which puts userID at element 2, where
// the check starts.
const TQIntElement<CameraVideoRecord> kCameraVideoElements[] = {intLiteral<CameraVideoRecord>(-1), {&CameraVideoRecord::type, false}, {&CameraVideoRecord::userID},
                                          {&CameraVideoRecord::videoState}, {&CameraVideoRecord::videoReason}};

} // namespace

TQIntLayout<TQStatusActionCameraVideo> TQStatusActionCameraVideo::textLayout()
{
    return kCameraVideoElements;
}

TQStatusActionCameraVideo *TQStatusActionCameraVideo::cameraVideoFromString(std::string text)
{
    return parse(text, 2, 4);
}

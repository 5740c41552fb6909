#pragma once

class TQVideoFrame;

// Receives the processed camera frames.
class TQCameraByteDataListener
{
public:
    virtual ~TQCameraByteDataListener() = default;

    // One frame, on the GUI thread; the listener owns it from here on.
    virtual void newBitmapComing(TQVideoFrame *frame) = 0;
    virtual void onCameraClosed() = 0;
};

#pragma once

#include <QObject>
#include <QString>

class TQCamera;
class TQCameraByteDataListener;
class TQVideoFrame;

// Between the camera player and one camera back-end: picks the back-end
// from the stored camera status record and the settings, restores the last
// camera, starts, stops and switches it, hands its frames to the listener on
// the GUI thread and offers the teacher a dialog when the camera fails.
// GUI thread only; the back-end's signals arrive queued from its thread.
class TQVideoProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kCameraIndexKey = "key_camera_index";
    // Settings that make the FFmpeg back-end open another input than the
    // camera list's devices (e.g. "lavfi" and "testsrc2=size=640x480").
    static constexpr const char *kInputFormatSetting = "camera_input_format";
    static constexpr const char *kInputDeviceSetting = "camera_input_device";
    // How long teardown waits for a capture loop to end before leaving the
    // back-end to delete itself when it does.
    static constexpr int kTeardownWaitMs = 3000;

    // The cameras the teacher can choose from: Qt's list, and where it is
    // empty, the input the settings give the FFmpeg back-end (when that
    // back-end is the one created) as the one camera.
    static int cameraCount();

    explicit TQVideoProcess(QObject *parent = nullptr);
    ~TQVideoProcess() override;
    TQVideoProcess(const TQVideoProcess &) = delete;
    TQVideoProcess &operator=(const TQVideoProcess &) = delete;

    void startCamera(int filterType);
    void stopCamera();
    void switchCamera();
    void setCustomFilter(int type);
    // Not owned; null stops the frame flow (frames are then deleted here).
    void setListener(TQCameraByteDataListener *listener) { mListener = listener; }

    TQCamera *camera() const { return mCamera; }
    int nextCameraIndex() const { return mNextCameraIndex; }

public slots:
    void onFrameReceived(TQVideoFrame *image);
    void onCameraOpenFail();
    void setCameraStatus_slot(int cameraType, int cameraStep);

private:
    static TQCamera *createCamera(int type);
    // The FFmpeg input format of the settings ("" for the camera list's).
    static QString configuredInputFormat();
    void applyInputSettings();

    TQCamera *mCamera = nullptr;
    TQCameraByteDataListener *mListener = nullptr;
    int mNextCameraIndex = 0;
    // The failure dialog is open (a second report waits for its answer).
    bool mAsking = false;
    bool mClosing = false;
};

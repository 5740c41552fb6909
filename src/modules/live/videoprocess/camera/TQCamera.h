#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TQFilterChain;
class TQVideoFrame;

// A camera source the video process drives: one of three back-ends (FFmpeg,
// OpenCV, Qt Multimedia). Each delivers RGB frames of exactly the target size
// (240 x 240, or 640 x 480 in full screen), filtered, through
// frameRetrived. The FFmpeg and OpenCV back-ends capture in this thread's
// run loop; the Qt back-end in Qt Multimedia's callbacks.
//
// The object lives on the GUI thread, where every operation is called; the
// capture reads the target, the mirror flag and the filters once per
// picture, so a change applies from the next one. Switching camera and
// changing full screen stop the capture and start it again from a one-shot
// timer, which gives the old loop time to finish its pass.
class TQCamera : public QThread
{
    Q_OBJECT

public:
    enum Type { kTypeFFmpeg = 1, kTypeOpenCv = 2, kTypeQt = 3 };

    // The size and flag every frame of one pass is built for.
    struct Target
    {
        int width = 240;
        int height = 240;
        bool fullScreen = false;
    };

    // Where one picture's pixels go when it is shaped to a target: scaled to
    // `scaled`, then `source` of the scaled picture is copied to
    // `destination` of the target (a cut of the centre; a picture narrower or
    // lower than the target is centred on black).
    struct ShapeGeometry
    {
        QSize scaled;
        QRect source;
        QPoint destination;
    };

    static constexpr int kSmallSize = 240;
    static constexpr int kFullScreenWidth = 640;
    static constexpr int kFullScreenHeight = 480;
    static constexpr int kFullScreenRestartMs = 1000;

    explicit TQCamera(QObject *parent = nullptr);
    ~TQCamera() override;

    virtual int cameraType() const = 0;
    virtual void setParams(int width, int height, int index);
    // Starts capturing unless it runs already.
    virtual void startCamera(int lowRate) = 0;
    // Asks the capture to end after its current picture; does not wait.
    virtual void stopCamera();
    // Lets go of the filters; frames after it pass unfiltered.
    virtual void releaseFilter();
    virtual void switchCamera(int index);
    virtual void openFullScreenCamera();
    virtual void closeFullScreenCamera();

    // Null after releaseFilter.
    std::shared_ptr<TQFilterChain> filterChain() const;
    void setMirror(bool mirror) { mMirror = mirror; }
    bool isMirror() const { return mMirror; }
    bool isCapturing() const { return mRunning; }
    bool isFullScreenApplied() const;
    int cameraIndex() const;
    Target target() const;

    // The device names of this machine's cameras (Qt Multimedia's list
    // without null entries, e.g. "/dev/video0"); a camera index counts into
    // it. The name is the key every back-end opens a camera by.
    static QStringList cameraList();
    static int cameraCount() { return cameraList().size(); }
    // The camera at `index`, or the system's default one when the index is
    // outside the list ("" when there is none).
    static QString cameraDeviceAt(int index);
    // Replaces the machine's camera list (tests); an empty function restores it.
    using CameraListProvider = std::function<QStringList()>;
    static void setCameraListProvider(CameraListProvider provider);

    // The camera status record: "type,step" of the last capture (step 1
    // started, 2 confirmed a working picture, 0 the Qt camera failed).
    static constexpr const char *kCameraStatusKey = "key_camera_status";
    // The back-end to create: a forced one from the settings; else the
    // stored one when it confirmed a picture; else the settings' default;
    // else the next one after the unconfirmed one (FFmpeg, OpenCV, Qt,
    // FFmpeg...). No or an unreadable record gives OpenCV, never no back-end.
    static int getAvailableCameraType();
    static void doSetCameraStatus(int cameraType, int cameraStep);
    static bool isCameraType(int type) { return type >= kTypeFFmpeg && type <= kTypeQt; }

    // The back-end type whose capture last confirmed a working picture in
    // the stored status record; 0 until one is read.
    static int lastConfirmedCameraType() { return sLastConfirmedCameraType; }
    static void setLastConfirmedCameraType(int type) { sLastConfirmedCameraType = type; }

    static ShapeGeometry shapeGeometry(const QSize &picture, const QSize &target);
    // Scales a picture to the target height, cuts (or pads) it to the target
    // width and mirrors it when asked. The result is a fresh continuous
    // picture of exactly the target size; an empty picture stays empty, and
    // one that scales to nothing becomes empty. Returns the geometry used.
    static ShapeGeometry shapePicture(cv::UMat &picture, const QSize &target, bool mirror);

signals:
    // One finished frame; the receiver owns it.
    void frameRetrived(TQVideoFrame *frame);
    // The camera cannot deliver pictures.
    void cameraOpenFail();
    // A step of the camera status record, always with the back-end's type.
    void setCameraStatus_signal(int cameraType, int cameraStep);

protected:
    void timerEvent(QTimerEvent *event) override;
    // The thread: the back-end's capture loop, then a mark that the loop
    // returned (for the threads that wait for it).
    void run() final;
    // The capture loop of a back-end with a thread of its own.
    virtual void capture() {}
    // Asked by the capture loop before each picture: false when capture was
    // stopped, and then the loop must end (a start after this answer starts
    // a new run instead of relying on this one).
    bool keepCapturing();
    // Ends the run from inside the loop (a failure): capture counts as
    // stopped. False when it had been stopped already.
    bool endCapturing();

    // Delay between a camera switch and the new start.
    virtual int switchDelayMs() const = 0;
    // The low-rate flag a timed restart starts with.
    virtual int restartLowRate() const { return mLowRate; }
    // What this back-end's log lines begin with.
    virtual QString logPrefix() const = 0;
    // Whether leaving full screen writes a log line.
    virtual bool logsFullScreenClose() const { return true; }

    // The device of the current run, chosen on the GUI thread when it started.
    QString runDevice() const;
    // Starts the capture thread unless capture runs already.
    void startCaptureThread(int lowRate, const QString &logLine);
    // Ends the capture thread and waits for it; for destructors of back-ends
    // with a run loop, before their members go.
    void stopAndWaitForThread();
    // The log lines of one shaped picture.
    void logShaping(const ShapeGeometry &geometry, const cv::UMat &shaped, bool mirror) const;
    // Marks the frame with the pass's target, filters it and sends it.
    void deliver(TQVideoFrame *frame, const Target &target);

    std::atomic<bool> mRunning{false};
    std::atomic<int> mLowRate{0};

private:
    void setTarget(const Target &target);

    std::atomic<bool> mMirror{true};
    bool mFullScreenRequested = false;
    QBasicTimer mRestartTimer;
    // Guards the decision of a loop to leave against a start at that moment.
    std::mutex mRunMutex;
    bool mLeaving = false;
    std::atomic<int> mRunReturned{0};
    mutable std::mutex mParamsMutex;
    Target mTarget;
    int mCameraIndex = 0;
    QString mRunDevice;
    // Read by the capture with atomic loads, so that releaseFilter never
    // frees a chain a frame is passing.
    std::shared_ptr<TQFilterChain> mFilterChain;

    static std::atomic<int> sLastConfirmedCameraType;
};

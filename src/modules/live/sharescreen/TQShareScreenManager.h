#pragma once

#include "modules/live/draws/TQDrawLayout.h"

#include <QImage>
#include <QObject>

#include <mutex>

class QWidget;
class TQBroadCastMethodService;
class TQLiveBroadCastContext;
class TQRealTimeManager;

// Shares a region of the teacher's desktop with the class: the region frame
// is shown on request, and its start, stop, close and tool-bar requests
// reach the class window as the lbca_ signals. The window creates one on
// its first share and keeps it for the rest of the class: the manager is the
// window's Qt child and goes with it, its region frame with the manager.
//
// This build grabs no desktop pictures yet: the region frame is a plain
// frameless window, and while sharing the board compositor finds no frame
// and keeps taking the board. GUI thread only.
class TQShareScreenManager : public QObject, public TQDrawLayout::ScreenShare
{
    Q_OBJECT

public:
    // The service is not used; the context is not owned. The real-time
    // manager is taken from the context now and used only while the class
    // runs.
    TQShareScreenManager(QWidget *classWindow, TQLiveBroadCastContext *context, TQBroadCastMethodService *service);
    ~TQShareScreenManager() override;

    void showSelectRect();
    bool isSelectRectVisible() const;
    // As if the teacher pressed the region frame's quit control: a running
    // share stops, then the frame closes. The class page's own stop control
    // calls it too.
    Q_INVOKABLE void requestStopShare();

    void setCameraClosedBeforeShare(bool closed) { mCameraClosedBeforeShare = closed; }
    bool isCameraClosedBeforeShare() const { return mCameraClosedBeforeShare; }

    // TQDrawLayout::ScreenShare
    bool isSharing() const override { return mSharing; }
    std::mutex *frameMutex() override { return &mFrameMutex; }
    QImage lastFrame() const override { return mLastFrame; }

    QWidget *selectRect() const { return m_pSelectRect; }

public slots:
    void onStopShare();
    void onStartShare();
    void onCloseShareDialog();
    void onOpenDialog(int dialogType);

signals:
    void lbca_OnStopShare();
    void lbca_OnStartShare();
    void lbca_OnCloseShareDialog();
    void lbca_showDialog(int dialogType);

private:
    TQRealTimeManager *m_pRealTimeManager = nullptr; // the context's
    QWidget *m_pSelectRect = nullptr;                // owned, no Qt parent
    const bool mImageMode;
    bool mSharing = false;
    bool mCameraClosedBeforeShare = false;
    std::mutex mFrameMutex;
    QImage mLastFrame;
};

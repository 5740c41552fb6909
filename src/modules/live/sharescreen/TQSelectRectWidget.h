#pragma once

#include "modules/live/sharescreen/CScreenRecordToolCallback.h"
#include "utils/screenShot/CScreenDraw.h"

#include <QDialog>
#include <QPoint>
#include <QRect>

class CScreenRecordTool;
class CustomLabel;
class X11InputCatcher;
class QLabel;
class QPushButton;

// The frameless, always-on-top window with which the teacher marks the part
// of the desktop to share: a title bar (dot, hint, the share tool bar and
// "退出共享"), a blue frame round the shared area, "开始屏幕共享" in the
// middle and a resize grip in the bottom-right corner. Any free part drags
// it, the grip resizes it within fixed limits. While sharing, drawing mode
// lets the teacher draw over the shared area with a red or blue pen or
// erase; the strokes are painted by the frame and so are part of what is
// grabbed. Strokes are kept in desktop positions: moving the frame shows the
// part of the drawing under it.
//
// The see-through middle. A window manager that composites shows the
// translucent window as it is painted, so the frame keeps its whole shape
// and only its input is cut: while sharing without drawing mode, presses
// inside the shared area (but for the grip and the frame's line) go to the
// programs below; in drawing mode the whole frame takes them. Without a
// compositor a translucent window would hide what lies under it, so while
// sharing the frame's shape leaves the shared area out, except for the grip
// and, in drawing mode, the strokes; the X server sends no press into such
// a hole, so in drawing mode an invisible input-only window over the shared
// area hands the presses to the frame. The compositor is looked for again
// while sharing, should it start or stop. GUI thread only.
class TQSelectRectWidget : public QDialog, public CScreenRecordToolCallback
{
    Q_OBJECT

public:
    // classWindow is moved to the desktop's corner and nudged when the frame
    // is shown; it is not owned and may be null.
    explicit TQSelectRectWidget(QWidget *classWindow, QWidget *parent = nullptr);
    ~TQSelectRectWidget() override;

    // The shared area in global screen coordinates: the frame below its
    // title bar.
    QRect getShareRect() const { return m_shareRect; }
    bool isSharing() const { return m_sharing; }
    bool isDrawMode() const { return m_drawMode; }
    // A pen or eraser stroke is under way over the shared area.
    bool isStrokeInProgress() const { return m_canvas.isPressed(); }
    void changeDrawMode();

    CScreenRecordTool *tool() const { return m_pTool; }
    QPushButton *startButton() const { return m_pStartButton; }
    QLabel *resizeGrip() const { return m_pResizeGrip; }
    CustomLabel *quitIcon() const { return m_pQuitIcon; }
    CustomLabel *quitText() const { return m_pQuitText; }
    QWidget *titleBar() const { return m_pTitleBar; }
    const CScreenDraw &canvas() const { return m_canvas; }
    int unit() const { return m_unit; }
    QSize minimumFrameSize() const { return QSize(m_minSide, m_minSide); }
    QSize maximumFrameSize() const { return QSize(m_maxWidth, m_maxHeight); }

    // CScreenRecordToolCallback
    void onPenClick(bool red) override;
    void onStartDrawClick() override;
    void onExitDrawClick() override;
    void onRubberClick() override;
    void onClearScreenClick() override;
    void onSingleChoiceClick() override;
    void onMutileChoiceClick() override;
    void onCountDownClick() override;
    void onFullscreenClick() override;

signals:
    void stopShare();
    void startShare();
    void closeShareDialog();
    // 1 single-choice question, 2 multiple-choice question, 3 count-down.
    void openDialog(int dialogType);

public slots:
    // "退出共享": leaves drawing mode, closes the frame, says stopShare when
    // a share ran, and closeShareDialog always.
    void onStopShareClick();
    void onStartShareClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape (or a close from outside) stops the share as "退出共享" does,
    // so that no share runs on without its frame.
    void reject() override;

private:
    void initWindow();
    void initUi();
    void buildUi();
    void initDrawCanvas();
    void updateRects();
    // The window's bounding and input shapes and the input catcher, for
    // the state and the compositor (see the class comment).
    void updateMask();
    // A compositor started or stopped while sharing.
    void timerEvent(QTimerEvent *event) override;
    // The title bar, the frame's line, the start button and the grip.
    QRegion edgeRegion() const;
    // Adds what the stroke's last piece painted (or takes away what the
    // eraser cleared) near the pointer.
    void updateStrokeMask(const QPoint &globalPos);
    QRect screenGeometry() const;

    CScreenDraw m_canvas;
    int m_unit = 10;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    int m_minSide = 0;
    const float m_minAspect = 0.5f;
    const float m_maxAspect = 3.0f;
    bool m_sharing = false;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_drawMode = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressTopLeft;
    QPoint m_lastStrokePoint;
    QPushButton *m_pStartButton = nullptr;
    QLabel *m_pDot = nullptr;
    QLabel *m_pHint = nullptr;
    QLabel *m_pResizeGrip = nullptr;
    CustomLabel *m_pQuitIcon = nullptr;
    CustomLabel *m_pQuitText = nullptr;
    QWidget *m_pTitleBar = nullptr;
    CScreenRecordTool *m_pTool = nullptr;
    QRect m_shareRect;
    QRect m_innerRect;
    QWidget *m_pClassWindow = nullptr;
    int m_sizeToggle = 1;
    bool m_stopping = false;
    bool m_composited = false;
    int m_compositorCheckTimer = 0;
    X11InputCatcher *m_pInputCatcher = nullptr;
};

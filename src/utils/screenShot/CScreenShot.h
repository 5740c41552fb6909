#pragma once

#include "utils/screenShot/CScreenDraw.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class CScreenShotTextEdit;
class CScreenShotTool;

// The screenshot tool: freezes the desktop into one picture when made and
// covers the desktop with a darkened copy of it. The teacher drags out a
// selection (shown bright with eight handles, its size above it and the tool
// bar below it), annotates it on the canvas, and pastes it onto the small
// blackboard or the drawing area; "取消", Escape or a right click outside
// the selection leave without a picture. The widget deletes itself when
// closed. GUI thread only.
class CScreenShot : public QWidget, public CScreenDraw
{
    Q_OBJECT

public:
    // The picture of the desktop, of the given size in logical pixels (the
    // picture may hold more pixels); a null picture when none can be had.
    using DesktopGrabber = std::function<QPixmap(const QSize &desktopSize)>;
    // Replaces the grab of the primary screen (for tests); an empty grabber
    // restores it.
    static void setDesktopGrabber(DesktopGrabber grabber);

    explicit CScreenShot(QWidget *parent = nullptr);
    // Says screenshot_colsed_signal.
    ~CScreenShot() override;

    // Shows the tool over the desktop, taking the keyboard. False, without
    // showing anything, when the desktop could not be grabbed: the widget
    // then deletes itself from the event loop.
    bool open();

    QRect selection() const { return m_selectRect; }
    CScreenShotTool *tool() const { return m_pTool; }
    CScreenShotTextEdit *textBox() const { return m_pTextBox; }
    QLabel *sizeLabel() const { return m_pSizeLabel.get(); }

signals:
    // `pImage` is the widget's own and valid only during the call; true
    // pastes onto the small blackboard, false onto the drawing area.
    void screenshot_grabDone_signal(QPixmap *pImage, bool pasteInBlackBoard);
    void screenshot_colsed_signal();

public slots:
    void screenshot_grabClose_slot();
    void screenshot_grabComplete_slot(bool pasteInBlackBoard);
    void moveBack_slot();
    void screenshot_drawRectangle_slot();
    void screenshot_drawEllipse_slot();
    void screenshot_drawLine_slot();
    void screenshot_drawEraser_slot();
    void screenshot_drawArrow_slot();
    void screenshot_drawText_slot();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a press grabbed: a handle (0-7), the inside, a committed text.
    enum Hit {
        kOutside = -1,
        kInside = 8,
        kTextShape = 9,
    };
    // What a press grabbed of the open text box.
    enum TextBoxHit {
        kNoTextBox = -1,
        kTextLeftHandle = 0,
        kTextRightHandle = 1,
        kTextBorder = 2,
    };

    void initSelection();
    void initBackground();
    void initUi();

    // Every pixel's red, green and blue times 0.6, alpha opaque.
    static QImage darkenImage(const QImage &image);
    // The 5 x 5 square around a point.
    static QRect handleRect(const QPoint &centre);
    // Inclusive at both ends: x..x + width, y..y + height.
    static bool containsPoint(const QRect &rect, const QPoint &point);

    // The eight handles of the selection, in hit order: the corners from
    // the top left clockwise, then the edge centres from the top.
    std::array<QRect, 8> selectionHandles() const;
    // The text box's left and right handles.
    std::array<QRect, 2> textHandles() const;
    int hitTestSelection(const QPoint &point) const;
    int hitTestTextBox(const QPoint &point) const;
    // The text box grown by `grow` on every side (shrunk when negative).
    QRect textBoxRect(int grow) const;
    CScreenDrawShape *textShapeAt(const QPoint &point) const;
    void updateCursor();

    void moveSelection(const QPoint &pos);
    void moveTextBox(const QPoint &pos);
    void moveTextShape(const QPoint &pos);

    // The selection in the grab's pixels.
    QRect scaledSelection() const;
    void updateSizeLabel();
    void placeToolBar();
    void closeAll();
    void grabSelection();

    std::unique_ptr<QLabel> m_pSizeLabel;
    QPixmap m_result;
    int m_selectionHit = kOutside;
    int m_textBoxHit = kNoTextBox;
    QRect m_selectionAtPress;
    QRect m_textBoxAtPress;
    CScreenShotTextEdit *m_pTextBox = nullptr;
    CScreenShotTool *m_pTool = nullptr;
};

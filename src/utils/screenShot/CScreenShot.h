#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

// The screenshot tool: covers the desktop with a frozen picture of itself,
// taken when opened, and hands out the cut picture. The widget deletes
// itself when closed.
//
// This build has no selection and annotation tools yet: a left click or
// Enter takes the whole picture for the drawing area; Escape or a right
// click leaves without one.
class CScreenShot : public QWidget
{
    Q_OBJECT

public:
    explicit CScreenShot(QWidget *parent = nullptr);
    // Says screenshot_colsed_signal.
    ~CScreenShot() override;

    // Grabs the desktop and shows it over the whole screen, taking the
    // keyboard.
    void open();

signals:
    // `image` is the widget's own and valid only during the call; true pastes
    // onto the small blackboard, false onto the drawing area.
    void screenshot_grabDone_signal(QPixmap *image, bool pasteInBlackBoard);
    void screenshot_colsed_signal();

public slots:
    void screenshot_grabClose_slot();
    void screenshot_grabComplete_slot(bool pasteInBlackBoard);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintHint(QPainter &painter);

    QPixmap mDesktop;
    QPixmap mResult;
    // A left press on the widget that its release turns into a click.
    bool mLeftPressed = false;
};

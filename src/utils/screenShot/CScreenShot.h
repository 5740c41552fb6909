#pragma once

#include <QPixmap>
#include <QWidget>

// The screenshot tool: shows the desktop as it was when opened and hands out
// the cut picture. The widget deletes itself when closed.
//
// This build has no selection and annotation tools yet: the cut is the
// whole grabbed desktop.
class CScreenShot : public QWidget
{
    Q_OBJECT

public:
    explicit CScreenShot(QWidget *parent = nullptr);
    // Says screenshot_colsed_signal.
    ~CScreenShot() override;

    // Grabs the desktop and shows it.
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

private:
    QPixmap mDesktop;
    QPixmap mResult;
};

#pragma once

#include <QTextEdit>

// The borderless, transparent box in which a text annotation of the
// screenshot is typed. It grows in height with its content.
class CScreenShotTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit CScreenShotTextEdit(QWidget *parent = nullptr);
    ~CScreenShotTextEdit() override;

    // Wraps the text at the width and makes the box that wide and as high
    // as the text plus 20 pixels; the screenshot calls it while a handle of
    // the box is dragged.
    void fitToWidth(int width);

public slots:
    void onContentChanged();
};

/*
 * Sets up a text box without frame, fill or scroll bars, and refits its height after every text
 * change while keeping its current width.
 */
#include "utils/screenShot/CScreenShotTextEdit.h"

#include <QPalette>
#include <QTextDocument>

CScreenShotTextEdit::CScreenShotTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    setFrameShape(QFrame::NoFrame);
    // The box grows instead; a scroll bar would only flash while it does.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTextEdit::textChanged, this, &CScreenShotTextEdit::onContentChanged);
}

CScreenShotTextEdit::~CScreenShotTextEdit() = default;

void CScreenShotTextEdit::fitToWidth(int width)
{
    // The wrap width goes first, because the document's height depends on it; a text 30 pixels
    // high then gives a box of 50.
    document()->setTextWidth(width);
    resize(width, int(document()->size().height() + 20.0));
    if (QWidget *owner = parentWidget())
        owner->update();
}

void CScreenShotTextEdit::onContentChanged()
{
    fitToWidth(width());
}

/*
 * Swaps pictures loaded from paths as the pointer enters and leaves and as the owner enables or
 * selects the label. The three pixmaps are owned here and stay null until a path is given, and
 * showPicture() skips a null one. The enabled mark is the class's own, separate from the enabled
 * state of QWidget.
 */
#include "utils/widgets/CClickLabel.h"

#include <QEvent>
#include <QPixmap>

CClickLabel::CClickLabel(QWidget *parent)
    : QLabel(parent)
{
}

CClickLabel::CClickLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

CClickLabel::~CClickLabel()
{
    delete m_pNormalPixmap;
    delete m_pHoverPixmap;
    delete m_pDisabledPixmap;
}

void CClickLabel::setPixmaps(const QString &normalImagePath, const QString &hoverImagePath, const QString &toolTip,
                             const QString &disabledImagePath)
{
    setScaledContents(true);
    m_normalImagePath = normalImagePath;
    m_hoverImagePath = hoverImagePath;
    m_disabledImagePath = disabledImagePath;

    if (!normalImagePath.isEmpty()) {
        // QLabel keeps its own copy of the pixmap it shows, so the old one can be deleted while
        // still on screen.
        delete m_pNormalPixmap;
        m_pNormalPixmap = new QPixmap(normalImagePath);
        showPicture(m_pNormalPixmap);
    }

    delete m_pHoverPixmap;
    m_pHoverPixmap = hoverImagePath.isEmpty() ? nullptr : new QPixmap(hoverImagePath);

    delete m_pDisabledPixmap;
    m_pDisabledPixmap = disabledImagePath.isEmpty() ? nullptr : new QPixmap(disabledImagePath);

    setToolTip(toolTip);
}

void CClickLabel::setEnableState(bool enabled)
{
    if (!enabled && m_pDisabledPixmap)
        showPicture(m_pDisabledPixmap);
    else
        showPicture(m_pNormalPixmap);
    m_bEnabled = enabled;
}

void CClickLabel::setSelected(bool selected)
{
    if (selected == m_bSelected)
        return;
    m_bSelected = selected;
    // While disabled, only the mark changes and the picture stays.
    if (!m_bEnabled)
        return;
    // Without a hover picture, selecting changed nothing on screen, so deselecting has nothing to
    // put back.
    if (selected)
        showPicture(m_pHoverPixmap);
    else if (m_pHoverPixmap)
        showPicture(m_pNormalPixmap);
}

bool CClickLabel::event(QEvent *e)
{
    // Qt sends the second press of a quick pair as a double click instead of a press; taking both
    // gives one signal for each press.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        emit clicked_signal();
        return true;
    }
    return QLabel::event(e);
}

void CClickLabel::enterEvent(QEvent *e)
{
    if (m_pHoverPixmap && m_bEnabled) {
        showPicture(m_pHoverPixmap);
        setCursor(Qt::PointingHandCursor);
    }
    QLabel::enterEvent(e);
}

void CClickLabel::leaveEvent(QEvent *e)
{
    // A selected label keeps the hover picture and the hand cursor after the pointer has left.
    if (m_pHoverPixmap && m_pNormalPixmap && !m_bSelected && m_bEnabled) {
        showPicture(m_pNormalPixmap);
        setCursor(Qt::ArrowCursor);
    }
    QLabel::leaveEvent(e);
}

// A picture that was never loaded leaves the label as it is.
void CClickLabel::showPicture(const QPixmap *pixmap)
{
    if (pixmap)
        setPixmap(*pixmap);
}

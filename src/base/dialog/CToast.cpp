#include "base/dialog/CToast.h"

#include "utils/text/TextCut.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
// Longer texts wrap at the width of their first this many characters.
const int kLineChars = 20;
// A toast never takes more lines; a longer text is cut, with "…".
const int kMostLines = 6;
// Beyond this many characters a text cannot fit the lines, short of
// characters without width: only so many are ever measured.
const int kMostMeasuredChars = kMostLines * kLineChars * 8;

// `text` as a toast shows it in lines of `width`: whole when it fits in
// kMostLines lines, else its longest start that does, followed by "…".
QString fittedToastText(const QString &text, const QFontMetrics &metrics, int width)
{
    const QRect area(0, 0, width, 1 << 24);
    // A word wider than the lines is cut too; a glyph's width more is the
    // measures' rounding, or a line a little wider than the first.
    const int mostWidth = width + metrics.maxWidth();
    const auto fits = [&](const QString &candidate, int mostHeight) {
        const QRect used = metrics.boundingRect(area, Qt::TextWordWrap, candidate);
        return used.height() <= mostHeight && used.width() <= mostWidth;
    };
    const int mostHeight =
        metrics.boundingRect(area, Qt::TextWordWrap, QStringLiteral("x\n").repeated(kMostLines - 1) + QLatin1Char('x')).height();
    if (text.size() <= kMostMeasuredChars && fits(text, mostHeight))
        return text;
    const QString head = text.left(kMostMeasuredChars);
    const QString ellipsis(QChar(0x2026));
    int low = 0; // fits
    int high = head.size();
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(head.left(middle) + ellipsis, mostHeight))
            low = middle;
        else
            high = middle - 1;
    }
    // Never half a character.
    return TextCut::withinUnits(head, low) + ellipsis;
}

// Every toast alive, so that toasts shown together stack instead of
// covering each other.
QList<CToast *> &liveToasts()
{
    static QList<CToast *> toasts;
    return toasts;
}
} // namespace

CToast::CToast(QWidget *parent, const QString &text, int duration, int position)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    mDuration = duration;
    mPosition = position;

    m_pLabel = new QLabel(this);
    QFont font; // the default family
    font.setPointSize(12);
    m_pLabel->setFont(font);
    // A toast's words are never markup: a name or line from outside could
    // otherwise format the toast or load pictures.
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pLabel->setStyleSheet(QStringLiteral("color:white"));
    const QFontMetrics metrics(m_pLabel->font());
    const int lineWidth = metrics.horizontalAdvance(text.left(kLineChars));
    const int lineHeight = metrics.height();
    m_pLabel->setText(fittedToastText(text, metrics, lineWidth));
    m_pLabel->setFixedWidth(lineWidth);
    m_pLabel->setWordWrap(true);
    m_pLabel->adjustSize();
    m_pLabel->move(lineHeight, lineHeight);
    resize(m_pLabel->width() + 2 * lineHeight, m_pLabel->height() + 2 * lineHeight);
    place();
    liveToasts().append(this);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CToast::timeout_slot);
    m_pTimer->start(kTickInterval);
}

CToast::~CToast()
{
    // The label and the timer are children.
    liveToasts().removeOne(this);
}

QWidget *CToast::windowInUse()
{
    QWidget *active = QApplication::activeWindow();
    if (active && !qobject_cast<CToast *>(active))
        return active;
    // Nothing active (the program in the background): its visible main window.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window && !qobject_cast<CToast *>(widget))
            return widget;
    }
    return nullptr;
}

QRect CToast::referenceArea(QWidget *reference)
{
    if (reference) {
        if (!reference->isWindow())
            return QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size());
        // The frame's top-left, shifted down by the frame's extra height (the title bar).
        return QRect(reference->x(), reference->y() + reference->frameGeometry().height() - reference->height(),
                     reference->width(), reference->height());
    }
    // The work area, not the whole screen: a task bar must not cover the toast.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect();
}

void CToast::place()
{
    const bool centred = mPosition < 1 || mPosition > 4;
    QWidget *reference = parentWidget();
    // Centred where the teacher looks: over the parent, else over the window
    // in use. Left to the window system, a toast may land in a corner of the
    // screen.
    if (centred && !reference)
        reference = windowInUse();
    const QRect area = referenceArea(reference);
    if (!area.isValid())
        return;
    const int margin = QFontMetrics(m_pLabel->font()).height();
    const int left = area.x() + margin;
    const int right = area.x() + area.width() - width() - margin;
    const int top = area.y() + margin;
    const int bottom = area.y() + area.height() - height() - margin;
    QPoint target;
    switch (centred ? 0 : mPosition) {
    case 0:
        target = QPoint(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        break;
    case 1: target = QPoint(left, top); break;
    case 2: target = QPoint(right, top); break;
    case 3: target = QPoint(right, bottom); break;
    default: target = QPoint(left, bottom); break;
    }
    move(stacked(QRect(target, size()), margin / 2).topLeft());
}

QRect CToast::stacked(QRect place, int gap) const
{
    // Toasts of the bottom corners pile upwards, the others downwards, each
    // past every shown toast it would cover. Every step moves one way only,
    // so the walk ends.
    const bool upwards = mPosition == 3 || mPosition == 4;
    for (bool moved = true; moved;) {
        moved = false;
        for (const CToast *other : qAsConst(liveToasts())) {
            if (other == this || !other->isVisible() || !other->geometry().intersects(place))
                continue;
            if (upwards)
                place.moveBottom(other->geometry().top() - gap);
            else
                place.moveTop(other->geometry().bottom() + gap);
            moved = true;
        }
    }
    return place;
}

void CToast::timeout_slot()
{
    mElapsed += kTickInterval;
    if (mElapsed < mDuration) {
        setWindowOpacity(double(mDuration - mElapsed) / double(mDuration));
        return;
    }
    m_pTimer->stop();
    close();
}

void CToast::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(0, 0, 0, 127));
    painter.drawRoundedRect(rect(), 4, 4);
    painter.end();
    QWidget::paintEvent(event);
}

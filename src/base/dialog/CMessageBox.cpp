/*
 * Lays out a message, its buttons and an optional count-down in a frameless dialog whose answers
 * go through done(), which stops the timer. The constructor prepares the count-down, then
 * initView() measures the text and buttons, sizes the box and starts the timer. Each tick reads
 * the time left from mCountDown, rewrites the caption of the counting button and ends the box with
 * 0 when the time is up. mUnit, set in initView(), scales both layout and painting.
 */
#include "base/dialog/CMessageBox.h"

#include "utils/log/CLog.h"
#include "utils/text/TextMetrics.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

const char *const kFamily = "Microsoft YaHei";
// %1 takes the corner radius in pixels, half the layout unit.
const char *const kFilledStyle = "QPushButton{color:white;background-color:#3A78E6;border-radius:%1px;border:none}";
const char *const kOutlinedStyle = "QPushButton{color:#3A78E6;background-color:white;border-width:1px;"
                                   "border-radius:%1px;border-color:#3A78E6;border-style:solid}";
// A short message is measured padded with CJK characters, so every box has a
// text area about thirty characters wide.
const int kMeasuredChars = 30;

} // namespace

CMessageBox::CMessageBox(QWidget *parent, const QString &title, const QString &text, const QString &firstButtonText,
                         const QString &secondButtonText, int countDownButton, int countDownSeconds)
    : QDialog(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // Must come before initView(), which reads the remaining seconds and the counting button for
    // the first caption, and starts the timer only if it exists.
    if (countDownSeconds > 0) {
        m_remainingSeconds = countDownSeconds;
        mCountDown.start(countDownSeconds);
        mCountDownButton = countDownButton;
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, &CMessageBox::timeout_slot);
    }
    // Kept without the count, because each tick builds the caption anew: "OK" goes from "OK(10)"
    // to "OK(9)", not to "OK(10)(9)".
    mFirstButtonText = firstButtonText;
    mSecondButtonText = secondButtonText;
    mText = text;
    initView(title, text, firstButtonText, secondButtonText);
}

CMessageBox::~CMessageBox()
{
    CLog::log(QStringLiteral("destructor for %1").arg(mText),
              QStringLiteral("%1 ").arg(QStringLiteral("CMessageBox::~CMessageBox")));
    // The labels, buttons and timer are children and go with the box.
}

QString CMessageBox::countText(const QString &buttonText, int seconds)
{
    return QStringLiteral("%1(%2)").arg(buttonText).arg(seconds);
}

void CMessageBox::initView(const QString &title, const QString &text, const QString &firstButtonText,
                           const QString &secondButtonText)
{
    mUnit = layoutUnit().width();
    const int u = mUnit;

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_pTitleLabel->setFont(QFont(QLatin1String(kFamily), 10));
    m_pTitleLabel->move(3 * u, u);
    m_pTitleLabel->setText(title);

    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setObjectName(QStringLiteral("textLabel"));
    m_pTextLabel->setFont(QFont(QLatin1String(kFamily), 12));
    m_pTextLabel->move(3 * u, m_pTitleLabel->y() + m_pTitleLabel->height() + 2 * u);
    m_pTextLabel->setText(text);

    QString measured = text;
    // A 5-character text grows to 32 characters and is cut to 30 below; a longer text is measured
    // by its first 30 only.
    if (measured.size() < kMeasuredChars)
        measured += QString(kMeasuredChars - 3, QChar(0x597D)); // "好"
    const int textWidth = QFontMetrics(m_pTextLabel->font()).horizontalAdvance(measured.left(kMeasuredChars));
    m_pTextLabel->setFixedWidth(textWidth);
    m_pTextLabel->setAlignment(Qt::AlignHCenter);
    m_pTextLabel->setWordWrap(true);
    // Comes after the fixed width and word wrap, so that the height covers the wrapped lines.
    m_pTextLabel->adjustSize();
    int boxWidth = textWidth + 2 * m_pTextLabel->x();

    const int minButtonHeight = getTextSize(12, QString(), QString()).height() * 3 / 2;
    const QString radius = QString::number(u / 2);

    m_pFirstButton = new QPushButton(this);
    m_pFirstButton->setObjectName(QStringLiteral("firstButton"));
    m_pFirstButton->setFont(QFont(QLatin1String(kFamily), 12));
    const bool countOnFirst = mCountDownButton == 0 && m_remainingSeconds >= 1;
    m_pFirstButton->setText(countOnFirst ? countText(firstButtonText, m_remainingSeconds) : firstButtonText);
    m_pFirstButton->setStyleSheet(QString::fromLatin1(kFilledStyle).arg(radius));
    // Connected to pressed, not clicked: the box ends as the button goes down, without waiting for
    // the release.
    connect(m_pFirstButton, &QPushButton::pressed, this, &CMessageBox::firstButtonClicked_slot);

    // Both buttons get the same width, taken from the caption with more characters.
    const QString &longer = secondButtonText.size() > firstButtonText.size() ? secondButtonText : firstButtonText;
    const int defaultHeight = m_pFirstButton->height();
    const int buttonWidth = getTextSize(m_pFirstButton->font().pointSize(), longer, QString()).width()
                            + 2 * defaultHeight;
    const int buttonHeight = qMax(defaultHeight, minButtonHeight);
    m_pFirstButton->resize(buttonWidth, buttonHeight);

    // Two buttons and their gaps need three button widths. With buttonWidth 200 and u 10, a
    // 500-wide box becomes 600 and its text 540, which keeps the 3 * u margin on both sides.
    if (boxWidth < 3 * buttonWidth) {
        boxWidth = 3 * buttonWidth;
        m_pTextLabel->setFixedWidth(boxWidth - 6 * u);
    }
    // The three button heights are a gap above the buttons, the buttons themselves and a gap
    // below; the buttons are therefore placed two heights above the bottom.
    const int boxHeight = m_pTextLabel->y() + m_pTextLabel->height() + 2 * u + 3 * buttonHeight;
    resize(boxWidth, boxHeight);

    if (!secondButtonText.isEmpty()) {
        // The first button stands on the right. In a 600-wide box with 200-wide buttons it covers
        // 350 to 550 and the second 50 to 250, leaving half a button width between them.
        m_pFirstButton->move(boxWidth / 2 + buttonWidth / 4, boxHeight - 2 * buttonHeight);
        m_pSecondButton = new QPushButton(this);
        m_pSecondButton->setObjectName(QStringLiteral("secondButton"));
        m_pSecondButton->setFont(m_pFirstButton->font());
        m_pSecondButton->resize(buttonWidth, buttonHeight);
        const bool countOnSecond = mCountDownButton == 1 && m_remainingSeconds > 0;
        m_pSecondButton->setText(countOnSecond ? countText(secondButtonText, m_remainingSeconds) : secondButtonText);
        m_pSecondButton->setStyleSheet(QString::fromLatin1(kOutlinedStyle).arg(radius));
        m_pSecondButton->move(boxWidth / 2 - (buttonWidth * 5) / 4, boxHeight - 2 * buttonHeight);
        connect(m_pSecondButton, &QPushButton::pressed, this, &CMessageBox::secondButtonClicked_slot);
    } else {
        m_pFirstButton->move((boxWidth - buttonWidth) / 2, boxHeight - 2 * buttonHeight);
    }

    if (m_pTimer && m_remainingSeconds > 0)
        m_pTimer->start(1000);
}

void CMessageBox::firstButtonClicked_slot()
{
    done(0);
}

void CMessageBox::secondButtonClicked_slot()
{
    done(1);
}

// Escape and a close request arrive here. QDialog's own reject() would end with 0, which is the
// first button's answer.
void CMessageBox::reject()
{
    done(kDismissed);
}

void CMessageBox::done(int result)
{
    // However the box ends, its count-down must not fire into a finished box.
    if (m_pTimer)
        m_pTimer->stop();
    QDialog::done(result);
}

void CMessageBox::timeout_slot()
{
    if (!m_pTimer)
        return;
    // The time left comes from the clock, so a late tick never stretches the
    // count-down; it never counts up.
    const int left = qMin(mCountDown.remaining(), m_remainingSeconds);
    // With 10 shown, a clock value of 7 is taken over at once, while 11 is held to 10 and ends
    // here without touching the caption.
    if (left == m_remainingSeconds)
        return;
    m_remainingSeconds = left;
    if (mCountDownButton == 0)
        m_pFirstButton->setText(countText(mFirstButtonText, m_remainingSeconds));
    else if (mCountDownButton == 1 && m_pSecondButton)
        m_pSecondButton->setText(countText(mSecondButtonText, m_remainingSeconds));
    // Running out answers 0 even when the count was shown on the second button.
    if (m_remainingSeconds <= 0)
        done(0);
}

void CMessageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        mDragPressPoint = event->pos();
        mDragging = true;
    }
    QDialog::mousePressEvent(event);
}

void CMessageBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mDragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    // The press point is relative to the box, so subtracting it from the global position keeps the
    // same spot under the cursor.
    if (mDragging)
        move(event->globalPos() - mDragPressPoint);
    QDialog::mouseMoveEvent(event);
}

void CMessageBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor shadow(QStringLiteral("#16000000"));
    painter.setPen(shadow);
    painter.setBrush(shadow);
    painter.drawRoundedRect(rect(), mUnit, mUnit);
    painter.setPen(QColor(QStringLiteral("#C8C8C8")));
    painter.setBrush(Qt::white);
    // The white panel is inset by a quarter unit on each side: with mUnit 20, a 5-pixel rim of the
    // shadow stays visible.
    painter.drawRoundedRect(QRect(mUnit / 4, mUnit / 4, width() - mUnit / 2, height() - mUnit / 2), mUnit, mUnit);
    painter.end();
    QDialog::paintEvent(event);
}

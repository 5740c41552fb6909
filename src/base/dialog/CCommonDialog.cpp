/*
 * Wraps one QML panel in a frameless window that takes its size from the panel, is kept on its
 * screen when shown and can be dragged. init() creates the view and settles the margin that sizing
 * and painting use. Placement shares two fields: showSelf() records the opening area, and
 * placeAt() notes where the dialog itself moves. moveEvent() compares each move with that note and
 * drops the area on a mismatch, after which content changes no longer recentre the window.
 */
#include "base/dialog/CCommonDialog.h"

#include "base/dialog/CDialogArea.h"
#include "utils/log/CLog.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/text/TextMetrics.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQuickWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

CCommonDialog::CCommonDialog(QWidget *parent)
    : QWidget(parent)
{
}

// Members are destroyed before the QWidget base deletes its children, so a view left to the base
// would outlive m_pConfig.
CCommonDialog::~CCommonDialog()
{
    // The panel's bindings may still read "config" while the view goes away.
    delete m_pView;
    m_pView = nullptr;
}

void CCommonDialog::init(const QString &contextName, const QString &qmlSource, int margin, int radius)
{
    if (m_pView) {
        CLog::error(QStringLiteral("already initialised with %1").arg(m_qmlSource),
                    QStringLiteral("%1 ").arg(QStringLiteral("CCommonDialog::init")));
        return;
    }
    setAttribute(Qt::WA_TranslucentBackground);
    applyWindowFlags();

    const int halfUnit = getTextSize(9, QString(), QString()).width() / 2;
    m_margin = margin >= 0 ? margin : halfUnit;
    // A negative radius follows the margin, so margin 12 gives radius 12; with margin 0 it takes
    // halfUnit instead.
    if (radius >= 0)
        m_radius = radius;
    else
        m_radius = m_margin != 0 ? m_margin : halfUnit;

    m_contextName = contextName;
    m_qmlSource = qmlSource;

    m_pConfig = std::make_unique<GlobalConfig>();
    m_pView = new QQuickWidget();
    // Both context properties are set before setSource(), so the panel's bindings find them while
    // it loads.
    m_pView->rootContext()->setContextProperty(m_contextName, this);
    m_pView->rootContext()->setContextProperty(QStringLiteral("config"), m_pConfig.get());
    m_pView->setSource(QUrl(m_qmlSource));

    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    layout->setSpacing(0);
    layout->addWidget(m_pView);
    setLayout(layout);
}

void CCommonDialog::contentSizeChange(int width, int height)
{
    // The margin counts on both sides: a 400 x 300 panel with margin 10 gives a 420 x 320 window.
    setFixedSize(width + 2 * m_margin, height + 2 * m_margin);
    m_contentSize = size();
    if (m_pView && width > 0 && height > 0)
        m_pView->resize(width, height);
    if (isVisible())
        centreOnOpeningArea();
}

void CCommonDialog::showSelf()
{
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("CCommonDialog::showSelf"));
    CLog::log(QStringLiteral("show for dialog"), tag);

    // Opening: over the area its window gives dialogs, not at that window's
    // corner (where a window system without a manager puts a new window).
    if (!isVisible()) {
        // The cast gives null for a missing parent as well as for one that is no CDialogArea;
        // either way the area stays empty and no centring follows.
        const auto *host = dynamic_cast<const CDialogArea *>(parentWidget());
        m_openingArea = host ? host->dialogArea() : QRect();
        if (!m_openingArea.isEmpty())
            placeAt(centredOn(size(), m_openingArea));
    }
    showNormal();
    if (m_pView)
        m_pView->resize(width() - 2 * m_margin, height() - 2 * m_margin);

    // Asked after showNormal(), because a widget has no window handle until its native window
    // exists.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QPoint target = keptOnScreen(geometry(), screen->geometry());
        if (target != pos())
            placeAt(target);
    }

    // Changes the height by a pixel on repeated calls, which forces a resize: a recorded 320
    // becomes 321, and the next call goes back to 320.
    if (m_contentSize.height() > 0)
        setFixedHeight(height() == m_contentSize.height() ? m_contentSize.height() + 1 : m_contentSize.height());

    CLog::log(QStringLiteral("show for dialog done"), tag);
}

QPoint CCommonDialog::keptOnScreen(const QRect &window, const QRect &screen)
{
    int x = window.x();
    int y = window.y();
    // On a 1920-wide screen starting at 0, a 400-wide window may stand at up to 1520; at 1600 it
    // goes to 0.
    if (x < screen.left() || x > screen.left() + screen.width() - window.width())
        x = screen.left();
    if (y < screen.top())
        y = screen.top();
    else if (y > screen.top() + screen.height() - window.height())
        y = screen.top() + (screen.height() - window.height()) / 2;
    return QPoint(x, y);
}

QPoint CCommonDialog::centredOn(const QSize &size, const QRect &area)
{
    return QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void CCommonDialog::centreOnOpeningArea()
{
    if (m_openingArea.isEmpty())
        return;
    QPoint target = centredOn(size(), m_openingArea);
    if (QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr)
        target = keptOnScreen(QRect(target, size()), screen->geometry());
    if (target != pos())
        placeAt(target);
}

void CCommonDialog::placeAt(const QPoint &target)
{
    // Noted before move(), which can deliver moveEvent() at once; in the other order that handler
    // would take this for a foreign move and drop the opening area.
    m_placedAt = target;
    move(target);
}

void CCommonDialog::setPopup(bool popup)
{
    m_bPopup = popup;
    applyWindowFlags();
}

void CCommonDialog::applyWindowFlags()
{
    // Qt hides a visible window when its flags change, so a dialog switched while open must be
    // shown again.
    setWindowFlags(Qt::FramelessWindowHint | (m_bPopup ? Qt::Popup : Qt::Tool));
}

void CCommonDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A popup also receives presses made outside it, and those close it.
    if (geometry().contains(event->globalPos())) {
        m_dragPressPoint = event->pos();
        m_bDragging = true;
    } else if (m_bPopup) {
        close();
    }
}

void CCommonDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
}

void CCommonDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Keeps the grabbed point under the cursor: pressed at (30, 20) and dragged to (530, 320), the
    // window goes to (500, 300).
    if (m_bDragging)
        move(event->globalPos() - m_dragPressPoint);
}

void CCommonDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_margin > 0) {
        const QColor shadow(QStringLiteral("#16000000"));
        painter.setPen(shadow);
        painter.setBrush(shadow);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }
    // With margin 10 the white panel starts at 5 and is 10 narrower than the window, leaving a
    // 5-pixel shadow ring.
    painter.setPen(QColor(QStringLiteral("#C8C8C8")));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(m_margin / 2, m_margin / 2, width() - m_margin, height() - m_margin), m_radius,
                            m_radius);
    painter.end();
    QWidget::paintEvent(event);
}

void CCommonDialog::closeEvent(QCloseEvent *event)
{
    m_bShowing = false;
    QWidget::closeEvent(event);
}

void CCommonDialog::showEvent(QShowEvent *event)
{
    m_bShowing = true;
    QWidget::showEvent(event);
}

void CCommonDialog::hideEvent(QHideEvent *event)
{
    m_bShowing = false;
    m_openingArea = QRect();
    QWidget::hideEvent(event);
}

void CCommonDialog::moveEvent(QMoveEvent *event)
{
    if (event->pos() != m_placedAt)
        m_openingArea = QRect();
    QWidget::moveEvent(event);
}

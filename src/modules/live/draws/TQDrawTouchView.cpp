/*
 * Turns mouse, tablet and wheel input on the board into calls to the draw manager. Mouse events
 * and rebuilt tablet events meet in onTouchEvent, where the input processor may consume them
 * before they become stroke points. For a tablet stroke the mouse press and release only set the
 * moment, while the positions come from globalTabletEvent_slot; moves that arrive before the mouse
 * press are buffered and replayed after it. init must come first, as input without a manager is
 * dropped.
 */
#include "modules/live/draws/TQDrawTouchView.h"

#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQTouchInputProcessor.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {

constexpr int kHintToastType = 301;
constexpr int kHintToastMs = 1000;
// Moves to the same place beyond the second one carry nothing new.
constexpr int kMaxRepeats = 1;

} // namespace

TQDrawTouchView::TQDrawTouchView(QQuickItem *parent)
    : TQPaintedItem(parent)
{
    // A Qt Quick item accepts no mouse buttons by default and would get no presses.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setFillColor(Qt::transparent);
    // It only takes input and paints nothing: without contents the window
    // does not blend an empty board-sized texture into every frame.
    setFlag(ItemHasContents, false);
}

TQDrawTouchView::~TQDrawTouchView()
{
    mInputProcessor.reset();
    CLog::printf("TQDrawTouchView::~TQDrawTouchView");
}

// The manager is borrowed; the input processor is owned and replaced on every call. The last
// argument is ignored.
void TQDrawTouchView::init(TQDrawManager *manager, int width, int height, bool)
{
    mDrawManager = manager;
    mViewSize = QSize(width, height);
    mInputProcessor = std::make_unique<TQTouchInputProcessor>(width, height);
}

void TQDrawTouchView::setViewSize(int width, int height)
{
    mViewSize = QSize(width, height);
    if (mInputProcessor)
        mInputProcessor->setViewSize(width, height);
}

// The hint is shown by onTouchEvent on each event while drawing is off, and only if it has at
// least two bytes.
void TQDrawTouchView::setDrawingEnabled(bool enabled, const std::string &hint)
{
    mDrawingEnabled = enabled;
    mDisabledHint = hint;
}

// The signal goes out only on a change, but the manager gets the offset on every call, even an
// equal one.
void TQDrawTouchView::setContentY(int value)
{
    if (mContentY != value) {
        mContentY = value;
        emit contentYChanged();
    }
    if (mDrawManager)
        mDrawManager->updateTopOffset(value, false);
}

void TQDrawTouchView::contentsSizeChanged()
{
    CLog::printf("TQDrawTouchView::contentsSizeChanged width=%.2f height=%.2f", width(), height());
}

void TQDrawTouchView::paint(QPainter *)
{
}

// The third argument of drawLineAddPoint tells the phase: 0 starts a stroke, 1 continues it and 2
// ends it.
void TQDrawTouchView::onTouchEvent(QMouseEvent *event)
{
    // Input before init has no board to go to.
    if (!mDrawManager || !mInputProcessor)
        return;
    if (!mDrawingEnabled) {
        TQDrawDataSourceInterface *source = mDrawManager->dataSource();
        if (mDisabledHint.size() >= 2 && source)
            source->showToast(QString::fromStdString(mDisabledHint), kHintToastType, kHintToastMs);
        return;
    }
    const qint64 now = currentTimeMillis();
    const int x = event->x();
    const int y = event->y();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Starts at 1 because the press already drew this place: a move that stays there makes it
        // 2 and is dropped. After a move elsewhere the count is 0, so one repeat still passes.
        mRepeatCount = 1;
        const bool consumed = mInputProcessor->process(*event)->consumed != 0;
        // The manager hears of every press, consumed or not, and before the first point is added.
        mDrawManager->updateStrokeMark(consumed);
        if (!consumed) {
            mDrawManager->drawLineAddPoint(float(x), float(y), 0, now);
            if (TQDrawDataSourceInterface *source = mDrawManager->dataSource())
                source->onBoardTouched();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (mInputProcessor->process(*event)->consumed == 0) {
            // The pointer stays visible for a moment after the stroke; timerEvent hides it.
            mReleaseTimer.start(kPointerHideMs, this);
            mDrawManager->drawLineAddPoint(float(x), float(y), 2, now);
        }
        // Done for consumed releases as well, so the next press starts with a fresh processor
        // state.
        mInputProcessor->reset();
        break;
    case QEvent::MouseMove: {
        const qint64 t = currentTimeMillis();
        // Buffered tablet points are replayed all at once: thinning them by
        // time would lose the start of the stroke.
        if (t - mLastMoveTime < kMoveThinningMs && !mReplayingTabletPoints)
            break;
        mLastMoveTime = t;
        if (x == mLastX && y == mLastY)
            ++mRepeatCount;
        else
            mRepeatCount = 0;
        // Repeated moves stop before the processor, so it does not see them either.
        if (mRepeatCount <= kMaxRepeats && mInputProcessor->process(*event)->consumed == 0)
            mDrawManager->drawLineAddPoint(float(x), float(y), 1, now);
        break;
    }
    default:
        CLog::log(QString::asprintf("default no handled. onTouchEvent QMouseEvent::Type=%d", int(event->type())),
                  QStringLiteral("TQDrawTouchView::onTouchEvent "));
        break;
    }
    // Also reached by moves that were thinned out: the next move is compared with the last event,
    // not with the last point drawn.
    mLastX = x;
    mLastY = y;
}

// Calls onTouchEvent directly, since mouseMoveEvent turns moves away while the tablet is active.
// On a release no button is reported as held, as in a real mouse event.
void TQDrawTouchView::deliverSynthetic(QEvent::Type type, QPoint globalPos)
{
    const QPointF local = mapFromGlobal(QPointF(globalPos));
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent synthetic(type, local, QPointF(globalPos), Qt::LeftButton, buttons, Qt::NoModifier);
    onTouchEvent(&synthetic);
}

void TQDrawTouchView::mousePressEvent(QMouseEvent *event)
{
    if (mTabletActive) {
        // Starts at the place the tablet reported, not at that of the mouse event. After a tablet
        // press at A and moves to B and C, the stroke gets A, B, C here, and later moves go
        // straight through.
        deliverSynthetic(QEvent::MouseButtonPress, mTabletPressPos);
        mTabletPressDelivered = true;
    } else {
        onTouchEvent(event);
    }
    // Accepting makes this item the mouse grabber, so the moves and the release come here too.
    event->accept();
    mReplayingTabletPoints = true;
    for (const QPoint &p : mPendingTabletPoints)
        deliverSynthetic(QEvent::MouseMove, p);
    mReplayingTabletPoints = false;
    mPendingTabletPoints.clear();
}

void TQDrawTouchView::mouseMoveEvent(QMouseEvent *event)
{
    // The tablet's own moves carry a tablet stroke.
    if (mTabletActive) {
        event->ignore();
        return;
    }
    onTouchEvent(event);
    event->accept();
}

// The tablet release has to arrive before this one, as it supplies the end position. The tablet
// session ends here and not in the slot; otherwise this release would be taken for a plain mouse
// release.
void TQDrawTouchView::mouseReleaseEvent(QMouseEvent *event)
{
    if (mTabletActive) {
        deliverSynthetic(QEvent::MouseButtonRelease, mTabletReleasePos);
        if (mTabletSessionCount < 10)
            CLog::log(QStringLiteral("tablet event done %1").arg(mTabletSessionCount),
                      QStringLiteral("TQDrawTouchView::mouseReleaseEvent "));
        ++mTabletSessionCount;
    } else {
        onTouchEvent(event);
    }
    mTabletActive = false;
    mTabletPressDelivered = false;
    event->accept();
}

void TQDrawTouchView::globalTabletEvent_slot(QPoint globalPos, int type)
{
    // Only the hard pens follow the tablet; the other brushes keep the
    // system's mouse emulation of the pen.
    if (!mDrawManager || (mDrawManager->brush().type != 0 && mDrawManager->brush().type != 1))
        return;
    switch (type) {
    case kTabletPress:
        mTabletActive = true;
        mPendingTabletPoints.clear();
        mTabletPressPos = globalPos;
        mTabletPressTime = currentTimeMillis();
        mTabletMoveCount = 0;
        break;
    case kTabletMove:
        ++mTabletMoveCount;
        // Moves without a tablet press are counted for the log but not drawn.
        if (!mTabletActive)
            break;
        if (mTabletPressDelivered)
            deliverSynthetic(QEvent::MouseMove, globalPos);
        else
            mPendingTabletPoints.push_back(globalPos);
        break;
    case kTabletRelease:
        // From here on further moves are buffered instead of drawn, so nothing is added between
        // the tablet's release and the mouse release that ends the stroke.
        mTabletPressDelivered = false;
        if (mTabletSessionCount < 20)
            CLog::log(QStringLiteral("touch event %1-%2 get point %3")
                          .arg(mTabletPressTime)
                          .arg(currentTimeMillis())
                          .arg(mTabletMoveCount),
                      QStringLiteral("TQDrawTouchView::globalTabletEvent_slot "));
        mTabletReleasePos = globalPos;
        break;
    default:
        break;
    }
}

void TQDrawTouchView::wheelEvent(QWheelEvent *event)
{
    if (!mDrawManager || !mDrawingEnabled || !mWheelScrollEnabled) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Large steps are divided by ten and small ones kept: 120 scrolls by 12, 20 by 2, but 19 by
    // 19. Negative deltas scroll down by the positive amount.
    const int step = (delta < -19 || delta >= 20) ? delta / 10 : delta;
    if (step < 0)
        mDrawManager->scrollDown(-step);
    else
        mDrawManager->scrollUp(step);
    event->accept();
}

void TQDrawTouchView::timerEvent(QTimerEvent *event)
{
    // Timers other than the pointer's belong to the base class.
    if (event->timerId() != mReleaseTimer.timerId()) {
        QQuickPaintedItem::timerEvent(event);
        return;
    }
    // The timer would go on firing until stopped; this makes it run once per release.
    mReleaseTimer.stop();
    if (mDrawManager)
        mDrawManager->showPointer(false, 0, 0, 0, 0, QPoint());
    event->accept();
}

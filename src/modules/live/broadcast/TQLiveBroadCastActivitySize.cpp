// The class window's size against the screen's work area, the sizes the
// page reports, where the board stands on screen, and the small invokables
// of the class page: icon clicks, the award, a file chooser and two
// diagnostics.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawTouchView.h"
#include "utils/log/CLog.h"
#include "utils/startup/SystemInfo.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// The window opens at this share of the work area.
constexpr double kInitialShare = 0.8;
// The content's minimum, in text heights beside the menus and lists.
constexpr int kMinimumWidthUnits = 60;
constexpr int kMinimumHeightUnits = 40;
// Between the board and what the page lays around it.
constexpr int kBoardMargin = 4;

// Page values may be anything: a sum that leaves int is held at its end.
int clampedSum(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

QRect TQLiveBroadCastActivity::workArea() const
{
    if (mWorkArea.isValid())
        return mWorkArea;
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect TQLiveBroadCastActivity::dialogArea() const
{
    const QQuickItem *board = m_pDrawLayoutItem;
    if (!m_pView || !board || !board->isVisible() || board->width() <= 0 || board->height() <= 0)
        return frameGeometry();
    const QRectF inPage = board->mapRectToScene(QRectF(0, 0, board->width(), board->height()));
    return QRect(m_pView->mapToGlobal(inPage.topLeft().toPoint()), inPage.size().toSize());
}

QRect TQLiveBroadCastActivity::notesArea() const
{
    QRect area = dialogArea();
    const QQuickItem *page = m_pView ? m_pView->rootObject() : nullptr;
    const QQuickItem *control = page ? page->findChild<QQuickItem *>(QStringLiteral("pageControl")) : nullptr;
    if (!control || !control->isVisible() || area.isEmpty())
        return area;
    const QPointF top = control->mapToScene(QPointF(0, 0));
    const int controlTop = m_pView->mapToGlobal(top.toPoint()).y() - kBoardMargin;
    if (controlTop > area.top() && controlTop <= area.bottom())
        area.setBottom(controlTop - 1);
    return area;
}

void TQLiveBroadCastActivity::contentSizeChange(int contentWidthMore, int contentHeightMore, int fontHeight)
{
    const QRect area = workArea();
    const int workW = area.width();
    const int workH = area.height();
    CLog::log(QStringLiteral("wMore %1, hMore %2, fontHeight %3, maxW %4, maxH %5")
                  .arg(contentWidthMore)
                  .arg(contentHeightMore)
                  .arg(fontHeight)
                  .arg(workW)
                  .arg(workH),
              CLog::tag("contentSizeChange", "TQLiveBroadCastActivity"));
    const int frameW = frameGeometry().width() - width();
    const int frameH = frameGeometry().height() - height();

    mMinimumWidth = clampedSum(qint64(contentWidthMore) + qint64(fontHeight) * kMinimumWidthUnits);
    mMinimumHeight = clampedSum(qint64(contentHeightMore) + qint64(fontHeight) * kMinimumHeightUnits);
    const int framedW = clampedSum(qint64(mMinimumWidth) + frameW);
    const int framedH = clampedSum(qint64(mMinimumHeight) + frameH);
    if (framedW > workW || framedH > workH)
        setMinimumSize(std::min(framedW, workW), std::min(framedH, workH));
    else
        setMinimumSize(mMinimumWidth, mMinimumHeight);

    // The page reports again whenever its top menu changes height; a window
    // on the screen keeps the size and place the teacher gave it, and only
    // its minimum follows.
    if (!isVisible()) {
        resize(std::max(minimumWidth(), int(workW * kInitialShare)),
               std::max(minimumHeight(), int(workH * kInitialShare)));
        // Centred in the work area wherever it lies: below a top panel, or
        // on a screen right of the first.
        move(area.x() + (workW - width()) / 2, area.y() + (workH - height()) / 2);
    }
    boardAreaChanged();
}

void TQLiveBroadCastActivity::boardAreaChanged()
{
    // Before the board exists its set-up and the teaching start lay it
    // out; no retry is armed for it.
    if (m_pDrawLayout)
        drawAreaSizeChanged();
}

bool TQLiveBroadCastActivity::layOutBoardForDrawArea()
{
    auto *touchView =
        m_pDrawLayoutItem ? m_pDrawLayoutItem->findChild<TQDrawTouchView *>(QStringLiteral("touchView0")) : nullptr;
    if (!m_pDrawLayout || !touchView)
        return false;
    const bool teaching = m_pContext && m_pContext->teachingStarted;
    CLog::log(QStringLiteral("check teaching started %1 %2").arg(quintptr(touchView), 0, 16).arg(teaching),
              CLog::tag("drawAreaSizeChanged", "TQLiveBroadCastActivity"));
    // Truncated like every other board size of the window (a QVariant would round).
    const int w = int(m_pDrawLayoutItem->width());
    const int h = int(m_pDrawLayoutItem->height());
    CLog::log(QStringLiteral("size %1,%2").arg(w).arg(h), CLog::tag("drawAreaSizeChanged", "TQLiveBroadCastActivity"));
    if (!teaching)
        return false;
    // A board out of sight (the window folded to the share's student list)
    // has no area of its own: it keeps its layout until it is back.
    if (!m_pDrawLayoutItem->isVisible() || w < 1 || h < 1)
        return true;
    touchView->contentsSizeChanged();
    adjustDrawLayout();
    deriveMinimumSize(w, h);
    return true;
}

void TQLiveBroadCastActivity::deriveMinimumSize(int boardWidth, int boardHeight)
{
    if (mMinimumSizeDerived || mTopMenuHeight <= 0 || mUserListWidth <= 0 || mTeachingAssistantWidth <= 0)
        return;
    CLog::log(QStringLiteral("init size topMenuHeight:%1, userListLayoutWidth:%2, teachingAssistantWidth:%3")
                  .arg(mTopMenuHeight)
                  .arg(mUserListWidth)
                  .arg(mTeachingAssistantWidth),
              CLog::tag("drawAreaSizeChanged", "TQLiveBroadCastActivity"));
    mMinimumSizeDerived = true;
    setMinimumSize(clampedSum(qint64(boardWidth) + mUserListWidth + mTeachingAssistantWidth + kBoardMargin),
                   clampedSum(qint64(boardHeight) + mTopMenuHeight + kBoardMargin));
}

void TQLiveBroadCastActivity::teacherIconClicked()
{
    const QPoint position = QCursor::pos() - pos();
    CLog::print(QStringLiteral("teachericon clicked"));
    if (m_pMethodService)
        m_pMethodService->showTeacherPopover(position.x(), position.y());
}

void TQLiveBroadCastActivity::studentIconClicked(long userID)
{
    if (m_pMethodService)
        m_pMethodService->commonStudentIconClicked(userID);
}

void TQLiveBroadCastActivity::showAward(long userID, QString userName)
{
    emit showAward_signal(userID, userName);
}

void TQLiveBroadCastActivity::getFile()
{
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择文件"), QString(), QStringLiteral("视频 (*.mp4)"));
    if (chosen.size() > 2)
        emit setFile_signal(chosen.split(QLatin1Char(';')).first());
}

void TQLiveBroadCastActivity::checkVariant(QVariant val)
{
    const QSize size = val.toSize();
    CLog::debug(QStringLiteral("check Variant qsize %1,%2").arg(size.width()).arg(size.height()),
                CLog::tag("checkVariant", "TQLiveBroadCastActivity"));
}

void TQLiveBroadCastActivity::testFromQml()
{
    emptyWorkingSet();
    if (TQDrawManager *manager = drawManager())
        manager->saveSketchPages();
}

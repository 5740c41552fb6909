/*
 * Keeps an ordered list of owned child views, paints them in list order, and deletes them on
 * removal or together with the layout.
 */
#include "modules/live/draws/TQVirtualFrameLayout.h"

#include "utils/log/CLog.h"

TQVirtualFrameLayout::TQVirtualFrameLayout(TQVirtualView *parent)
    : TQVirtualView(parent)
{
}

TQVirtualFrameLayout::~TQVirtualFrameLayout()
{
    // The list is copied and emptied first, so that code reached from a child's destructor cannot
    // find a half-deleted list.
    const QList<TQVirtualView *> children = views;
    views.clear();
    for (TQVirtualView *view : children)
        delete view;
}

void TQVirtualFrameLayout::paint(QPainter *painter, int yOffset)
{
    for (TQVirtualView *view : qAsConst(views))
        view->paint(painter, yOffset);
}

void TQVirtualFrameLayout::addView(TQVirtualView *view)
{
    if (views.contains(view)) {
        CLog::log(QStringLiteral("error repeat add view"), QStringLiteral("TQVirtualFrameLayout::addView "));
        return;
    }
    views.append(view);
}

void TQVirtualFrameLayout::removeView(TQVirtualView *view)
{
    // Counted before removeAll because the count also decides the delete: 0 only logs, while 2
    // logs, drops both entries and deletes the view once.
    const int count = views.count(view);
    if (count != 1)
        CLog::log(QStringLiteral("error repeat remove view %1").arg(count), QStringLiteral("TQVirtualFrameLayout::removeView "));
    views.removeAll(view);
    if (count > 0)
        delete view;
}

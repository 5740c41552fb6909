#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickView;

// What every part of the screens walk shares: where pictures go, the count
// of what went wrong, and the waits, clicks and pictures a step makes.
namespace ScreensWalk {

void setOutputFolder(const QString &folder);
// A step that went wrong: said on stderr and counted; the walk goes on.
void fail(const QString &what);
int failures();

// Waits for the condition, processing events; a time-out is a failure.
bool waitFor(const std::function<bool()> &done, const char *what, int timeoutMs = 15000);
// Saves "<output>/<name>.png"; a null picture is a failure.
void save(const QImage &picture, const QString &name);
// The whole virtual screen, as a person in front of it sees it.
QImage grabScreen();

// A left click in the middle of an item of a Qt Quick view, as the mouse
// does it; a missing or hidden item is a failure and gets no click.
bool clickIn(QQuickView *view, QQuickItem *target);
// The item of that object name at or below `under` (delegates included).
QQuickItem *find(QQuickItem *under, const QString &name);

} // namespace ScreensWalk

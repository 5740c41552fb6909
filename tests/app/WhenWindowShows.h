#pragma once

// What the quit plugins share: a QObject that waits for the program's window
// to show in the program's own event loop, then does its part once. A quit
// from a loop nested in the start would leave the program running.
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

class WhenWindowShows : public QObject
{
public:
    WhenWindowShows()
    {
        mPoll.setInterval(20);
        connect(&mPoll, &QTimer::timeout, this, [this] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            if (QThread::currentThread()->loopLevel() != 1
                || std::none_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }))
                return;
            mPoll.stop();
            windowShown();
        });
        mPoll.start();
    }

protected:
    virtual void windowShown() = 0;

private:
    QTimer mPoll;
};

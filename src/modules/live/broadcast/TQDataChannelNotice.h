#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TQRealTimeManager;

// Tells the teacher when the class's message channel is lost and when it is
// back. While it is down her strokes and commands reach no student: the
// message channel keeps them and sends them once it is back, so the class
// page shows a lasting notice (text) as long as channelDown is true. Her
// return is a short toast over the class window; when the channel kept
// anything, the toast waits for it to have gone out and then says how much
// was sent late, and what was dropped of it (frame data beyond the bound).
// The state comes from the real-time manager's reports. A Qt child of the
// class window; GUI thread only.
class TQDataChannelNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool channelDown READ isChannelDown NOTIFY channelDownChanged)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    static constexpr int kBackToastMs = 3000;
    // A toast that says something was lost stays longer.
    static constexpr int kLossToastMs = 6000;

    // Neither is owned; the notice goes with the class window.
    TQDataChannelNotice(TQRealTimeManager *realTimeManager, QWidget *classWindow);

    bool isChannelDown() const { return mChannelDown; }
    QString text() const;
    // The toast of the channel's return: what was sent late (messages) and
    // dropped (frame partitions) of what it kept.
    static QString backText(int messagesSent, int framesDropped);

signals:
    void channelDownChanged(bool down);

private:
    void onNetworkChange(bool isRtm, bool isOk);
    void onBacklogKept();
    void onBacklogSent(int messages, int framesDropped);
    void toastBack(int messagesSent, int framesDropped);

    QPointer<QWidget> m_pClassWindow;
    bool mChannelDown = false;
    // Kept by the channel and not yet sent.
    bool mBacklogOwed = false;
    // The channel is back, and its toast waits for the backlog to go out.
    bool mBackUntold = false;
    // A backlog that went out before the channel's return was reported:
    // told with that return.
    bool mSentEarly = false;
    int mMessagesSent = 0;
    int mFramesDropped = 0;
};

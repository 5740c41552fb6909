#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TQRealTimeManager;

// Tells the teacher when the class's message channel is lost and when it is
// back. While it is down her strokes and commands reach no student (they go
// out once it is back), so the class page shows a lasting notice as long as
// channelDown is true; its return is a short toast over the class window.
// The state comes from the real-time manager's network reports. A Qt child
// of the class window; GUI thread only.
class TQDataChannelNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool channelDown READ isChannelDown NOTIFY channelDownChanged)

public:
    static constexpr int kBackToastMs = 3000;

    // Neither is owned; the notice goes with the class window.
    TQDataChannelNotice(TQRealTimeManager *realTimeManager, QWidget *classWindow);

    bool isChannelDown() const { return mChannelDown; }

signals:
    void channelDownChanged(bool down);

private:
    void onNetworkChange(bool isRtm, bool isOk);

    QPointer<QWidget> m_pClassWindow;
    bool mChannelDown = false;
};

#pragma once

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/videocard/TQVideoCardPlayerInterface.h"

#include <QtGlobal>

// The class's answer to the video-card player: pushes a card's index file
// and clips to the students and shows a waiting shade sized to the
// transfer; shows and hides the card's area of the board. Deleted through
// its own type: the player interface has no virtual destructor.
class TQBroadCastVideoCardPlayerInterface : public TQVideoCardPlayerInterface, public TQLiveClassAccess
{
public:
    // The students' transfer rate the wait is estimated with: 200 KiB/s.
    static constexpr qint64 kBytesPerSecond = 204800;
    // The player waits at most this long.
    static constexpr int kMaxWaitSeconds = 20;

    TQBroadCastVideoCardPlayerInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    virtual ~TQBroadCastVideoCardPlayerInterface();

    // Sends the files the students do not hold yet and returns the
    // estimated wait in whole seconds, 0 to kMaxWaitSeconds.
    int onVideosInCsvFileDownloaded(TQVideoCardItem *item) override;
    void onVideoCardShow() override;
    void onVideoCardDismiss() override;

    // Whole seconds to send `bytes` at kBytesPerSecond.
    static int estimateSeconds(qint64 bytes);

private:
    void setVideoCardVisible(bool visible);
};

#pragma once

class TQVideoCardItem;

// What the video-card player reports to the class. It has no virtual
// destructor, so nobody may delete an implementation through it.
class TQVideoCardPlayerInterface
{
public:
    // The index file and the clips of `item` are local. The answer is how
    // many seconds the player waits before it plays (it pauses for a value
    // above 0).
    virtual int onVideosInCsvFileDownloaded(TQVideoCardItem *item)
    {
        (void)item;
        return 0;
    }
    // The player's area appeared on the board.
    virtual void onVideoCardShow() {}
    // The player's area went away.
    virtual void onVideoCardDismiss() {}

protected:
    ~TQVideoCardPlayerInterface() = default;
};

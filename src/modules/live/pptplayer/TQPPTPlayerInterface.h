#pragma once

// What the PPT animation player reports to the class. Every report has a
// harmless default, so an owner overrides only what it serves.
class TQPPTPlayerInterface
{
public:
    virtual ~TQPPTPlayerInterface() = default;

    // The player's area in the page, in page pixels.
    virtual void pptPlayerSizeChanged(int width, int height)
    {
        (void)width;
        (void)height;
    }
    // An animation step started at msPosition; it stops at nextStopTime.
    virtual void pptPlayerTimeChanged(int msPosition, int nextStopTime)
    {
        (void)msPosition;
        (void)nextStopTime;
    }
    virtual void pptPlayerPaused(int msPosition) { (void)msPosition; }
};

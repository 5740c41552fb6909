#pragma once

class TQInteractionEnds;
class TQLiveBroadCastActivity;

// Where the main window gets its class windows from: the one place that
// knows how a class window is made.
class LiveWindowFactory
{
public:
    // A new, unstarted class window without parent; it deletes itself when
    // it has closed. `ends`: where the class code keeps each class's last
    // interaction's end across its entries (TQLiveBroadCastActivity).
    static TQLiveBroadCastActivity *create(int courseID, int courseScheduleID, TQInteractionEnds *ends = nullptr);

private:
    LiveWindowFactory() = delete;
};

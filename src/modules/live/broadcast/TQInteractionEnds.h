#pragma once

#include <QtGlobal>

#include <map>

// When each class's last interaction that took touches (a question, a
// sign-in, a contest) ended, on the clock that never steps, kept by the
// class code across the class's entries for as long as late touches of it
// can come (TQContestPresses::kTailMs): a class entered again soon after
// holds its first start and takes those touches as late, as the entry
// before would have. One end per schedule, none kept longer than that, and
// none beyond the process (a program started again takes longer than that).
// GUI thread only.
class TQInteractionEnds
{
public:
    // The class of `scheduleId` was left with its last interaction ended at
    // `endedAt` (monotonicMillis; 0 when none ended).
    void keep(int scheduleId, qint64 endedAt);
    // When the class's last interaction ended, while its late touches may
    // still come; 0 otherwise.
    qint64 lastEndOf(int scheduleId);

private:
    void forgetPast(qint64 now);

    std::map<int, qint64> mEnds;
};

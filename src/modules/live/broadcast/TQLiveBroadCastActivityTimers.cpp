// The class timers: the status tick that paces a teaching class, student
// rotation, the statistics pushes and the session snapshot.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include <QBasicTimer>

void TQLiveBroadCastActivity::startStatusTimer()
{
    mTimeAcc = 0;
    mStatusTimerRunning = true;
    if (m_pStatusTimer)
        m_pStatusTimer->start(1000, this);
}

void TQLiveBroadCastActivity::stopStatusTimer()
{
    mStatusTimerRunning = false;
    if (m_pStatusTimer)
        m_pStatusTimer->stop();
}

void TQLiveBroadCastActivity::timedStatusCheck()
{
    ++mTimeAcc;
}

void TQLiveBroadCastActivity::rotateStudentInBigClass() {}

void TQLiveBroadCastActivity::pushLiveStatistics() {}

void TQLiveBroadCastActivity::sendStudentDurations(const std::vector<std::string> &durations)
{
    Q_UNUSED(durations)
}

void TQLiveBroadCastActivity::pushStageTimeSpans() {}

void TQLiveBroadCastActivity::composeVideoCardStatusAndSend() {}

void TQLiveBroadCastActivity::composeSessionStatusAndSend() {}

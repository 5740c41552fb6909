#pragma once

#include "StandInService.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <thread>

// A modified client that sends the class peer messages under made-up ids:
// on a thread of its own it logs in as "<first + i>_rtm" for i from 0 to
// count - 1, sends the teacher one chat record under each and logs out, then
// starts over, until it is stopped (or destroyed). None of the ids joins the
// class's channels, unless `joinChannel`: then each id joins the class's
// main channel, sends its record there and stays until the next one logs
// in (forged channel logins).
class MadeUpIdFlood
{
public:
    MadeUpIdFlood(qint64 first, int count, qint64 courseScheduleId, qint64 teacherId, bool joinChannel = false);
    ~MadeUpIdFlood();
    MadeUpIdFlood(const MadeUpIdFlood &) = delete;
    MadeUpIdFlood &operator=(const MadeUpIdFlood &) = delete;

    void start();
    void stop();
    // Whole rounds through the ids so far, and messages sent.
    int rounds() const { return m_rounds; }
    qint64 sent() const { return m_sent; }

    // The chat record a student's client writes for one message of `userId`.
    static QString chatRecord(qint64 userId, const QString &body);

    // `service` answers the participant look-up of the ids in `known` with
    // their record at once and refuses any other id as the service does,
    // after between `refuseMinMs` and `refuseMaxMs` (spread by id).
    static void answerLookups(StandInService &service, const QHash<QString, QJsonObject> &known, int refuseMinMs,
                              int refuseMaxMs);

private:
    void run();

    const qint64 m_first;
    const int m_count;
    const qint64 m_courseScheduleId;
    const qint64 m_teacherId;
    const bool m_joinChannel;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    std::atomic<qint64> m_sent{0};
};

#pragma once

#include "actions/TQAction.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/communications/TQLateRequestFetch.h"
#include "modules/live/communications/TQRTMDataHandler.h"
#include "modules/live/communications/TQRealTimeManager.h"

#include <QBasicTimer>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>

#include <vector>

// Reaches the real-time manager's timers and queues, so that tests and
// benchmarks can drive its pacing on the settable clock without waiting.
class TQRealTimeManagerProbe
{
public:
    static bool publicTimerActive(const TQRealTimeManager &m) { return m.m_publicTimer->isActive(); }
    static bool resendTimerActive(const TQRealTimeManager &m) { return m.m_resendTimer->isActive(); }
    static bool drawingTimerActive(const TQRealTimeManager &m) { return m.m_drawingTimer->isActive(); }
    static void firePublicTimer(TQRealTimeManager &m) { fire(m, m.m_publicTimer->timerId()); }
    static void fireResendTimer(TQRealTimeManager &m) { fire(m, m.m_resendTimer->timerId()); }
    // When the next media copy is due; 0 when none waits.
    static qint64 nextResendDueMs(const TQRealTimeManager &m)
    {
        return m.m_resendList.empty() ? 0 : m.m_resendList.front().dueMs;
    }
    static int resendListSize(const TQRealTimeManager &m) { return int(m.m_resendList.size()); }
    static int publicQueued(const TQRealTimeManager &m) { return int(m.m_publicQueue.size()); }
    static int privateQueued(const TQRealTimeManager &m) { return int(m.m_privateQueue.size()); }
    static int controlQueued(const TQRealTimeManager &m) { return int(m.m_controlQueue.size()); }
    // The text of every control action waiting, in sending order.
    static QStringList controlQueueTexts(const TQRealTimeManager &m)
    {
        QStringList texts;
        for (const TQAction *action : m.m_controlQueue) {
            std::string text;
            action->toString(text);
            texts << QString::fromStdString(text);
        }
        return texts;
    }
    // Students' messages received and not yet handled.
    static int studentMessagesWaiting(const TQRealTimeManager &m)
    {
        return m.m_rtmHandler ? m.m_rtmHandler->waitingMessages() : 0;
    }
    static qint64 studentBytesWaiting(const TQRealTimeManager &m)
    {
        return m.m_rtmHandler ? m.m_rtmHandler->waitingBytes() : 0;
    }
    // Students' messages handed on from the inbox so far.
    static quint64 studentMessagesTaken(const TQRealTimeManager &m)
    {
        return m.m_rtmHandler ? m.m_rtmHandler->takenMessages() : 0;
    }
    // The students' records waiting in the chat queue, in sending order: a
    // relayed message as its record text, a history answer not written yet
    // as "history for <id>".
    static QStringList studentPublicRecords(const TQRealTimeManager &m)
    {
        QStringList records;
        for (const TQRealTimeManager::PublicEntry &e : m.m_publicQueue) {
            if (e.traffic == TQRealTimeManager::PublicTraffic::Own)
                continue;
            std::string text;
            if (e.action)
                e.action->toString(text);
            records << (e.action ? QString::fromStdString(text) : QStringLiteral("history for %1").arg(e.studentId));
        }
        return records;
    }
    static int pendingDrawing(const TQRealTimeManager &m) { return int(m.m_pendingDrawing.size()); }
    static bool drawingSideIdle(const TQRealTimeManager &m) { return m.isDrawingSideIdle(); }
    // Plays the window's status tick (pending control actions out, the chat
    // queue going) and says whether everything is handed to the channel.
    static bool handedOver(TQRealTimeManager &m)
    {
        m.sendPendingControlActions();
        m.schedulePublicMessages();
        return m.isDrawingSideIdle() && m.m_controlQueue.empty() && m.m_publicQueue.empty();
    }
    // A short stroke of the teacher's, as the board stamps it, handed to the
    // manager; the record the course keeps of it.
    static const TQAction *drawTeacherStroke(TQRealTimeManager &m, const CourseDetailBean &course, int teacher,
                                             int strokeId)
    {
        auto *stroke = new TQDrawingActionLine;
        stroke->strokeId = strokeId;
        stroke->senderId = teacher;
        stroke->points.emplace_back(strokeId, 1, 0);
        stroke->points.emplace_back(strokeId + 40, 50, 0);
        m.addDrawingAction(stroke);
        return course.drawingActionAt(course.getDrawingActionCount() - 1);
    }
    static std::vector<std::vector<int>> fetchUids(const TQRealTimeManager &m, bool fast)
    {
        std::vector<std::vector<int>> uids;
        for (const TQLateRequestFetch *f : fast ? m.m_fastFetches : m.m_slowFetches)
            uids.push_back(f->uids);
        return uids;
    }

private:
    static void fire(TQRealTimeManager &m, int id)
    {
        QTimerEvent event(id);
        m.timerEvent(&event);
    }
};

// The sending half of the real-time manager: the common send step, the
// public, private and control queues, the drawing send with the late
// joiners' history fetches, and the raw partition path.

#include "modules/live/communications/TQRealTimeManager.h"

#include "actions/TQDrawingAction.h"
#include "actions/TQMessagePackagingService.h"
#include "actions/control/TQControlBulkMessage.h"
#include "actions/control/TQControlClearAll.h"
#include "actions/control/TQControlStudentPermissionInfo.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQLateRequestFetch.h"
#include "modules/live/communications/agora/TQRTCCommon.h"
#include "modules/live/communications/agora/rtm/TQRTMCommon.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

namespace {

// How long until dueMs, at least 1 ms.
int delayUntil(qint64 dueMs)
{
    return int(qBound<qint64>(1, dueMs - currentTimeMillis(), INT_MAX));
}

// A student's history request refused, once a minute per reason in full.
void refuseBulkRequest(const TQBulkSendingRequest &request, const QString &kind, const QString &why)
{
    SenderLog::write(CLog::LEVEL_ERROR, QStringLiteral("TQRealTimeManager::registerUserIDForBulkSending "),
                     request.uid, kind, 0,
                     QStringLiteral("refused uid=%1 start-end(%2, %3)%4")
                         .arg(request.uid)
                         .arg(request.start)
                         .arg(request.end)
                         .arg(why));
}

} // namespace

// Common send step -----------------------------------------------------------------

void TQRealTimeManager::sendActions(const std::vector<TQAction *> &actions, int mediaCopies)
{
    if (canSendEnvelopes())
        sendEnvelope(m_packagingService->packMessage(actions), mediaCopies);
}

bool TQRealTimeManager::canSendEnvelopes() const
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return course && course->isLiveMode() && m_packagingService;
}

void TQRealTimeManager::sendEnvelope(const std::string &message, int mediaCopies)
{
    if (message.empty())
        return;

    if (message.size() < size_t(kMediaCopyLimitBytes) && mediaCopies > 0) {
        const qint64 now = currentTimeMillis();
        if (m_rtcEngine)
            m_rtcEngine->sendRTCMessage(message);
        for (int i = 1; i < mediaCopies; ++i)
            m_resendList.push_back(TQResendEntry{now + qint64(i) * m_resendIntervalMs, message});
        std::stable_sort(m_resendList.begin(), m_resendList.end(),
                         [](const TQResendEntry &a, const TQResendEntry &b) { return a.dueMs < b.dueMs; });
    }
    if (m_rtmEngine)
        m_rtmEngine->sendDataMessage(message, nullptr, 0, true, -1);
    if (!m_resendList.empty() && !m_resendTimer->isActive())
        startResendTimer();
}

void TQRealTimeManager::startResendTimer()
{
    m_resendTimer->start(delayUntil(m_resendList.front().dueMs), Qt::PreciseTimer, this);
}

void TQRealTimeManager::sendDueCopy()
{
    m_resendTimer->stop();
    if (!m_resendList.empty()) {
        const TQResendEntry entry = std::move(m_resendList.front());
        m_resendList.erase(m_resendList.begin());
        if (m_rtcEngine)
            m_rtcEngine->sendRTCMessage(entry.message);
    }
    if (!m_resendList.empty())
        startResendTimer();
}

void TQRealTimeManager::timerEvent(QTimerEvent *event)
{
    if (m_resendTimer && event->timerId() == m_resendTimer->timerId())
        sendDueCopy();
    else if (m_publicTimer && event->timerId() == m_publicTimer->timerId())
        onPublicTimer();
    else
        QObject::timerEvent(event);
}

void TQRealTimeManager::freePublicAction(TQAction *action)
{
    // A queued chat record holds copies of its messages (adoptMessages).
    if (auto *chat = dynamic_cast<TQPublicMessageAction *>(action))
        chat->deleteMessages();
    delete action;
}

// Public queue ---------------------------------------------------------------------

void TQRealTimeManager::adoptMessages(TQAction *action) const
{
    auto *chat = dynamic_cast<TQPublicMessageAction *>(action);
    if (!chat)
        return;
    // The messages belong to the course's history, which may drop them while
    // the record waits: the record takes its own copies.
    for (TQInClassMessage *&message : chat->mMessages)
        message = new TQInClassMessage(*message);
    // A long history answer would make an envelope the students refuse: the
    // oldest messages give way until the record fits. Each message is
    // measured once; the record is written again only to confirm.
    std::string text;
    chat->toString(text);
    if (text.size() <= size_t(kPublicMessageMaxChars))
        return;
    std::vector<size_t> sizes;
    sizes.reserve(chat->mMessages.size());
    TQPublicMessageAction single;
    for (TQInClassMessage *message : chat->mMessages) {
        single.mMessages.assign(1, message);
        single.toString(text);
        sizes.push_back(text.size());
    }
    single.mMessages.clear();
    // What the separators add on top of the messages themselves.
    size_t total = 0;
    for (size_t size : sizes)
        total += size;
    chat->toString(text);
    const size_t separators = text.size() > total ? (text.size() - total) / std::max<size_t>(1, sizes.size() - 1) : 0;
    size_t kept = text.size();
    size_t dropped = 0;
    while (dropped + 1 < sizes.size() && kept > size_t(kPublicMessageMaxChars)) {
        kept -= sizes[dropped] + separators;
        ++dropped;
    }
    for (size_t i = 0; i < dropped; ++i)
        delete chat->mMessages[i];
    chat->mMessages.erase(chat->mMessages.begin(), chat->mMessages.begin() + long(dropped));
    while (chat->mMessages.size() > 1) {
        chat->toString(text);
        if (text.size() <= size_t(kPublicMessageMaxChars))
            break;
        delete chat->mMessages.front();
        chat->mMessages.erase(chat->mMessages.begin());
        ++dropped;
    }
    if (dropped > 0)
        CLog::printf("TQRealTimeManager::sendPublicMessage %d oldest messages left out to keep the record below %d "
                     "characters",
                     int(dropped), kPublicMessageMaxChars);
}

TQAction *TQRealTimeManager::historyAnswer(int studentId) const
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const QList<TQInClassMessage *> messages = course ? course->getRecentPublicMessages() : QList<TQInClassMessage *>();
    if (messages.isEmpty())
        return nullptr;
    auto *history = new TQPublicMessageAction;
    history->mMessages.assign(messages.begin(), messages.end());
    history->receiver = studentId;
    adoptMessages(history);
    return history;
}

void TQRealTimeManager::answerHistoryRequest(int studentId)
{
    // The answer is written when its turn comes, from the history as it is
    // then: a second request while one waits adds nothing.
    const bool waiting = std::any_of(m_publicQueue.begin(), m_publicQueue.end(), [studentId](const PublicEntry &e) {
        return e.traffic == PublicTraffic::HistoryAnswer && e.studentId == studentId;
    });
    if (waiting) {
        countPublicDrop(studentId);
        return;
    }
    m_publicQueue.push_back(PublicEntry{nullptr, PublicTraffic::HistoryAnswer, studentId});
    capPublicQueue();
    schedulePublicMessages();
}

void TQRealTimeManager::sendPublicMessage(TQAction *action, PublicTraffic traffic, int studentId)
{
    if (!action)
        return;
    if (traffic == PublicTraffic::HistoryAnswer) {
        // Written when its turn comes.
        delete action;
        answerHistoryRequest(studentId);
        return;
    }
    const bool own = traffic == PublicTraffic::Own;
    const auto relayedOfStudent = [studentId](const PublicEntry &e) {
        return e.traffic == PublicTraffic::RelayedChat && e.studentId == studentId;
    };
    if (!own && std::count_if(m_publicQueue.begin(), m_publicQueue.end(), relayedOfStudent) >= kPublicQueuedPerStudent)
        dropPublicEntry(std::find_if(m_publicQueue.begin(), m_publicQueue.end(), relayedOfStudent));
    adoptMessages(action);
    // The teacher's own records go before every student's waiting record.
    auto at = m_publicQueue.end();
    if (own)
        at = std::find_if(m_publicQueue.begin(), m_publicQueue.end(),
                          [](const PublicEntry &e) { return e.traffic != PublicTraffic::Own; });
    m_publicQueue.insert(at, PublicEntry{action, traffic, own ? 0 : studentId});
    capPublicQueue();
    schedulePublicMessages();
}

void TQRealTimeManager::capPublicQueue()
{
    if (m_publicQueue.size() <= size_t(kPublicQueueCap) + 1)
        return;
    // The cap drops the oldest student record; the teacher's own stay.
    const auto oldest = std::find_if(m_publicQueue.begin(), m_publicQueue.end(),
                                     [](const PublicEntry &e) { return e.traffic != PublicTraffic::Own; });
    if (oldest == m_publicQueue.end())
        return;
    dropPublicEntry(oldest);
    CLog::printf("public message count larger than 500, removing the first message without sending");
}

void TQRealTimeManager::dropPublicEntry(std::vector<PublicEntry>::iterator at)
{
    const int studentId = at->studentId;
    freePublicAction(at->action);
    m_publicQueue.erase(at);
    countPublicDrop(studentId);
}

void TQRealTimeManager::countPublicDrop(int studentId)
{
    int &dropped = m_publicDrops[studentId];
    ++dropped;
    if (dropped == 1)
        CLog::printf("public queue: student %d sends faster than the class may hear, his waiting records are dropped",
                     studentId);
    else if (dropped % 1000 == 0)
        reportPublicDrops(studentId, false);
}

void TQRealTimeManager::reportPublicDrops(int studentId, bool drained)
{
    const auto found = m_publicDrops.find(studentId);
    if (found == m_publicDrops.end())
        return;
    CLog::printf("public queue: %d records of student %d dropped unsent%s", found->second, studentId,
                 drained ? "" : " so far");
    if (drained)
        m_publicDrops.erase(found);
}

void TQRealTimeManager::schedulePublicMessages()
{
    if (m_publicQueue.empty() || !m_publicTimer)
        return;
    // Also right after a send: the timer's interval keeps the records spaced,
    // and a record left for the status tick would wait up to a second, the
    // teacher's own behind a student's history request included.
    if (!m_publicTimer->isActive())
        m_publicTimer->start(m_publicIntervalMs, Qt::PreciseTimer, this);
}

void TQRealTimeManager::onPublicTimer()
{
    m_publicTimer->stop();
    if (!m_publicQueue.empty() && !m_publicQueue.front().action
        && !(m_publicQueue.front().action = historyAnswer(m_publicQueue.front().studentId)))
        m_publicQueue.erase(m_publicQueue.begin()); // no history to answer with
    else if (!m_publicQueue.empty() && sendFirstPublicMessage(m_publicQueue.front().action)) {
        const PublicEntry sent = m_publicQueue.front();
        freePublicAction(sent.action);
        m_publicQueue.erase(m_publicQueue.begin());
        if (sent.traffic != PublicTraffic::Own
            && std::none_of(m_publicQueue.begin(), m_publicQueue.end(), [&sent](const PublicEntry &e) {
                   return e.traffic != PublicTraffic::Own && e.studentId == sent.studentId;
               }))
            reportPublicDrops(sent.studentId, true);
    }
    if (!m_publicQueue.empty())
        m_publicTimer->start(m_publicIntervalMs, Qt::PreciseTimer, this);
}

bool TQRealTimeManager::sendIfSpaced(TQAction *action, qint64 &lastSendMs, int minGapMs, int mediaCopies)
{
    const qint64 now = currentTimeMillis();
    if (now - lastSendMs < minGapMs)
        return false;
    sendActions({action}, mediaCopies);
    lastSendMs = now;
    return true;
}

bool TQRealTimeManager::sendFirstPublicMessage(TQAction *action)
{
    const int copies = m_publicQueue.size() <= size_t(kPublicMediaCopyQueue) ? 1 : 0;
    return sendIfSpaced(action, m_lastPublicSendMs, m_publicIntervalMs - 5, copies);
}

// Private queue --------------------------------------------------------------------

void TQRealTimeManager::sendPrivateMessage(TQAction *action)
{
    if (!action)
        return;
    if (m_privateQueue.size() > size_t(kPrivateQueueCap)) {
        delete m_privateQueue.front();
        m_privateQueue.erase(m_privateQueue.begin());
        CLog::printf("private message count larger than 5, removing the first message without sending");
    }
    m_privateQueue.push_back(action);
    sendPendingPrivateMessages();
}

void TQRealTimeManager::sendPendingPrivateMessages()
{
    if (!m_privateQueue.empty() && sendFirstPrivateMessage(m_privateQueue.front())) {
        delete m_privateQueue.front();
        m_privateQueue.erase(m_privateQueue.begin());
    }
}

bool TQRealTimeManager::sendFirstPrivateMessage(TQAction *action)
{
    return sendIfSpaced(action, m_lastPrivateSendMs, m_privateIntervalMs - 10, 2);
}

// Control queue --------------------------------------------------------------------

void TQRealTimeManager::sendControlAction(TQAction *action)
{
    if (!action)
        return;
    // The drawing actions queued so far go before a board change, the later
    // ones after it.
    if (changesBoard(action))
        m_drawnBeforeControl[action] = m_drawingQueued;
    // Every student who comes online is asked for his device permissions,
    // and the queue sends one action per tick: a teacher's decision (a
    // revoke, off stage, silence, a kick) goes before the requests that
    // wait, or a class joining at once would hold it back for half a minute.
    auto at = m_controlQueue.end();
    if (!isPermissionRequest(action))
        at = std::find_if(m_controlQueue.begin(), m_controlQueue.end(), isPermissionRequest);
    m_controlQueue.insert(at, action);
    sendPendingControlActions();
}

bool TQRealTimeManager::isPermissionRequest(const TQAction *action)
{
    return dynamic_cast<const TQControlStudentPermissionInfo *>(action) != nullptr;
}

void TQRealTimeManager::sendPendingControlActions()
{
    if (!m_controlQueue.empty() && sendFirstControlAction(m_controlQueue.front())) {
        if (m_controlQueue.size() > size_t(kControlQueueWarning))
            CLog::printf("control message count larger than 10, execution may be delayed");
        delete m_controlQueue.front();
        m_controlQueue.erase(m_controlQueue.begin());
    }
}

void TQRealTimeManager::flushPendingControlActions()
{
    std::vector<TQAction *> pending;
    pending.swap(m_controlQueue);
    for (TQAction *action : pending) {
        // What was drawn before a board change still goes before it.
        for (size_t owed = drawingsOwedBefore(action); owed > 0 && sendPendingDrawing(owed);)
            owed = drawingsOwedBefore(action);
        m_drawnBeforeControl.erase(action);
        sendActions({action}, 1);
        delete action;
    }
    if (!pending.empty())
        m_lastControlSendMs = currentTimeMillis();
}

bool TQRealTimeManager::sendFirstControlAction(TQAction *action)
{
    // A board change waits for what was drawn before it: at once unless the
    // drawing is paused, else once the pause has run out.
    size_t owed = drawingsOwedBefore(action);
    if (owed > 0 && m_drawingPauseSeconds <= 0) {
        while (owed > 0 && sendPendingDrawing(owed))
            owed = drawingsOwedBefore(action);
        m_lastDrawingSendMs = currentTimeMillis();
    }
    if (owed > 0)
        return false;
    if (!sendIfSpaced(action, m_lastControlSendMs, m_controlIntervalMs - 10, 3))
        return false;
    m_drawnBeforeControl.erase(action);
    return true;
}

bool TQRealTimeManager::changesBoard(const TQAction *action)
{
    return dynamic_cast<const TQControlClearAll *>(action) != nullptr;
}

size_t TQRealTimeManager::drawingsOwedBefore(const TQAction *action) const
{
    const auto it = m_drawnBeforeControl.find(action);
    if (it == m_drawnBeforeControl.end() || it->second <= m_drawingSent)
        return 0;
    return size_t(it->second - m_drawingSent);
}

size_t TQRealTimeManager::drawingsAllowedNow() const
{
    for (const TQAction *action : m_controlQueue) {
        if (changesBoard(action))
            return qMin(m_pendingDrawing.size(), drawingsOwedBefore(action));
    }
    return m_pendingDrawing.size();
}

// Immediate send -------------------------------------------------------------------

void TQRealTimeManager::sendActionImmediately(TQAction *action)
{
    if (!action)
        return;
    sendActions({action}, 1);
    delete action;
}

// Drawing send ---------------------------------------------------------------------

bool TQRealTimeManager::isDrawingSideIdle() const
{
    return m_pendingDrawing.empty() && m_fastFetches.empty() && m_slowFetches.empty();
}

void TQRealTimeManager::addDrawingAction(TQDrawingAction *action)
{
    if (!action)
        return;
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !m_initialised) {
        delete action;
        return;
    }
    const bool idle = isDrawingSideIdle();
    const quint64 generation = course->drawingHistoryGeneration();

    // The last pending action takes the new one in only when both belong to
    // the same history and no board change waits between them.
    TQDrawingAction *merged = nullptr;
    const bool afterBoardChange = std::any_of(m_drawnBeforeControl.begin(), m_drawnBeforeControl.end(),
                                              [this](const auto &entry) { return entry.second == m_drawingQueued; });
    if (!m_pendingDrawing.empty() && m_pendingDrawing.back().generation == generation && !afterBoardChange)
        merged = m_pendingDrawing.back().action->mergeWith(action);
    if (merged) {
        delete m_pendingDrawing.back().action;
        m_pendingDrawing.back().action = merged->clone();
        const int index = merged->drawingIndex;
        if (index >= 0 && index < course->getDrawingActionCount()) {
            course->addDrawingAction(merged, index);
        } else {
            // Its place is gone: it is recorded anew rather than written over
            // whatever holds that place now.
            merged->drawingIndex = course->getDrawingActionCount();
            m_pendingDrawing.back().action->drawingIndex = merged->drawingIndex;
            course->addDrawingAction(merged, -1);
        }
        // Its content lives on in the merged action.
        delete action;
    } else {
        action->drawingIndex = course->getDrawingActionCount();
        m_pendingDrawing.push_back(PendingDrawing{action->clone(), generation});
        ++m_drawingQueued;
        course->addDrawingAction(action, -1);
    }

    if (idle)
        scheduleDrawingTask(true);
}

void TQRealTimeManager::scheduleDrawingTask(bool runNow)
{
    if (runNow)
        runnableSendDrawingTask();
    else if (m_drawingTimer)
        m_drawingTimer->start();
}

void TQRealTimeManager::runnableSendDrawingTask()
{
    sendDrawingActions();
    if (!m_drawingTimer)
        return;
    m_drawingTimer->stop();
    if (!isDrawingSideIdle())
        m_drawingTimer->start();
}

void TQRealTimeManager::sendDrawingActions()
{
    if (isDrawingSideIdle())
        return;
    const qint64 now = currentTimeMillis();
    if (now - m_lastDrawingSendMs < m_drawingIntervalMs)
        return;
    if (!TQDataModelBean::m_pOngoingCourse)
        return;

    bool sent = false;
    // Drawing actions queued after a waiting board change wait for it.
    const size_t allowed = drawingsAllowedNow();
    if (m_drawingPauseSeconds <= 0 && allowed > 0) {
        m_lastDrawingSendMs = now;
        sent = sendPendingDrawing(allowed);
    }

    if (sendBulkChunks(m_fastFetches, m_fastFetchIndex, true, 2))
        sent = true;
    if (sent)
        return;
    sendBulkChunks(m_slowFetches, m_slowFetchIndex, false, 1);
}

bool TQRealTimeManager::sendPendingDrawing(size_t limit)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (m_pendingDrawing.empty() || limit == 0 || !course)
        return false;
    const quint64 generation = course->drawingHistoryGeneration();
    const bool fetching = !m_fastFetches.empty() || !m_slowFetches.empty();
    m_sendScratch.clear();
    size_t total = 0;
    std::string text;
    // The texts measured for the envelope's size are its payload: each
    // action is written once.
    std::string payload;
    // The batch leaves the front of the queue in one erase after the loop,
    // not one shift of the whole queue per action.
    while (m_sendScratch.size() < m_pendingDrawing.size() && m_sendScratch.size() < limit) {
        const PendingDrawing &next = m_pendingDrawing[m_sendScratch.size()];
        next.action->toString(text);
        if (!m_sendScratch.empty() && total + text.size() > size_t(kDrawingEnvelopeChars))
            break;
        m_sendScratch.push_back(next.action);
        TQMessagePackagingService::appendRecord(payload, text);
        total += text.size();
        // Only an index of the history as it is now names a line there.
        if (!fetching && next.generation == generation)
            course->mergeLineActions(next.action->drawingIndex);
    }
    m_pendingDrawing.erase(m_pendingDrawing.begin(), m_pendingDrawing.begin() + long(m_sendScratch.size()));
    m_drawingSent += m_sendScratch.size();
    if (canSendEnvelopes())
        sendEnvelope(m_packagingService->packPayload(m_sendScratch.front(), std::move(payload)), 3);
    for (TQAction *a : m_sendScratch)
        delete a;
    m_sendScratch.clear();
    return true;
}

bool TQRealTimeManager::sendBulkChunks(std::vector<TQLateRequestFetch *> &fetches, int &rotation, bool fast,
                                       int passes)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    bool sent = false;
    for (int pass = 0; pass < passes && !fetches.empty() && course; ++pass) {
        rotation %= int(fetches.size());
        TQLateRequestFetch *fetch = fetches[size_t(rotation)];
        TQControlBulkMessage *chunk = course->buildBulkMessage(*fetch, fast);
        if (chunk) {
            if (fast)
                CLog::printf("TQRealTimeManager::sendDrawingActions sending bulk %#llx",
                             static_cast<unsigned long long>(reinterpret_cast<quintptr>(chunk)));
            sendActions({chunk}, 0);
            sent = true;
        }
        if (!chunk || chunk->isEnd) {
            delete fetch;
            fetches.erase(fetches.begin() + rotation);
        }
        delete chunk;
        ++rotation;
    }
    return sent;
}

bool TQRealTimeManager::admitRequest(const TQBulkSendingRequest &request)
{
    const qint64 now = currentTimeMillis();
    for (auto it = m_requestTimes.begin(); it != m_requestTimes.end();) {
        std::deque<qint64> &times = it->second;
        while (!times.empty() && now - times.front() >= kRequestWindowMs)
            times.pop_front();
        it = times.empty() ? m_requestTimes.erase(it) : std::next(it);
    }
    std::deque<qint64> &times = m_requestTimes[{request.uid, request.fast}];
    if (int(times.size()) >= kMaxRequestsPerStudent) {
        refuseBulkRequest(request, QStringLiteral("history requests refused as too many"),
                          QStringLiteral(" %1: %2 requests within %3 ms")
                              .arg(request.fast ? QStringLiteral("fast") : QStringLiteral("slow"))
                              .arg(times.size())
                              .arg(kRequestWindowMs));
        return false;
    }
    times.push_back(now);
    return true;
}

void TQRealTimeManager::dropUnwantedFetches(std::vector<TQLateRequestFetch *> &fetches)
{
    for (auto it = fetches.begin(); it != fetches.end();) {
        if (!(*it)->uids.empty()) {
            ++it;
            continue;
        }
        // Its students asked again for other ranges: nobody waits for it.
        CLog::printf("registerUserIDForBulkSending LiveBroadcast:drop TQLateRequestFetch start-end(%d, %d), nobody "
                     "waits for it",
                     (*it)->start, (*it)->end);
        delete *it;
        it = fetches.erase(it);
    }
}

void TQRealTimeManager::registerUserIDForBulkSending(TQBulkSendingRequest request)
{
    if (!m_initialised || !admitRequest(request))
        return;
    const bool idle = isDrawingSideIdle();
    std::vector<TQLateRequestFetch *> &fetches = request.fast ? m_fastFetches : m_slowFetches;

    for (TQLateRequestFetch *fetch : fetches)
        fetch->uids.erase(std::remove(fetch->uids.begin(), fetch->uids.end(), request.uid), fetch->uids.end());
    dropUnwantedFetches(fetches);

    bool matched = false;
    for (TQLateRequestFetch *fetch : fetches) {
        if (fetch->start == request.start && fetch->end == request.end && fetch->properStart == request.properStart) {
            fetch->uids.push_back(request.uid);
            matched = true;
            CLog::printf("TQRealTimeManager::registerUserIDForBulkSending LiveBroadcast:merge update %d, total: %d",
                         request.uid, int(fetch->uids.size()));
        }
    }
    if (!matched && int(fetches.size()) >= kMaxFetches) {
        refuseBulkRequest(request, QStringLiteral("history requests refused for running fetches"),
                          QStringLiteral(": %1 fetches running").arg(fetches.size()));
    } else if (!matched) {
        auto *fetch = new TQLateRequestFetch;
        fetch->uids.push_back(request.uid);
        fetch->start = request.start;
        fetch->end = request.end;
        fetch->properStart = request.properStart;
        fetches.push_back(fetch);
        CLog::printf("registerUserIDForBulkSending LiveBroadcast:create TQLateRequestFetch uid=%d start-end(%d, %d)",
                     request.uid, request.start, request.end);
    }
    if (idle)
        scheduleDrawingTask(true);
}

void TQRealTimeManager::pauseDrawingSending(int seconds)
{
    if (seconds < 0 || seconds < m_drawingPauseSeconds)
        return;
    m_drawingPauseSeconds = qMin(seconds, kMaxDrawingPauseSeconds);
}

void TQRealTimeManager::countDownDrawingPause()
{
    if (m_drawingPauseSeconds > 0)
        --m_drawingPauseSeconds;
}

// Raw partitions -------------------------------------------------------------------

bool TQRealTimeManager::sendBinaryPartition(const std::string &partitionJson, const QByteArray *raw,
                                            long targetUserID)
{
    return sendPartition(partitionJson, raw, targetUserID, false);
}

bool TQRealTimeManager::sendFramePartition(const std::string &partitionJson, const QByteArray *raw,
                                           long targetUserID)
{
    return sendPartition(partitionJson, raw, targetUserID, true);
}

bool TQRealTimeManager::canCarryPartition(long targetUserID) const
{
    // Partitions for the class travel on the alternate channel; one for a
    // student needs the session, which the main channel's join proves.
    return m_rtmLoggedIn && m_rtmState == 3 && (targetUserID == -1 ? m_altJoined : m_mainJoined);
}

bool TQRealTimeManager::sendPartition(const std::string &partitionJson, const QByteArray *raw, long targetUserID,
                                      bool frame)
{
    // A partition handed to a channel that has not joined would be lost for
    // good while the transporter counts it as sent: refused, it is sent
    // again once the channel is there.
    if (!m_rtmEngine || !m_packagingService || !canCarryPartition(targetUserID))
        return false;
    const int length = raw ? raw->size() : 0;
    char *buffer = nullptr;
    if (length > 0) {
        // The channel owns the copy and frees it once it was sent.
        buffer = new char[size_t(length)];
        std::memcpy(buffer, raw->constData(), size_t(length));
    }
    const std::string envelope = m_packagingService->packPartitionMessage(partitionJson, int(targetUserID));
    if (frame)
        m_rtmEngine->sendFrameMessage(envelope, buffer, length, false, targetUserID);
    else
        m_rtmEngine->sendDataMessage(envelope, buffer, length, false, targetUserID);
    return true;
}

// Teardown -------------------------------------------------------------------------

void TQRealTimeManager::releaseQueues()
{
    for (const PublicEntry &entry : m_publicQueue)
        freePublicAction(entry.action);
    m_publicQueue.clear();
    for (const auto &drops : m_publicDrops)
        CLog::printf("public queue: %d records of student %d dropped unsent", drops.second, drops.first);
    m_publicDrops.clear();
    for (auto *queue : {&m_privateQueue, &m_controlQueue, &m_sendScratch}) {
        for (TQAction *action : *queue)
            delete action;
        queue->clear();
    }
    for (const PendingDrawing &pending : m_pendingDrawing)
        delete pending.action;
    m_pendingDrawing.clear();
    m_drawnBeforeControl.clear();
    for (auto *fetches : {&m_fastFetches, &m_slowFetches}) {
        for (TQLateRequestFetch *fetch : *fetches)
            delete fetch;
        fetches->clear();
    }
    m_resendList.clear();
}

/*
 * Brings each student's drawing actions into index order and passes them to the draw manager's
 * queue. addStudentWriting checks, marks and sorts an arriving action into that student's buffer,
 * then tries to release what is due. An action leaves when its index directly follows the last
 * released one; one that has waited too long is dropped, and the numbering moves on past it. The
 * page and stroke check comes only at release, against what the board shows then.
 */
#include "modules/live/draws/TQStudentWritingManager.h"

#include "actions/TQDrawingAction.h"
#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The action types a student may write. The casts in markReceived and apply depend on these codes,
// so each code must belong to the class its case casts to.
constexpr int kLineCode = 0;
constexpr int kCircleCode = 1;
constexpr int kSaveCode = 2;
constexpr int kWritingToastType = 301;
constexpr int kWritingToastMs = 3000;
const char *const kWritingTag = "TQStudentWritingManager";

// Null without an ongoing course, so callers must check the result.
CParticipantBean *participantOf(int userId)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return course ? course->getParticipant(userId) : nullptr;
}

bool byDrawingIndex(const TQDrawingAction *a, const TQDrawingAction *b)
{
    return a->drawingIndex < b->drawingIndex;
}

} // namespace

TQStudentWritingManager::TQStudentWritingManager(QObject *parent)
    : QObject(parent)
    , pointerTimer(std::make_unique<QBasicTimer>())
{
}

TQStudentWritingManager::~TQStudentWritingManager() = default;

void TQStudentWritingManager::setDrawManager(TQDrawManager *manager)
{
    // Not owned here. It may be null: the methods that use it check first, and apply then deletes
    // the action.
    drawManager = manager;
}

void TQStudentWritingManager::setStudentWritingEnabled(bool enable, int userId)
{
    if (enable) {
        // Enabling twice keeps the existing buffer with its numbering and its waiting actions.
        if (!findBuffer(userId))
            buffers.emplace_back(userId);
        return;
    }
    // Dropping the buffer deletes the actions still waiting in it. A later enable starts again at
    // index 0.
    buffers.erase(std::remove_if(buffers.begin(), buffers.end(),
                                 [userId](const TQStudentWritingBuffer &b) { return b.userId == userId; }),
                  buffers.end());
}

void TQStudentWritingManager::resetStudentWritingBuffer(int userId)
{
    // Zero or a negative id stands for all students.
    if (userId <= 0) {
        for (TQStudentWritingBuffer &b : buffers)
            b.reset();
        return;
    }
    if (TQStudentWritingBuffer *b = findBuffer(userId))
        b->reset();
}

bool TQStudentWritingManager::isWritingBufferNeedReset(const TQAction *, int) const
{
    return false;
}

const TQStudentWritingBuffer *TQStudentWritingManager::buffer(int userId) const
{
    for (const TQStudentWritingBuffer &b : buffers) {
        if (b.userId == userId)
            return &b;
    }
    return nullptr;
}

TQStudentWritingBuffer *TQStudentWritingManager::findBuffer(int userId)
{
    // The cast only takes off the const that buffer() adds; the manager itself is not const here.
    // Do not keep the pointer across a change of buffers.
    return const_cast<TQStudentWritingBuffer *>(buffer(userId));
}

void TQStudentWritingManager::addStudentWriting(TQAction *received, int userId)
{
    // Takes ownership of received: on every path it is deleted or stored in pending. Anything that
    // is no drawing action, or comes from a student without a buffer, ends here.
    auto *action = dynamic_cast<TQDrawingAction *>(received);
    TQStudentWritingBuffer *b = action ? findBuffer(userId) : nullptr;
    if (!b || !admits(*action, *b)) {
        delete received;
        return;
    }
    // Copied now, because the log line below is also reached when the action has been deleted.
    const int index = action->drawingIndex;
    const int last = b->lastWritingIndex;
    if (index <= last) {
        // Released or given up already.
        delete action;
    } else {
        // A second action with a waiting index is dropped. Since older indexes are dropped above
        // too, each waiting index is unique and larger than lastWritingIndex.
        const bool duplicate = std::any_of(b->pending.begin(), b->pending.end(),
                                           [index](const TQDrawingAction *p) { return p->drawingIndex == index; });
        if (duplicate) {
            delete action;
            return;
        }
        // Must come before storing: it sets the arrival time from which the wait for a gap is
        // measured.
        markReceived(action, userId);
        b->pending.push_back(action);
        const size_t n = b->pending.size();
        // The list was sorted before, so comparing the last two is enough: 5, 7 and then 6
        // triggers a sort, 5, 6 and then 7 does not.
        if (n > 1 && b->pending[n - 1]->drawingIndex < b->pending[n - 2]->drawingIndex)
            std::stable_sort(b->pending.begin(), b->pending.end(), byDrawingIndex);
    }
    SenderLog::write(CLog::LEVEL_LOG, QLatin1String(kWritingTag), userId, QStringLiteral("writing actions added"), 0,
                     QStringLiteral("user %1, add writing %2,%3").arg(userId).arg(index).arg(last),
                     SenderLog::kTracedPerMinute);
    // Runs after a late repeat too, so every admitted arrival other than a waiting duplicate gives
    // the buffer a chance to move on.
    sendStudentDrawingActions(userId);
}

namespace {

// A refused writing action is logged once a minute per student and reason;
// the others are counted.
bool refuseWriting(int userId, const TQDrawingAction &action, const char *reason, const QString &why)
{
    SenderLog::write(CLog::LEVEL_ERROR, QLatin1String(kWritingTag), userId,
                     QStringLiteral("writing actions refused: %1").arg(QLatin1String(reason)), 0,
                     QStringLiteral("student %1: action %2 (index %3) refused, %4")
                         .arg(userId)
                         .arg(action.type)
                         .arg(action.drawingIndex)
                         .arg(why));
    return false;
}

} // namespace

bool TQStudentWritingManager::admits(const TQDrawingAction &action, const TQStudentWritingBuffer &b) const
{
    // Computed in 64 bits, since a large index minus -1 would overflow an int. After index 10,
    // index 12 is 2 ahead and index 8 is -2.
    const qint64 ahead = qint64(action.drawingIndex) - b.lastWritingIndex;
    if (action.drawingIndex < 0 || ahead > kMaxIndexAhead)
        return refuseWriting(b.userId, action, "out of his numbering",
                             QStringLiteral("the index is no step of his numbering after %1").arg(b.lastWritingIndex));
    // An index already passed is let through even when the list is full, because addStudentWriting
    // drops it without storing it.
    if (ahead > 0 && b.pending.size() >= size_t(kMaxPending))
        return refuseWriting(b.userId, action, "too many waiting",
                             QStringLiteral("%1 of his actions wait already").arg(b.pending.size()));
    return true;
}

bool TQStudentWritingManager::changesOnlyStrokes(const TQDrawingAction &action) const
{
    // Page turns, scrolls and material choices steer the class: they are the
    // teacher's alone, whoever holds the pen.
    if (action.type != kLineCode && action.type != kCircleCode && action.type != kSaveCode)
        return refuseWriting(action.senderId, action, "no stroke",
                             QStringLiteral("a student's writing changes his strokes only"));
    // The page is compared with what the board shows at release, so an action that waited across a
    // page turn is refused.
    if (drawManager && (action.materialId != drawManager->materialId() || action.pageIndex != drawManager->pageIndex()))
        return refuseWriting(action.senderId, action, "another page",
                             QStringLiteral("written on material %1 page %2, the board shows material %3 page %4")
                                 .arg(action.materialId)
                                 .arg(action.pageIndex)
                                 .arg(drawManager->materialId())
                                 .arg(drawManager->pageIndex()));
    return true;
}

void TQStudentWritingManager::markReceived(TQDrawingAction *action, int userId) const
{
    action->publish = true;
    action->senderId = userId;
    // Local time of arrival, not the student's clock, so differing clocks cannot make an action
    // look late.
    action->receivedAt = currentTimeMillis();
    CParticipantBean *participant = participantOf(userId);
    if (!participant)
        return;
    // The student's element ids name the student's own elements; on the
    // teacher's board they must not meet the teacher's.
    switch (action->type) {
    case kLineCode: {
        auto *line = static_cast<TQDrawingActionLine *>(action);
        line->strokeId = participant->mapStudentElementId(line->strokeId);
        break;
    }
    case kCircleCode: {
        auto *circle = static_cast<TQDrawActionDrawCircle *>(action);
        circle->elementId = participant->mapStudentElementId(circle->elementId);
        break;
    }
    case kSaveCode: {
        auto *save = static_cast<TQDrawingActionSave *>(action);
        save->strokeId = participant->mapStudentElementId(save->strokeId);
        // Replaces the student's id set above: the save runs under the logged-in user, the same id
        // the pen gives its own saves.
        save->senderId = LoginManager::getUserID().toInt();
        break;
    }
    default:
        break;
    }
}

// Releases what is due in one pass over the sorted list. After index 4, with 5, 7 and 8 waiting, 5
// is applied while 7 and 8 stay because 6 is missing. Once 7 is late, it is dropped, index 6
// counts as lost, and 8 follows without a gap and is applied unless it is late itself.
void TQStudentWritingManager::sendStudentDrawingActions(int userId)
{
    TQStudentWritingBuffer *b = findBuffer(userId);
    if (!b || b->pending.empty())
        return;
    // Read once, so that every entry of this pass is judged by the same time.
    const qint64 now = currentTimeMillis();
    std::vector<TQDrawingAction *> waiting;
    for (TQDrawingAction *entry : b->pending) {
        const int index = entry->drawingIndex;
        const bool late = now - entry->receivedAt >= kGapWaitMs;
        // In 64 bits: the student's numbers are his, whatever they are.
        const qint64 gap = qint64(index) - b->lastWritingIndex - 1;
        // Waits only while there is a gap and time left. A late entry goes on below even without a
        // gap, to be dropped there.
        if (!late && gap != 0) {
            waiting.push_back(entry);
            continue;
        }
        // Whatever still waits below a released index can never come in
        // order any more: it is given up with the gap, so the released index
        // only ever grows.
        for (TQDrawingAction *skipped : waiting)
            delete skipped;
        // The pointers are deleted, so they must leave the list before it becomes pending again.
        waiting.clear();
        // The log names the neighbours of the gap: 5-8 means that 6 and 7 were skipped.
        if (gap != 0)
            CLog::error(QStringLiteral("writing lost %1-%2").arg(b->lastWritingIndex).arg(index), kWritingTag);
        // Clamped to the int range, because one jump in the index can add a very large gap to the
        // count.
        b->lostCount = int(qBound<qint64>(0, b->lostCount + gap, INT_MAX));
        // Set for dropped entries too; otherwise the next index would see the same gap again.
        b->lastWritingIndex = index;
        if (late)
            delete entry; // drawn this late it would only confuse
        else
            apply(entry);
    }
    // The old pointers are only overwritten, not freed: by now each one was deleted, handed to
    // apply or kept in waiting.
    b->pending = std::move(waiting);

    if (b->lostCount > kLossesForToast) {
        toastLosses(*b, now);
        // Cleared even when toastLosses stayed silent because of its interval, so those losses do
        // not add to the next toast.
        b->lostCount = 0;
    }
    // Losses are counted afresh when a pass ends on a multiple of 100: ending on 200 clears the
    // count, ending on 201 keeps it.
    if (b->lastWritingIndex > 0 && b->lastWritingIndex % 100 == 0)
        b->lostCount = 0;
}

void TQStudentWritingManager::sendAllStudentDrawingActions()
{
    // The ids are copied first, so no reference into buffers is held while actions go to the draw
    // manager. A student whose buffer is gone by then is skipped.
    std::vector<int> ids;
    for (const TQStudentWritingBuffer &b : buffers)
        ids.push_back(b.userId);
    for (int id : ids)
        sendStudentDrawingActions(id);
}

void TQStudentWritingManager::toastLosses(TQStudentWritingBuffer &b, qint64 now) const
{
    // Limits the toasts per student. After a reset lastToastTime is 0, which lets the next one
    // through at once.
    if (now - b.lastToastTime <= kToastIntervalMs)
        return;
    QString name = QStringLiteral("学生");
    // His number too where his name looks like another's or draws nothing.
    if (CParticipantBean *participant = participantOf(b.userId))
        name = QString::fromStdString(participant->getDisplayName());
    if (drawManager && drawManager->dataSource())
        drawManager->dataSource()->showToast(QStringLiteral("网络问题，%1 的部分书写没有传过来").arg(name), kWritingToastType,
                                             kWritingToastMs);
    b.lastToastTime = now;
}

// Takes ownership of the action, which is either deleted here or handed to the draw manager's
// queue.
void TQStudentWritingManager::apply(TQDrawingAction *action)
{
    // Refused in its turn, so that his numbering goes on without a gap.
    if (!drawManager || !changesOnlyStrokes(*action)) {
        delete action;
        return;
    }
    if (action->type == kLineCode) {
        auto *line = static_cast<TQDrawingActionLine *>(action);
        const QSize canvas = drawManager->canvasSize();
        const int top = drawManager->topOffset();
        // At least 1, because the width is a divisor in the next line.
        const int width = std::max(1, line->canvasWidth);
        // The line's scroll offset in board units. On a board 820 x 520 scrolled to 100, a line
        // with canvas width 3280 and offset 401 converts to 100.25. That is within the tolerance
        // of 0.62, so the offset becomes exactly 400; an offset of 403 gives 100.75 and stays.
        const double converted = double(line->topOffset) * canvas.width() / width;
        // Written where the teacher looks already: no scroll for a rounding.
        if (std::fabs(converted - top) < 0.001 * (canvas.height() + top) && canvas.width() > 0)
            line->topOffset = int(std::lround(double(top) * width / canvas.width()));
        line->noAdjust = 1;
    } else if (action->type == kSaveCode && !pointerTimer->isActive()) {
        // Started only when idle, so further saves do not postpone the hiding of the pointer.
        pointerTimer->start(kPointerHideMs, this);
    }
    drawManager->queueAction(action);
}

void TQStudentWritingManager::timerEvent(QTimerEvent *event)
{
    // Other timers of this object go on to the base class.
    if (event->timerId() != pointerTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The timer would repeat; stopping it makes it fire once and lets the next save start it
    // again.
    pointerTimer->stop();
    if (drawManager)
        drawManager->showPointer(false, 0, 0, 0, 0, QPoint());
}

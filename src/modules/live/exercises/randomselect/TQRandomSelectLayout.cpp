/*
 * Rolls a name through the candidates by the clock and reports the teacher's clicks to the
 * callback interface. showRandomSelect() loads the candidates and resets the roll,
 * startRandomSelectClicked() sets the timer going, and its timer events call advanceRoll(), which
 * picks the candidate from mCounter. mRollState gates both stepping and stopping, and rollChanged
 * tells the panel to read the properties again.
 */
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/exercises/randomselect/TQRandomSelectInterface.h"
#include "utils/TimeUtils.h"

#include <QJsonObject>
#include <QTimerEvent>

#include <string>

TQRandomSelectLayout::TQRandomSelectLayout(QWidget *parent, TQRandomSelectInterface *callbacks)
    : CCommonDialog(parent)
    , mCallbacks(callbacks)
{
    setAttribute(Qt::WA_DeleteOnClose);
    init(QStringLiteral("randomSelectLayout"), QStringLiteral("qrc:///Qml/Panel/RandomSelectLayout.qml"));
}

TQRandomSelectLayout::~TQRandomSelectLayout()
{
    mRollTimer.stop();
}

void TQRandomSelectLayout::showRandomSelect(const QList<CParticipantBean *> &students)
{
    mCandidates.clear();
    QJsonArray array;
    for (const CParticipantBean *student : students) {
        if (!student)
            continue;
        const QJsonObject json = student->toJson();
        mCandidates.push_back({json.value(QStringLiteral("userID")).toString().toInt(),
                               json.value(QStringLiteral("userName")).toString()});
        array.append(json);
    }
    mRollTimer.stop();
    mRollState = kNotStarted;
    mCurrentId = 0;
    mCurrentName.clear();
    emit rollChanged();
    emit showRandomSelect_signal(array);
}

void TQRandomSelectLayout::startRandomSelectClicked()
{
    mRollState = kRolling;
    // With the id back at 0, a stop click is ignored until the first step has shown a student.
    mCurrentId = 0;
    mLastStepAt = currentTimeMillis();
    mRollTimer.start(kRollStepMs, Qt::PreciseTimer, this);
    emit rollChanged();
    std::vector<std::string> ids;
    for (const Candidate &c : mCandidates)
        ids.push_back(std::to_string(c.userId));
    if (mCallbacks)
        mCallbacks->startRandomSelect(ids);
}

void TQRandomSelectLayout::stopRandomSelectClicked(long userID)
{
    if (mRollState != kRolling || mCurrentId == 0)
        return;
    mRollTimer.stop();
    mRollState = kStopped;
    emit rollChanged();
    if (mCallbacks)
        mCallbacks->stopRandomSelect(int(userID));
}

void TQRandomSelectLayout::closeRandomSelectClicked()
{
    mRollTimer.stop();
    // The interface is called before close(), which sets off the deletion of this dialog through
    // WA_DeleteOnClose.
    if (mCallbacks)
        mCallbacks->closeRandomSelect();
    close();
}

void TQRandomSelectLayout::upstageClicked(long userID)
{
    if (mCallbacks)
        mCallbacks->upstage(int(userID));
}

void TQRandomSelectLayout::advanceRoll()
{
    if (mRollState != kRolling)
        return;
    const qint64 now = currentTimeMillis();
    if (now < mLastStepAt) {
        // The clock went back: the roll goes on from here.
        mLastStepAt = now;
        return;
    }
    const qint64 steps = (now - mLastStepAt) / kRollStepMs;
    if (steps <= 0)
        return;
    // Moves on by whole steps only, so the remainder counts toward the next one: after 450 ms two
    // steps are taken and the time advances by 400, leaving 50.
    mLastStepAt += steps * kRollStepMs;
    // Wraps below 2 to the power 30, so the counter stays a non-negative int; the sum is made in
    // 64 bits so that a long gap does not overflow it.
    mCounter = int((qint64(mCounter) + steps) % (qint64(1) << 30));
    if (mCandidates.empty())
        return;
    const Candidate &shown = mCandidates[size_t(mCounter) % mCandidates.size()];
    mCurrentId = shown.userId;
    mCurrentName = shown.name;
    emit rollChanged();
}

void TQRandomSelectLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mRollTimer.timerId())
        advanceRoll();
    else
        CCommonDialog::timerEvent(event);
}

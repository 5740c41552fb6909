#pragma once

#include "base/dialog/CCommonDialog.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <vector>

class CParticipantBean;
class TQRandomSelectInterface;

// The random pick ("Panel/RandomSelectLayout.qml" under
// "randomSelectLayout"): a name runs through the candidates, one every
// 200 ms, and stops on the one shown when the teacher clicks stop; that
// student may then go on stage. The roll is this object's; the panel shows
// it and forwards the teacher's clicks. What reaches the students goes
// through the interface. Deleted on close. GUI thread only.
class TQRandomSelectLayout : public CCommonDialog
{
    Q_OBJECT
    Q_PROPERTY(int rollState READ rollState NOTIFY rollChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY rollChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY rollChanged)

public:
    enum RollState { kNotStarted = 0, kRolling = 1, kStopped = 2 };
    static constexpr int kRollStepMs = 200;

    // The parent is the class window; the interface is not owned.
    TQRandomSelectLayout(QWidget *parent, TQRandomSelectInterface *callbacks);
    ~TQRandomSelectLayout() override;

    // The candidates, in order: their ids and names are copied (the course
    // may replace its records while the pick is open) and handed to the panel.
    void showRandomSelect(const QList<CParticipantBean *> &students);

    // The teacher's clicks, as the panel forwards them.
    // Starts (or restarts) the roll; every roll sends the whole list.
    Q_INVOKABLE void startRandomSelectClicked();
    // Stops the roll on that student. Held back until the roll has shown a
    // student: a stop before that would pick nobody.
    Q_INVOKABLE void stopRandomSelectClicked(long userID);
    // Ends the pick for the students and closes the window.
    Q_INVOKABLE void closeRandomSelectClicked();
    Q_INVOKABLE void upstageClicked(long userID);

    int rollState() const { return mRollState; }
    // 0 until the roll has shown a student in this roll.
    int currentId() const { return mCurrentId; }
    QString currentName() const { return mCurrentName; }
    // The roll's position, kept across rolls.
    int rollCounter() const { return mCounter; }
    // The roll catches up with the product's clock: one step per 200 ms
    // that passed since the last step (the timer's, and a test's).
    void advanceRoll();

signals:
    void showRandomSelect_signal(QJsonArray jaStudents);
    void rollChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Candidate
    {
        int userId = 0;
        QString name;
    };

    TQRandomSelectInterface *mCallbacks = nullptr;
    std::vector<Candidate> mCandidates;
    int mRollState = kNotStarted;
    int mCounter = 0;
    int mCurrentId = 0;
    QString mCurrentName;
    qint64 mLastStepAt = 0;
    QBasicTimer mRollTimer;
};

#pragma once

#include "utils/pictures/CPictureLoader.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>

// The wait of a view whose pictures the loader put off, and when it gives
// them up. A picture refused for want of room is tried again, through
// `retry`, once the loader has room for what decoding it takes, whenever
// that room was freed (a look every kCheckMs). A picture whose decode ran
// out of time at a busy moment is decoded again at once by its view (the
// decode waits until a thread of its lane is free, and its time counts from
// there), until it has run out of time kMostTimeOuts times in a row: then
// it is given up and the teacher told (notice). Lives on the thread of the
// view that owns it.
class CPictureRoomWait
{
public:
    static constexpr int kCheckMs = 250;
    // A picture that runs out of time this often in a row is given up: it
    // is the picture, not a busy moment.
    static constexpr int kMostTimeOuts = 3;

    explicit CPictureRoomWait(std::function<void()> retry);

    // Calls back once the loader has room for a decode of `neededBytes` (at
    // the next look when it has now). While it waits already, the least of
    // the needs counts: the view tries again those that fit (hasRoomFor).
    void untilRoomFor(qint64 neededBytes);
    // Whether the loader has room now for a decode of `neededBytes`.
    static bool hasRoomFor(qint64 neededBytes);
    void stop() { m_check.stop(); }
    bool isWaiting() const { return m_check.isActive(); }

    // Counts a time-out of the picture `key`: true while it is to be decoded
    // again, false at the kMostTimeOuts-th in a row (counted anew from there).
    bool retryAfterTimeOut(const QString &key);
    // The picture `key` is shown or refused: its time-outs are counted anew.
    void forgetTimeOuts(const QString &key) { m_timeOuts.remove(key); }
    // What the teacher is told when the loader gives up `picture` ("图片",
    // "备注图片", ...) for `outcome` (its size, its format, its time, or a
    // file its reader cannot read); empty for the other outcomes.
    static QString notice(const QString &picture, CPictureLoader::Outcome outcome);

private:
    void look();

    std::function<void()> m_retry;
    qint64 m_needed = 0;
    QTimer m_check;
    QHash<QString, int> m_timeOuts;
};

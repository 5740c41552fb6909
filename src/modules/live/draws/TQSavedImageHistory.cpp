/*
 * Keeps a linear undo history as a list of owned snapshots plus the id of the current one. Pushing
 * cuts off what was undone, then appends; stepping only moves the current id. Returned pointers
 * stay the history's and die when their snapshot is dropped.
 */
#include "modules/live/draws/TQSavedImageHistory.h"

#include "modules/live/draws/TQSavedImage.h"

#include <cstddef>
#include <utility>

TQSavedImageHistory::~TQSavedImageHistory()
{
    clear();
}

TQSavedImage *TQSavedImageHistory::push(std::vector<TQPath *> paths, std::vector<TQDrawingElement *> elements,
                                        int id, int materialId, int pageIndex, int topOffset)
{
    // A new change after an undo: what was undone cannot come back.
    const int at = indexOf(mCurrentId);
    while (at >= 0 && size() - 1 > at)
        removeAt(size() - 1);

    // After the cut above, a found current snapshot is the newest one, so returning it for a
    // repeated id leaves it current.
    if (!mEntries.empty()) {
        TQSavedImage *newest = mEntries.back();
        if (newest->pageIndex != pageIndex || newest->materialId != materialId)
            clear();
        else if (newest->id == id)
            return newest;
    }
    if (size() >= kCapacity)
        removeAt(0);

    auto *entry = new TQSavedImage;
    entry->paths = std::move(paths);
    entry->backgroundElements = std::move(elements);
    entry->id = id;
    entry->materialId = materialId;
    entry->pageIndex = pageIndex;
    entry->topOffset = topOffset;
    // Must be read before mCurrentId changes below; after a clear it is -1, which marks a snapshot
    // without a predecessor.
    entry->previousId = mCurrentId;
    mEntries.push_back(entry);
    mCurrentId = id;
    markEnds();
    return entry;
}

TQSavedImage *TQSavedImageHistory::stepBack()
{
    const int at = indexOf(mCurrentId);
    // Covers both the oldest snapshot (0) and no current one (-1).
    if (at <= 0)
        return nullptr;
    TQSavedImage *entry = mEntries[std::size_t(at - 1)];
    mCurrentId = entry->id;
    return entry;
}

TQSavedImage *TQSavedImageHistory::stepForward()
{
    const int at = indexOf(mCurrentId);
    if (at < 0 || at == size() - 1)
        return nullptr;
    TQSavedImage *entry = mEntries[std::size_t(at + 1)];
    mCurrentId = entry->id;
    return entry;
}

TQSavedImage *TQSavedImageHistory::current() const
{
    return mCurrentId == -1 ? nullptr : find(mCurrentId);
}

TQSavedImage *TQSavedImageHistory::find(int id) const
{
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
        if ((*it)->id == id)
            return *it;
    }
    // Runs only when no id matches: with ids 3, 7 and 9, find(8) gives 7, and find(2) ends with
    // null.
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
        if ((*it)->id < id)
            return *it;
    }
    return nullptr;
}

int TQSavedImageHistory::indexOf(int id) const
{
    if (id == -1)
        return -1;
    for (int i = size() - 1; i >= 0; --i) {
        if (mEntries[std::size_t(i)]->id == id)
            return i;
    }
    return -1;
}

void TQSavedImageHistory::clear()
{
    // Forgotten together with the entries, so that push takes no dropped id as the predecessor.
    mCurrentId = -1;
    for (TQSavedImage *entry : mEntries)
        delete entry;
    mEntries.clear();
}

void TQSavedImageHistory::removeAt(int index)
{
    delete mEntries[std::size_t(index)];
    mEntries.erase(mEntries.begin() + index);
}

void TQSavedImageHistory::markEnds()
{
    for (TQSavedImage *entry : mEntries)
        entry->first = entry->last = false;
    if (mEntries.empty())
        return;
    mEntries.front()->first = true;
    mEntries.back()->last = true;
}

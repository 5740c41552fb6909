#include "utils/network/CDownloadQueue.h"

#include "utils/network/CFileDownloader.h"
#include "utils/network/CNetworkThread.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

QList<CFileDownloader *> CDownloadQueue::s_queue;
QList<CFileDownloader *> CDownloadQueue::s_running;
std::uint64_t CDownloadQueue::s_arrivals = 0;

void CDownloadQueue::enqueue(CFileDownloader *downloader)
{
    downloader->m_arrival = ++s_arrivals;
    s_queue.append(downloader);
    startQueued();
}

void CDownloadQueue::remove(CFileDownloader *downloader)
{
    s_queue.removeAll(downloader);
    s_running.removeAll(downloader);
}

int CDownloadQueue::runningCountOf(const QString &owner)
{
    return int(std::count_if(s_running.cbegin(), s_running.cend(),
                             [&](const CFileDownloader *d) { return d->m_owner == owner; }));
}

int CDownloadQueue::studentsRunningCount()
{
    return int(std::count_if(s_running.cbegin(), s_running.cend(),
                             [](const CFileDownloader *d) { return !d->m_owner.isEmpty(); }));
}

QHash<QString, int> CDownloadQueue::runningByOwner()
{
    QHash<QString, int> counts;
    for (const CFileDownloader *d : qAsConst(s_running))
        if (!d->m_owner.isEmpty())
            ++counts[d->m_owner];
    return counts;
}

void CDownloadQueue::startQueued()
{
    for (;;) {
        // The class's own first, in any free place.
        if (s_running.size() < kMaxRunning) {
            const auto own = std::find_if(s_queue.cbegin(), s_queue.cend(),
                                          [](const CFileDownloader *d) { return d->m_owner.isEmpty(); });
            if (own != s_queue.cend()) {
                start(*own);
                continue;
            }
        }
        CFileDownloader *next = nextOfAStudent();
        if (!next)
            return;
        if (s_running.size() < kMaxRunning && studentsRunningCount() < kMaxRunningStudents) {
            start(next);
            continue;
        }
        // No place free: one who has none takes the youngest of whoever
        // holds most, never the class's.
        if (runningCountOf(next->m_owner) > 0 || !requeueYoungestOfTheMost())
            return;
        start(next);
    }
}

CFileDownloader *CDownloadQueue::nextOfAStudent()
{
    const QHash<QString, int> running = runningByOwner();
    CFileDownloader *next = nullptr;
    int fewest = kMaxRunningPerOwner;
    for (CFileDownloader *d : qAsConst(s_queue)) {
        if (d->m_owner.isEmpty())
            continue;
        const int his = running.value(d->m_owner);
        if (his < fewest) {
            next = d;
            fewest = his;
        }
    }
    return next;
}

bool CDownloadQueue::requeueYoungestOfTheMost()
{
    const QHash<QString, int> running = runningByOwner();
    int most = 0;
    for (const int count : running)
        most = std::max(most, count);
    if (most < 2)
        return false;
    for (int i = s_running.size() - 1; i >= 0; --i) {
        CFileDownloader *youngest = s_running.at(i);
        if (youngest->m_owner.isEmpty() || running.value(youngest->m_owner) != most)
            continue;
        s_running.removeAt(i);
        youngest->standBack();
        // Back where it came: first among his waiting ones.
        const auto at = std::find_if(s_queue.begin(), s_queue.end(),
                                     [youngest](const CFileDownloader *d) { return d->m_arrival > youngest->m_arrival; });
        s_queue.insert(at, youngest);
        return true;
    }
    return false;
}

void CDownloadQueue::start(CFileDownloader *downloader)
{
    s_queue.removeAll(downloader);
    s_running.append(downloader);
    downloader->startTransfer(downloader->m_owner.isEmpty() ? -1 : studentLaneFor(downloader));
}

int CDownloadQueue::studentLaneFor(const CFileDownloader *downloader)
{
    std::array<QSet<QString>, CNetworkThread::kStudentFilesLanes> owners;
    std::array<int, CNetworkThread::kStudentFilesLanes> transfers{};
    for (const CFileDownloader *d : qAsConst(s_running)) {
        if (d == downloader || !d->m_pTransfer || d->m_studentLane < 0)
            continue;
        // Where his others run: what his servers cost stays on his lane.
        if (d->m_owner == downloader->m_owner)
            return d->m_studentLane;
        owners[size_t(d->m_studentLane)].insert(d->m_owner);
        ++transfers[size_t(d->m_studentLane)];
    }
    int chosen = 0;
    for (int i = 1; i < CNetworkThread::kStudentFilesLanes; ++i) {
        const auto load = [&](int lane) { return std::make_pair(owners[size_t(lane)].size(), transfers[size_t(lane)]); };
        if (load(i) < load(chosen))
            chosen = i;
    }
    return chosen;
}

int CDownloadQueue::studentLaneOf(const QString &owner)
{
    for (const CFileDownloader *d : qAsConst(s_running))
        if (d->m_owner == owner && d->m_pTransfer && d->m_studentLane >= 0)
            return d->m_studentLane;
    return -1;
}

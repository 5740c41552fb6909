#include "utils/network/CDownloadQueue.h"

#include "utils/network/CFileDownloader.h"
#include "utils/network/CNetworkThread.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

QList<CFileDownloader *> CDownloadQueue::s_queue;
QList<CFileDownloader *> CDownloadQueue::s_running;

void CDownloadQueue::enqueue(CFileDownloader *downloader)
{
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

void CDownloadQueue::startQueued()
{
    while (s_running.size() < kMaxRunning && !s_queue.isEmpty()) {
        // The class's own downloads first, then the students' in turn of
        // arrival as far as each one's share allows.
        auto next = std::find_if(s_queue.begin(), s_queue.end(),
                                 [](const CFileDownloader *d) { return d->m_owner.isEmpty(); });
        if (next == s_queue.end())
            next = std::find_if(s_queue.begin(), s_queue.end(), [](const CFileDownloader *d) {
                return runningCountOf(d->m_owner) < kMaxRunningPerOwner;
            });
        if (next == s_queue.end())
            return;
        CFileDownloader *downloader = *next;
        s_queue.erase(next);
        s_running.append(downloader);
        downloader->startTransfer(downloader->m_owner.isEmpty() ? -1 : studentLaneFor(downloader));
    }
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

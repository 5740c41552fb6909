/*
 * Moves downloads between a waiting list and a running list. Queuing a download and the stall
 * timer both lead into startQueued, a loop that recounts the places on each pass, starts at most
 * one download per pass and ends when nothing more may start. Where room is lacking, a running
 * transfer is made to give way and returns to the waiting list by its arrival number. Places are
 * not stored: they are worked out from each transfer's silence when asked for, so they change as
 * time passes. The lists hold plain pointers, so a downloader must be removed before it is
 * destroyed.
 */
#include "utils/network/CDownloadQueue.h"

#include "utils/network/CFileDownloader.h"
#include "utils/network/CNetworkThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

QList<CFileDownloader *> CDownloadQueue::s_queue;
QList<CFileDownloader *> CDownloadQueue::s_running;
std::uint64_t CDownloadQueue::s_arrivals = 0;

namespace {

// Goes with the application.
QPointer<QTimer> &stallWatch()
{
    // The timer is a child of the application object; when that deletes it the QPointer turns
    // null, so no dead timer is touched.
    static QPointer<QTimer> timer;
    return timer;
}

// Of `transfers`, the one whose key is least (the first of equals), among
// those `keyOf` gives a key; null when it gives none.
template <typename Key>
CFileDownloader *leastOf(const QList<CFileDownloader *> &transfers,
                         const std::function<std::optional<Key>(const CFileDownloader *)> &keyOf)
{
    CFileDownloader *least = nullptr;
    Key leastKey{};
    for (CFileDownloader *d : transfers) {
        const std::optional<Key> key = keyOf(d);
        if (key && (!least || *key < leastKey)) {
            least = d;
            leastKey = *key;
        }
    }
    return least;
}

} // namespace

void CDownloadQueue::enqueue(CFileDownloader *downloader)
{
    // Numbered only here: a download that is requeued keeps its number and with it its turn.
    downloader->m_arrival = ++s_arrivals;
    s_queue.append(downloader);
    startQueued();
}

void CDownloadQueue::requeue(CFileDownloader *downloader)
{
    // Keeps the queue sorted by arrival: with 3, 7 and 9 waiting, 5 goes in before 7. When none is
    // later, it goes to the end.
    const auto at = std::find_if(s_queue.begin(), s_queue.end(),
                                 [downloader](const CFileDownloader *d) { return d->m_arrival > downloader->m_arrival; });
    s_queue.insert(at, downloader);
}

bool CDownloadQueue::isDue(const CFileDownloader *downloader)
{
    return !downloader->m_standingBack && !downloader->m_retryWaits;
}

void CDownloadQueue::remove(CFileDownloader *downloader)
{
    // Harmless for one that is in neither list. Nothing is started here: a freed place is filled
    // at the next startQueued.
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

int CDownloadQueue::studentPlacesTaken()
{
    return int(std::count_if(s_running.cbegin(), s_running.cend(),
                             [](const CFileDownloader *d) { return !d->m_owner.isEmpty() && holdsPlace(d); }));
}

bool CDownloadQueue::isStalled(const CFileDownloader *downloader)
{
    // The class's own never count as stalled, so they keep their places however silent they are.
    return !downloader->m_owner.isEmpty() && downloader->activity().silentMs >= kStallMs;
}

bool CDownloadQueue::holdsPlace(const CFileDownloader *downloader)
{
    return !isStalled(downloader);
}

QSet<QString> CDownloadQueue::stalledServers()
{
    QSet<QString> servers;
    for (const CFileDownloader *d : qAsConst(s_running))
        if (isStalled(d))
            servers.insert(d->m_server);
    return servers;
}

bool CDownloadQueue::isSuspect(const CFileDownloader *downloader, const QSet<QString> &stalled)
{
    return downloader->m_gaveWaySilent || stalled.contains(downloader->m_server);
}

QHash<QString, int> CDownloadQueue::runningByOwner(bool places)
{
    QHash<QString, int> counts;
    for (const CFileDownloader *d : qAsConst(s_running))
        if (!d->m_owner.isEmpty() && (!places || holdsPlace(d)))
            ++counts[d->m_owner];
    return counts;
}

void CDownloadQueue::startQueued()
{
    for (;;) {
        // Taken afresh on each pass, since every start or giving way changes the counts.
        const int classRunning = s_running.size() - studentsRunningCount();
        const int studentPlaces = studentPlacesTaken();
        // The class's own first, in its own places or any free one.
        if (classRunning < kClassPlaces || classRunning + studentPlaces < kMaxRunning) {
            const auto own = std::find_if(s_queue.cbegin(), s_queue.cend(),
                                          [](const CFileDownloader *d) { return d->m_owner.isEmpty() && isDue(d); });
            if (own != s_queue.cend()) {
                start(*own);
                continue;
            }
        }
        CFileDownloader *next = nextOfAStudent();
        if (!next)
            break;
        // Both limits matter: with 3 of the class's running, students still stop at 12 places;
        // with 6 running, they stop at 10.
        const bool placeFree = studentPlaces < kMaxRunningStudents && classRunning + studentPlaces < kMaxRunning;
        const bool connectionFree = studentsRunningCount() < kMaxStudentTransfers;
        if (placeFree && connectionFree) {
            start(next);
            continue;
        }
        // One who has none takes someone's, never the class's.
        if (runningCountOf(next->m_owner) > 0)
            break;
        if (!placeFree) {
            // The one that gave way has left s_running, so starting the next leaves the number of
            // students' connections as it was and connectionFree needs no check.
            if (makePlaceOfTheMost()) {
                start(next);
                continue;
            }
            // A second place whose transfer may not give way counts as none
            // for him: he gets one beyond the places rather than wait behind it.
            const int counted = studentPlaces - secondPlaces();
            // Twelve places held by nine students, three of them with two, count as 9. With 4 of
            // the class's running that makes 13, under 16, so the newcomer starts. Held by twelve
            // students they count as 12, and he waits.
            if (counted >= kMaxRunningStudents || classRunning + counted >= kMaxRunning)
                break;
        }
        // A download whose own server seems silent may not push out another silent one, or the two
        // could trade one connection back and forth.
        if (!connectionFree && (isSuspect(next, stalledServers()) || !makeRoomOfTheSilent()))
            break;
        start(next);
    }
    watchForStalls();
}

CFileDownloader *CDownloadQueue::nextOfAStudent()
{
    // Counts stalled transfers too: they hold no place, but still use up their student's share of
    // four.
    const QHash<QString, int> running = runningByOwner();
    const QSet<QString> stalled = stalledServers();
    CFileDownloader *next = nullptr;
    std::pair<int, bool> best{kMaxRunningPerOwner, false};
    for (CFileDownloader *d : qAsConst(s_queue)) {
        // One whose transfer has not yet ended after it gave way waits for
        // it, one to be tried again for its wait.
        if (d->m_owner.isEmpty() || !isDue(d))
            continue;
        const int his = running.value(d->m_owner);
        if (his >= kMaxRunningPerOwner || his > best.first)
            continue;
        // The count weighs before suspicion: a suspect download of a student with none running,
        // {0, true}, goes before {1, false}. Equal keys leave the earlier arrival chosen.
        const std::pair<int, bool> key{his, isSuspect(d, stalled)};
        if (!next || key < best) {
            next = d;
            best = key;
        }
    }
    return next;
}

bool CDownloadQueue::makePlaceOfTheMost()
{
    const QHash<QString, int> places = runningByOwner(true);
    using Key = std::tuple<int, qint64, int>; // most places, least received, youngest
    int order = 0; // in turn of starting: the later is the younger
    CFileDownloader *chosen = leastOf<Key>(s_running, [&places, &order](const CFileDownloader *d) -> std::optional<Key> {
        const int started = order++;
        const int his = places.value(d->m_owner);
        if (d->m_owner.isEmpty() || his < 2 || d->m_gaveWayForClassmates > 0 || !holdsPlace(d))
            return std::nullopt;
        // Only one that loses nothing by it: what came is kept, or nothing has.
        const CDownloadTransfer::Activity activity = d->activity();
        if (!activity.resumable && activity.received > 0)
            return std::nullopt;
        // Negated because leastOf takes the smallest: three places give -3, ahead of -2, and a
        // later start gives the lower last number.
        return Key{-his, activity.received, -started};
    });
    if (!chosen)
        return false;
    giveWay(chosen, true);
    return true;
}

int CDownloadQueue::secondPlaces()
{
    int seconds = 0;
    // Places of 3, 1 and 2 give 2 + 0 + 1 = 3.
    for (const int count : runningByOwner(true))
        seconds += std::max(0, count - 1);
    return seconds;
}

bool CDownloadQueue::makeRoomOfTheSilent()
{
    using Key = std::pair<qint64, qint64>; // least to lose, silent longest
    CFileDownloader *chosen = leastOf<Key>(s_running, [](const CFileDownloader *d) -> std::optional<Key> {
        const CDownloadTransfer::Activity activity = d->activity();
        if (d->m_owner.isEmpty() || activity.silentMs < kStallMs)
            return std::nullopt;
        // A resumable transfer loses nothing, whatever it received: {0, -3000} goes before {0,
        // -1200}, and both before {10, -9000}.
        return Key{activity.resumable ? 0 : activity.received, -activity.silentMs};
    });
    if (!chosen)
        return false;
    giveWay(chosen, false);
    return true;
}

void CDownloadQueue::giveWay(CFileDownloader *downloader, bool forClassmate)
{
    // Off the running list at once, so its place counts as free straight away. Though queued
    // again, it is not due while m_standingBack is set, so the same loop cannot restart it.
    s_running.removeAll(downloader);
    downloader->standBack(forClassmate ? CFileDownloader::GiveWay::ForClassmate : CFileDownloader::GiveWay::Silent);
    // Back where it came: first among his waiting ones.
    requeue(downloader);
}

void CDownloadQueue::start(CFileDownloader *downloader)
{
    s_queue.removeAll(downloader);
    s_running.append(downloader);
    downloader->startTransfer(downloader->m_owner.isEmpty() ? -1 : studentLaneFor(downloader));
}

void CDownloadQueue::watchForStalls()
{
    const bool studentWaits = std::any_of(s_queue.cbegin(), s_queue.cend(),
                                          [](const CFileDownloader *d) { return !d->m_owner.isEmpty(); });
    qint64 soonest = -1;
    if (studentWaits) {
        for (const CFileDownloader *d : qAsConst(s_running)) {
            if (d->m_owner.isEmpty())
                continue;
            // One already stalled has nothing left and is passed over: its place is free already,
            // so waking for it would change nothing.
            const qint64 left = kStallMs - d->activity().silentMs;
            if (left > 0 && (soonest < 0 || left < soonest))
                soonest = left;
        }
    }
    QPointer<QTimer> &watch = stallWatch();
    if (soonest < 0) {
        if (watch)
            watch->stop();
        return;
    }
    if (!watch) {
        if (!QCoreApplication::instance())
            return;
        watch = new QTimer(QCoreApplication::instance());
        watch->setSingleShot(true);
        QObject::connect(watch, &QTimer::timeout, &CDownloadQueue::startQueued);
    }
    // Silent for 300 ms leaves 700, so the timer is set to 701. Starting it again replaces the
    // earlier time, and should it fire early, startQueued comes back here and sets it for the
    // rest.
    watch->start(int(soonest) + 1);
}

int CDownloadQueue::studentLaneFor(const CFileDownloader *downloader)
{
    std::array<QSet<QString>, CNetworkThread::kStudentFilesLanes> owners;
    std::array<int, CNetworkThread::kStudentFilesLanes> transfers{};
    for (const CFileDownloader *d : qAsConst(s_running)) {
        // The downloader is already in s_running when start asks for its lane, so it must not
        // count itself.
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
        // Students weigh before transfers: a lane with one student and four transfers is chosen
        // over one with two students and two transfers. Equal loads leave the lower lane.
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

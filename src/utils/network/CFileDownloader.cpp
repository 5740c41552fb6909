#include "utils/network/CFileDownloader.h"

#include "utils/network/CBoundedInflater.h"
#include "utils/log/CLog.h"
#include "utils/network/CDownloadQueue.h"
#include "utils/network/CNetworkThread.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/text/OutsideText.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>

QMap<QString, CFileDownloader *> CFileDownloader::s_works;
QSet<CFileDownloader *> CFileDownloader::s_all;
int CFileDownloader::s_httpsFailures = 0;
int CFileDownloader::s_transferTimeoutMs = CFileDownloader::kDefaultTransferTimeoutMs;
qint64 CFileDownloader::s_ownerFloorBytesPerSecond = CFileDownloader::kOwnerFloorBytesPerSecond;
int CFileDownloader::s_ownerWindowMs = CFileDownloader::kOwnerWindowMs;
qint64 CFileDownloader::s_waitingPartBytes = 0;

namespace {

constexpr int kMaxHttpsFallbacks = 10;

bool isHttps(const QString &url)
{
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

bool CFileDownloader::retriesOverHttp(const QString &fileUrl, const QString &requestUrl,
                                      QNetworkReply::NetworkError error)
{
    // Only a request that really went over https is worth retrying over http.
    return error == QNetworkReply::UnknownNetworkError && s_httpsFailures < kMaxHttpsFallbacks
           && isHttps(fileUrl) && isHttps(requestUrl) && GlobalConfig::allowHttpFallback();
}

void CFileDownloader::setHttpsFailureCountForTesting(int count)
{
    s_httpsFailures = count;
}

void CFileDownloader::setOwnerFloorForTesting(qint64 bytesPerSecond, int windowMs)
{
    s_ownerFloorBytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : kOwnerFloorBytesPerSecond;
    s_ownerWindowMs = windowMs > 0 ? windowMs : kOwnerWindowMs;
}

CFileDownloader::CFileDownloader()
{
    s_all.insert(this);
    // Downloads end with the program: a body cut off at quit is no file.
    static const bool endsAtQuit = QCoreApplication::instance()
                                   && QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                       QCoreApplication::instance(), &CFileDownloader::endAll);
    Q_UNUSED(endsAtQuit)
}

void CFileDownloader::endAll()
{
    if (s_all.isEmpty())
        return;
    CLog::log(QStringLiteral("%1 downloads ended").arg(s_all.size()), CLog::tag("CFileDownloader::endAll"));
    // Without their ending signals: their listeners are going too.
    const QSet<CFileDownloader *> all = s_all;
    for (CFileDownloader *downloader : all)
        if (s_all.contains(downloader))
            delete downloader;
    // Their transfers go on their lanes, and with them what their bodies
    // left: gone when this returns.
    CNetworkThread::waitForAllPosted();
}

int CFileDownloader::removeStaleParts()
{
    // Only the cache's own leftovers, of a program that ended without
    // removing them; recordings waiting for their upload live elsewhere.
    QStringList live;
    for (const CFileDownloader *downloader : qAsConst(s_all))
        if (!downloader->m_partPath.isEmpty())
            live << downloader->m_partPath;
    int removed = 0;
    QDirIterator it(FileUtils::getResourceDir(), {QStringLiteral("*.part"), QStringLiteral("*.copy")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!live.contains(path) && QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        CLog::log(QStringLiteral("%1 unfinished files removed").arg(removed), CLog::tag("CFileDownloader::removeStaleParts"));
    return removed;
}

CFileDownloader::~CFileDownloader()
{
    s_all.remove(this);
    leaveQueue();
    dropTransfer();
    discardPart();
    if (s_works.value(m_path) == this)
        s_works.remove(m_path);
    CLog::printf("CFileDownloader::~CFileDownloader %s deleted", utf8(OutsideText::quoted(m_fileUrl)).constData());
}

CFileDownloader *CFileDownloader::getDownloaderWork(const QString &fileUrl)
{
    return workFor(fileUrl, FileUtils::getResourceFileFromUrl(fileUrl));
}

CFileDownloader *CFileDownloader::getOwnerDownloaderWork(const QString &fileUrl, const QString &owner,
                                                         const QString &purpose)
{
    QDir().mkpath(CStudentFileCache::folder());
    CFileDownloader *downloader = workFor(fileUrl, CStudentFileCache::filePath(fileUrl));
    const Interest interest{owner, purpose};
    const bool joins = downloader->m_state == State::Running && !downloader->m_interests.contains(interest);
    downloader->addInterest(interest);
    // He joins a download under way: what he named before for the same
    // purpose is superseded now, as download() would have it.
    if (joins)
        downloader->dropSupersededBy(interest);
    return downloader;
}

CFileDownloader *CFileDownloader::workFor(const QString &fileUrl, const QString &path)
{
    if (CFileDownloader *running = s_works.value(path)) {
        CLog::printf("CFileDownloader::getDownloaderWork %s get old work", utf8(OutsideText::quoted(fileUrl)).constData());
        return running;
    }
    CLog::printf("CFileDownloader::getDownloaderWork %s no old work", utf8(OutsideText::quoted(fileUrl)).constData());
    auto *downloader = new CFileDownloader;
    downloader->m_fileUrl = fileUrl;
    downloader->m_path = path;
    return downloader;
}

void CFileDownloader::download(bool joinRunning)
{
    if (m_state == State::Done)
        return; // it has reported already and is going away
    // This downloader is fetching already; its end reports to every listener.
    // (The retry from the finishing slot passes false and goes on.)
    if (m_state == State::Running && joinRunning)
        return;
    // This one was handed out before another downloader of the same address
    // started: one GET serves both. Asked before the disk: the file a running
    // transfer has placed is still its own until its outcome is taken (let
    // go then, as when its students move on, it takes the file with it), and
    // the students this one serves must be counted in that download.
    CFileDownloader *running = s_works.value(m_path);
    if (running && running != this && joinRunning) {
        dropSuperseded();
        follow(running);
        return;
    }

    const QString cached = QFileInfo(m_path).isFile() ? m_path : QString();
    if (!cached.isEmpty()) {
        CLog::printf("CFileDownloader::download local file(%s) exists. url=%s. emit downloaded",
                     utf8(cached).constData(), utf8(OutsideText::quoted(m_fileUrl)).constData());
        // A student's file asked for again is his newest, as if fetched
        // anew: a superseded copy still held would otherwise go with its
        // first user, while the file it no longer supersedes stays counted.
        if (!m_owner.isEmpty()) {
            dropSuperseded();
            finish(!CStudentFileCache::keep(m_fileUrl, m_path, m_interests, m_owner));
            return;
        }
        finish(false);
        return;
    }
    if (m_fileUrl.size() < 2) {
        // Nothing to fetch; the listeners still hear the end of it.
        CLog::error(QStringLiteral("invalid url %1").arg(OutsideText::quoted(m_fileUrl)), CLog::tag("CFileDownloader::download"));
        finish(true);
        return;
    }
    CLog::log(QStringLiteral("add %1 to map").arg(OutsideText::quoted(m_fileUrl)), CLog::tag("CFileDownloader::download"));
    s_works.insert(m_path, this);
    m_state = State::Running;
    m_floorBytesPerSecond = s_ownerFloorBytesPerSecond;
    m_windowMs = s_ownerWindowMs;

    m_requestUrl = m_fileUrl;
    if (s_httpsFailures > 0 && isHttps(m_requestUrl) && GlobalConfig::allowHttpFallback())
        m_requestUrl.replace(QLatin1String("https://"), QLatin1String("http://"), Qt::CaseInsensitive);
    const QUrl server(m_requestUrl, QUrl::TolerantMode);
    m_server = QStringLiteral("%1://%2:%3")
                   .arg(server.scheme().toLower(), server.host().toLower())
                   .arg(server.port(isHttps(m_requestUrl) ? 443 : 80));

    dropSuperseded();
    CDownloadQueue::enqueue(this);
}

void CFileDownloader::addInterest(const Interest &interest)
{
    if (m_state == State::Done || m_interests.contains(interest))
        return;
    if (m_interests.isEmpty())
        m_owner = interest.owner;
    m_interests.append(interest);
}

void CFileDownloader::setMaxBytes(qint64 bytes)
{
    if (m_state != State::Idle)
        return;
    m_maxBytes = qMax<qint64>(0, bytes);
}

void CFileDownloader::setRetries(int retries)
{
    if (m_state != State::Idle)
        return;
    m_retries = qMax(0, retries);
}

bool CFileDownloader::cancel(const QString &fileUrl)
{
    CFileDownloader *running = s_works.value(FileUtils::getResourceFileFromUrl(fileUrl));
    if (!running || running->m_state != State::Running)
        return false;
    CLog::log(QStringLiteral("download %1 cancelled").arg(OutsideText::quoted(fileUrl)), CLog::tag("CFileDownloader::cancel"));
    running->giveUp();
    return true;
}

void CFileDownloader::giveUp()
{
    dropTransfer();
    leaveQueue();
    finish(true);
}

void CFileDownloader::dropTransfer()
{
    if (!m_pTransfer)
        return;
    // Its report must not reach this downloader; it aborts its reply and
    // removes what it wrote as it goes.
    m_arrivedBefore += m_pTransfer->activity().arrived;
    pauseRunningClock();
    if (m_pFloorCheck)
        m_pFloorCheck->stop();
    m_pTransfer->disconnect(this);
    m_pTransferLane->deleteOnLane(m_pTransfer);
    m_pTransfer = nullptr;
    m_pTransferLane = nullptr;
    m_partPath.clear();
}

void CFileDownloader::startTransfer(int studentLane)
{
    QNetworkRequest request(QUrl(m_requestUrl, QUrl::TolerantMode));
    request.setTransferTimeout(s_transferTimeoutMs);
    // Asked for by hand, as Qt would: Qt then leaves a packed body packed,
    // and it is unpacked here within the bound instead of whole at once.
    request.setRawHeader("Accept-Encoding", CBoundedInflater::kAcceptEncoding);
    // A file server's cookies are not kept, nor sent to the next one.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // What a student names goes on a lane apart from the class's own files,
    // and from his classmates' as far as the lanes go.
    m_studentLane = studentLane;
    const CNetworkThread::Lane laneOfTransfer =
        studentLane < 0 ? CNetworkThread::ClassFiles : CNetworkThread::studentFilesLane(studentLane);
    CNetworkThread &lane = CNetworkThread::lane(laneOfTransfer);
    // Downloads end before the lanes stop (the later routine runs first),
    // so that each transfer removes what it left.
    static const bool endsBeforeLanes = [] {
        qAddPostRoutine(&CFileDownloader::endAll);
        return true;
    }();
    Q_UNUSED(endsBeforeLanes)
    if (m_resume.offset > 0) {
        // The rest of the same version of the file, as it was sent.
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resume.offset) + '-');
        request.setRawHeader("If-Range", m_resume.validator);
        request.setRawHeader("Accept-Encoding", "identity");
    }
    m_partPath = m_path + QStringLiteral(".part");
    auto *transfer = new CDownloadTransfer(laneOfTransfer, m_path, m_maxBytes, m_resume);
    // The part kept is the transfer's now.
    if (m_holdsPart)
        s_waitingPartBytes -= m_resume.offset;
    m_holdsPart = false;
    m_resume = CDownloadTransfer::Resume();
    transfer->moveToThread(lane.thread());
    m_pTransfer = transfer;
    m_pTransferLane = &lane;
    // By name: a functor's slot object would be shared by the lane, which
    // emits and may free it once this side disconnected, and this thread,
    // which calls it from the queued event.
    connect(transfer, SIGNAL(finished()), this, SLOT(filedownloader_fileDownloaded_slot()), Qt::QueuedConnection);
    connect(transfer, SIGNAL(progressed()), this, SLOT(filedownloader_transferProgress_slot()), Qt::QueuedConnection);
    lane.post([transfer, request] { transfer->start(request); });
    m_runClock.start();
    if (!m_owner.isEmpty()) {
        // A sender's server may trickle a byte now and then: the transfer
        // time-out alone would never end it.
        if (!m_pFloorCheck) {
            m_pFloorCheck = new QTimer(this);
            connect(m_pFloorCheck, &QTimer::timeout, this, &CFileDownloader::filedownloader_floor_slot);
        }
        // Its window goes on over its running: one started again after it
        // gave way goes on with what it had.
        if (m_progress.empty())
            m_progress.emplace_back(runningMs(), arrivedBytes());
        // Judged often enough that it ends soon after it fell short.
        m_pFloorCheck->start(qMax(100, m_windowMs / 16));
    }
}

qint64 CFileDownloader::runningMs() const
{
    return m_ranMs + (m_runClock.isValid() ? m_runClock.elapsed() : 0);
}

qint64 CFileDownloader::arrivedBytes() const
{
    return m_arrivedBefore + (m_pTransfer ? m_pTransfer->activity().arrived : 0);
}

void CFileDownloader::pauseRunningClock()
{
    if (!m_runClock.isValid())
        return;
    m_ranMs += m_runClock.elapsed();
    m_runClock.invalidate();
}

void CFileDownloader::standBack(GiveWay why)
{
    CLog::log(QStringLiteral("download %1 of %2 queued again: its place goes to %3")
                  .arg(OutsideText::quoted(m_requestUrl), m_owner,
                       why == GiveWay::ForClassmate ? QStringLiteral("a classmate who has none")
                                                    : QStringLiteral("another while its server sends nothing")),
              CLog::tag("CFileDownloader::standBack"));
    if (why == GiveWay::ForClassmate)
        ++m_gaveWayForClassmates;
    else
        m_gaveWaySilent = true;
    // Its window counts the time it runs, not the time it waits.
    pauseRunningClock();
    if (m_pFloorCheck)
        m_pFloorCheck->stop();
    // It ends on its lane and reports where it stopped; it starts again
    // only once it has.
    m_standingBack = true;
    CDownloadTransfer *transfer = m_pTransfer;
    m_pTransferLane->post([transfer] { transfer->standBack(); });
}

void CFileDownloader::waitAgain()
{
    m_standingBack = false;
    m_studentLane = -1;
    CDownloadQueue::startQueued();
}

void CFileDownloader::holdPart(const CDownloadTransfer::Resume &resume)
{
    if (resume.offset <= 0)
        return;
    m_resume = resume;
    m_partPath = m_path + QStringLiteral(".part");
    m_holdsPart = true;
    s_waitingPartBytes += m_resume.offset;
    // Beyond what the waiting parts may take on disk, it starts over.
    if (s_waitingPartBytes > kWaitingPartsBytes)
        dropWaitingPart();
}

bool CFileDownloader::tryAgain(QNetworkReply::NetworkError error)
{
    // A proxy that asked for its password would answer the same.
    if (m_failures >= m_retries || error == QNetworkReply::ProxyAuthenticationRequiredError)
        return false;
    const int delayMs = kRetryMs << m_failures;
    ++m_failures;
    CLog::log(QStringLiteral("download %1%2 failed, try %3 in %4 ms%5")
                  .arg(OutsideText::quoted(m_requestUrl),
                       m_owner.isEmpty() ? QString() : QStringLiteral(" of %1").arg(m_owner))
                  .arg(m_failures + 1)
                  .arg(delayMs)
                  .arg(m_holdsPart ? QStringLiteral(", from byte %1").arg(m_resume.offset) : QString()),
              CLog::tag("CFileDownloader::tryAgain"));
    // Each try is judged over a window of its own.
    m_progress.clear();
    m_standingBack = false;
    m_studentLane = -1;
    // In its turn, once its wait is over: a later address of its student
    // finds it meanwhile.
    CDownloadQueue::remove(this);
    m_retryWaits = true;
    CDownloadQueue::requeue(this);
    if (!m_pRetry) {
        m_pRetry = new QTimer(this);
        m_pRetry->setSingleShot(true);
        connect(m_pRetry, &QTimer::timeout, this, [this] {
            m_retryWaits = false;
            CDownloadQueue::startQueued();
        });
    }
    m_pRetry->start(delayMs);
    CDownloadQueue::startQueued();
    return true;
}

void CFileDownloader::dropWaitingPart()
{
    if (!m_holdsPart)
        return;
    QFile::remove(m_partPath);
    s_waitingPartBytes -= m_resume.offset;
    m_holdsPart = false;
    m_resume = CDownloadTransfer::Resume();
    m_partPath.clear();
}

CDownloadTransfer::Activity CFileDownloader::activity() const
{
    return m_pTransfer ? m_pTransfer->activity() : CDownloadTransfer::Activity();
}

void CFileDownloader::filedownloader_floor_slot()
{
    if (m_state != State::Running || !m_pTransfer || m_standingBack || m_endingUnderFloor)
        return;
    const qint64 now = runningMs();
    const qint64 arrived = arrivedBytes();
    m_progress.emplace_back(now, arrived);
    const int windowMs = m_windowMs;
    if (now - m_progress.front().first < windowMs)
        return;
    // What had come when the window began: the last count before it.
    const qint64 windowStart = now - windowMs;
    while (m_progress.size() > 1 && m_progress[1].first <= windowStart)
        m_progress.pop_front();
    const qint64 moved = arrived - m_progress.front().second;
    const qint64 floor = m_floorBytesPerSecond * windowMs / 1000;
    if (moved < floor)
        endUnderFloor(moved, windowMs, floor);
}

void CFileDownloader::endUnderFloor(qint64 moved, int windowMs, qint64 floor)
{
    CLog::error(QStringLiteral("download %1 of %2 received %3 bytes in the last %4 ms of its running, under the floor of %5, given up")
                    .arg(OutsideText::quoted(m_requestUrl), m_owner)
                    .arg(moved)
                    .arg(windowMs)
                    .arg(floor),
                CLog::tag("CFileDownloader::endUnderFloor"));
    if (m_failures >= m_retries) {
        // At once, whatever its lane is doing.
        giveUp();
        return;
    }
    // Its transfer ends on its lane and reports what it kept for the next try.
    m_endingUnderFloor = true;
    pauseRunningClock();
    m_pFloorCheck->stop();
    CDownloadTransfer *transfer = m_pTransfer;
    m_pTransferLane->post([transfer] { transfer->standBack(); });
}

void CFileDownloader::leaveQueue()
{
    CDownloadQueue::remove(this);
    if (m_pFloorCheck)
        m_pFloorCheck->stop();
    if (m_pRetry)
        m_pRetry->stop();
    m_retryWaits = false;
}

void CFileDownloader::dropSuperseded()
{
    const QList<Interest> interests = m_interests;
    for (const Interest &interest : interests)
        dropSupersededBy(interest);
}

void CFileDownloader::dropSupersededBy(const Interest &interest)
{
    if (interest.owner.isEmpty() || interest.purpose.isEmpty())
        return;
    QList<CFileDownloader *> earlier;
    for (CFileDownloader *d : CDownloadQueue::underWay()) {
        if (d == this || d->m_path == m_path || d->m_state != State::Running || d->m_interests.removeAll(interest) == 0)
            continue;
        if (d->m_interests.isEmpty()) {
            CLog::log(QStringLiteral("download %1 of %2 (%3) superseded by %4")
                          .arg(OutsideText::quoted(d->m_fileUrl), interest.owner, interest.purpose, OutsideText::quoted(m_fileUrl)),
                      CLog::tag("CFileDownloader::dropSuperseded"));
            earlier.append(d);
            continue;
        }
        // Another student named it too: it goes on for him, in his share.
        const auto sameOwner = [&interest](const Interest &other) { return other.owner == interest.owner; };
        if (d->m_owner == interest.owner && std::none_of(d->m_interests.cbegin(), d->m_interests.cend(), sameOwner))
            d->m_owner = d->m_interests.first().owner;
        CLog::log(QStringLiteral("download %1 no longer of %2 (%3), superseded by %4; still of %5")
                      .arg(OutsideText::quoted(d->m_fileUrl), interest.owner, interest.purpose, OutsideText::quoted(m_fileUrl), d->m_owner),
                  CLog::tag("CFileDownloader::dropSuperseded"));
    }
    for (CFileDownloader *d : earlier)
        d->giveUp();
}

void CFileDownloader::follow(CFileDownloader *running)
{
    m_state = State::Running;
    for (const Interest &interest : qAsConst(m_interests))
        running->addInterest(interest);
    connect(running, &CFileDownloader::filedownloader_downlaoded_failed_signal, this,
            &CFileDownloader::filedownloader_downlaoded_failed_signal);
    connect(running, &CFileDownloader::filedownloader_download_progress_signal, this,
            &CFileDownloader::filedownloader_progress_slot);
    connect(running, &CFileDownloader::filedownloader_downloaded_signal, this, [this](const QString &fileUrl) {
        m_state = State::Done;
        emit filedownloader_downloaded_signal(fileUrl);
        deleteLater();
    });
    // The one it follows reports progress only when asked to.
    running->setReportProgress(running->m_reportProgress || m_reportProgress);
}

void CFileDownloader::setReportProgress(bool reportProgress)
{
    m_reportProgress = reportProgress;
}

QString CFileDownloader::getDownloadedFile(const QString &fileUrl)
{
    const QString path = FileUtils::getResourceFileFromUrl(fileUrl);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return path;
}

bool CFileDownloader::replaceCachedFile(const QString &localFile, const QString &target)
{
    if (!QFileInfo(localFile).isFile() || !QFileInfo(target).isFile()
        || QFileInfo(target).absoluteFilePath() == QFileInfo(localFile).absoluteFilePath())
        return false;
    // Readers of the cache path see the old file or the new one, whole.
    const QString copy = target + QStringLiteral(".copy");
    QFile::remove(copy);
    if (!QFile::copy(localFile, copy))
        return false;
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

bool CFileDownloader::copyLocalFileToResourceUrl(const QString &localFile, const QString &fileUrl)
{
    const QString target = FileUtils::getResourceFileFromUrl(fileUrl);
    // What was just uploaded is what the address holds now: a file the cache
    // kept under it before (another run's, of a service that gave the
    // address again) is replaced.
    if (FileUtils::copyFileToResource(localFile, fileUrl) || replaceCachedFile(localFile, target)) {
        CLog::debug(QStringLiteral("CFileDownloader::copyLocalFileToResourceUrl url %1, file %2=>%3")
                        .arg(OutsideText::quoted(fileUrl), localFile, target));
        return true;
    }
    CLog::error(QStringLiteral("CFileDownloader::copyLocalFileToResourceUrl copy file to resource failed,url %1, file %2=>%3")
                    .arg(OutsideText::quoted(fileUrl), localFile, target));
    return false;
}

QString CFileDownloader::getTempFilePath(const QString &suffix, qint64 name)
{
    if (name == 0)
        name = currentTimeMillis();
    const QString ending = suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix;
    return FileUtils::getTmpDir() + QLatin1Char('/') + QString::number(name) + ending;
}

qint64 CFileDownloader::getFileSize(const QUrl &url)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    qDebug().noquote() << "Getting the file size..." << url.toString();
    QNetworkRequest request(url);
    request.setTransferTimeout(s_transferTimeoutMs);
    QNetworkReply *reply = manager.head(request);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // The length of an error page is not the size of the file.
    const qint64 size = reply->error() == QNetworkReply::NoError
                            ? qMax<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong())
                            : 0;
    delete reply;
    qDebug().noquote() << url.toString() << "file size is:" << size;
    return size;
}

void CFileDownloader::setTransferTimeout(int msecs)
{
    s_transferTimeoutMs = qMax(1, msecs);
}

int CFileDownloader::transferTimeout()
{
    return s_transferTimeoutMs;
}

void CFileDownloader::filedownloader_fileDownloaded_slot()
{
    // None from a transfer this downloader already let go.
    CDownloadTransfer::Outcome outcome;
    if (!m_pTransfer || !m_pTransfer->takeOutcome(&outcome))
        return;
    // It stored the file or removed what it wrote before it reported.
    dropTransfer();
    const int statusCode = outcome.statusCode;
    const QNetworkReply::NetworkError error = outcome.error;
    CLog::printf("CFileDownloader::filedownloader_fileDownloaded_slot url=%s, length=%lld, statusCode=%d, errorCode=%d",
                 utf8(OutsideText::quoted(m_requestUrl)).constData(), static_cast<long long>(outcome.received), statusCode, int(error));
    // What it kept to go on from is this downloader's now, to take up or remove.
    holdPart(outcome.resume);
    // Ended under the floor (unless it ended by itself first): a failed try.
    const bool underFloor = std::exchange(m_endingUnderFloor, false);
    if (outcome.gaveWay && underFloor) {
        leaveQueue();
        if (!tryAgain(QNetworkReply::NoError)) {
            discardPart();
            finish(true);
        }
        return;
    }
    // It gave its place and waits in the queue for the next one.
    if (outcome.gaveWay) {
        waitAgain();
        return;
    }
    if (outcome.startOver) {
        // Once: a server whose ranges fit its file no better the second
        // time is not asked again.
        if (m_startedOver) {
            leaveQueue();
            CLog::error(QStringLiteral("downlaod %1 fialed, its ranges fit no part of its file twice").arg(OutsideText::quoted(m_requestUrl)),
                        CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
            finish(true);
            return;
        }
        m_startedOver = true;
        if (m_standingBack) {
            waitAgain();
            return;
        }
        // The whole file, in the same place.
        startTransfer(m_studentLane);
        return;
    }
    leaveQueue();

    // A failed try: tried again where tries are left, else the download fails.
    const auto failed = [this](QNetworkReply::NetworkError failure, const QString &text) {
        if (tryAgain(failure))
            return;
        discardPart();
        finish(true, failure, text);
    };
    if (!outcome.problem.isEmpty()) {
        failed(QNetworkReply::NoError, QString()); // logged where it was given up
        return;
    }
    // Over http, with what came over https.
    if (retriesOverHttp(m_fileUrl, m_requestUrl, error)) {
        ++s_httpsFailures;
        CLog::log(QStringLiteral("%1 download again").arg(OutsideText::quoted(m_fileUrl)),
                  CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
        download(false);
        return;
    }

    if (error != QNetworkReply::NoError) {
        CLog::error(QStringLiteral("downlaod %1 fialed error %2").arg(OutsideText::quoted(m_requestUrl), outcome.errorString),
                    CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
        failed(error, outcome.errorString);
        return;
    }
    if (!CDownloadTransfer::isFileStatus(statusCode)) {
        CLog::error(QStringLiteral("downlaod %1 fialed status %2").arg(OutsideText::quoted(m_requestUrl)).arg(statusCode),
                    CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
        failed(QNetworkReply::NoError, QString());
        return;
    }
    // A connection closed mid-body can end without an error; the announced
    // length tells, and a packed body that stops short of its end.
    const QVariant &announced = outcome.announced;
    if (outcome.packedCutShort) {
        CLog::error(QStringLiteral("downlaod %1 fialed, packed body cut short after %2 bytes").arg(OutsideText::quoted(m_requestUrl)).arg(outcome.received),
                    CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
        failed(QNetworkReply::NoError, QString());
        return;
    }
    if (announced.isValid() && announced.toLongLong() != outcome.received) {
        CLog::error(QStringLiteral("downlaod %1 fialed, %2 of %3 bytes")
                        .arg(OutsideText::quoted(m_requestUrl))
                        .arg(outcome.received)
                        .arg(announced.toLongLong()),
                    CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
        failed(QNetworkReply::NoError, QString());
        return;
    }

    CLog::log(QStringLiteral("remove %1 from map").arg(OutsideText::quoted(m_fileUrl)),
              CLog::tag("CFileDownloader::filedownloader_fileDownloaded_slot"));
    // An empty body writes nothing and is no failure; listeners find no file.
    // A student's file that finds no room beside those in use is no file.
    if (!outcome.storeProblem.isEmpty())
        CLog::error(QStringLiteral("write %1.part for %2 failed: %3").arg(m_path, m_fileUrl, outcome.storeProblem),
                    CLog::tag("CFileDownloader::storePart"));
    const bool stored =
        outcome.stored && (m_owner.isEmpty() || CStudentFileCache::keep(m_fileUrl, m_path, m_interests, m_owner));
    finish(!stored);
}

void CFileDownloader::filedownloader_transferProgress_slot()
{
    qint64 received = 0;
    qint64 total = 0;
    if (m_pTransfer && m_pTransfer->takeProgress(&received, &total))
        filedownloader_progress_slot(received, total);
}

void CFileDownloader::filedownloader_progress_slot(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (m_reportProgress && m_state == State::Running)
        emit filedownloader_download_progress_signal(bytesReceived, bytesTotal);
}

void CFileDownloader::finish(bool failed, QNetworkReply::NetworkError error, const QString &errorText)
{
    m_state = State::Done;
    leaveQueue();
    // Now, not when it is deleted: a download of the same address may start at once.
    dropWaitingPart();
    if (s_works.value(m_path) == this)
        s_works.remove(m_path);
    CDownloadQueue::startQueued();
    if (failed)
        emit filedownloader_downlaoded_failed_signal(m_fileUrl, error, errorText);
    emit filedownloader_downloaded_signal(m_fileUrl);
    deleteLater();
}

void CFileDownloader::discardPart()
{
    // What a transfer wrote is its own to remove (it does before it reports,
    // or as it goes when let go first); a part kept for a resume is this
    // downloader's while no transfer holds it.
    dropWaitingPart();
    m_partPath.clear();
}

#include "utils/network/CDownloadTransfer.h"

#include "utils/network/CBoundedHttpReply.h"
#include "utils/network/CBoundedInflater.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/network/CNetworkThread.h"
#include "utils/text/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <cerrno>
#include <cstdio>
#include <cstring>

CDownloadTransfer::CDownloadTransfer(CNetworkThread::Lane lane, const QString &path, qint64 maxBytes)
    : m_lane(lane)
    , m_path(path)
    , m_partPath(path.isEmpty() ? QString() : path + QStringLiteral(".part"))
    , m_maxBytes(maxBytes)
{
}

CDownloadTransfer::~CDownloadTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        delete m_reply;
    }
    // Let go before it reported: what the body left is nobody's file.
    if (!m_reported)
        removePart();
    // Let go after it stored the file but before its downloader took the
    // outcome: the download ends as failed (superseded, past its deadline),
    // and a file it placed would be nobody's, never counted.
    bool untaken = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        untaken = m_outcomeWaits;
    }
    if (untaken && m_placed)
        QFile::remove(m_path);
}

bool CDownloadTransfer::Outcome::isWholeFile() const
{
    return problem.isEmpty() && error == QNetworkReply::NoError && isFileStatus(statusCode) && !packedCutShort
           && !(announced.isValid() && announced.toLongLong() != received);
}

bool CDownloadTransfer::isFileStatus(int statusCode)
{
    return statusCode == 0 || (statusCode >= 200 && statusCode <= 299);
}

void CDownloadTransfer::start(const QNetworkRequest &request)
{
    // What a student names is fetched by a reply that bounds its headers
    // before it parses them: Qt's manager reads them whole, however many.
    QNetworkReply *reply = CNetworkThread::isStudentFilesLane(m_lane)
                               ? new CBoundedHttpReply(request)
                               : CNetworkThread::lane(m_lane).manager()->get(request);
    // The reader reads no further ahead than this: the body goes to the disk
    // as it comes instead of gathering in memory. Qt's manager takes the
    // bound once the header has come (readHeader).
    if (CNetworkThread::isStudentFilesLane(m_lane))
        reply->setReadBufferSize(CFileDownloader::kReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { readHeader(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeBody(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, &CDownloadTransfer::reportProgress);
}

void CDownloadTransfer::reportProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    bool waits = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        waits = m_progressWaits;
        m_progressWaits = true;
        m_progressReceived = bytesReceived;
        m_progressTotal = bytesTotal;
    }
    // What comes before it is taken is taken with it.
    if (!waits)
        emit progressed();
}

bool CDownloadTransfer::takeProgress(qint64 *bytesReceived, qint64 *bytesTotal)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (!m_progressWaits)
        return false;
    m_progressWaits = false;
    *bytesReceived = m_progressReceived;
    *bytesTotal = m_progressTotal;
    return true;
}

bool CDownloadTransfer::takeOutcome(Outcome *outcome)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (!m_outcomeWaits)
        return false;
    m_outcomeWaits = false;
    *outcome = std::move(m_outcome);
    return true;
}

void CDownloadTransfer::readHeader(QNetworkReply *reply)
{
    if (reply != m_reply || !m_problem.isEmpty())
        return;
    // Qt's network thread, handed a read bound while the connection that
    // takes the request is still being set up (a proxy's tunnel, its
    // password asked), schedules a read on a connection that has nothing yet
    // to read with, and crashes. Once the header has come the connection is
    // whole; only what came with the header is read unbounded.
    if (reply->readBufferSize() != CFileDownloader::kReadBufferBytes)
        reply->setReadBufferSize(CFileDownloader::kReadBufferBytes);
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_maxBytes) {
        giveUp(QStringLiteral("%1 bytes announced, over its bound of %2").arg(announced.toLongLong()).arg(m_maxBytes));
        return;
    }
    if (!m_inflater) {
        m_inflater = CBoundedInflater::forContentEncoding(reply->rawHeader("Content-Encoding"), m_maxBytes);
        // Stored as it came, a body packed in a way this side cannot undo
        // would pass for the file.
        if (m_inflater && !m_inflater->problem().isEmpty())
            giveUp(m_inflater->problem());
    }
}

void CDownloadTransfer::takeBody(QNetworkReply *reply)
{
    if (reply != m_reply || !m_problem.isEmpty() || !reply->isOpen())
        return;
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    if (available > m_maxBytes - m_received) {
        giveUp(QStringLiteral("over its bound of %1 bytes").arg(m_maxBytes));
        return;
    }
    const QByteArray bytes = reply->read(available);
    m_received += bytes.size();
    // An error page is counted against the bound, but it is not the file.
    if (!isFileStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        return;
    QString problem;
    if (!m_inflater) {
        if (!writePart(bytes.constData(), bytes.size(), &problem))
            giveUp(problem);
        return;
    }
    const bool unpacked = m_inflater->feed(
        bytes, [this, &problem](const char *data, int size) { return writePart(data, size, &problem); });
    if (!unpacked)
        giveUp(problem.isEmpty() ? m_inflater->problem() : problem);
}

bool CDownloadTransfer::writePart(const char *data, qint64 size, QString *problem)
{
    if (!m_part) {
        if (m_partPath.isEmpty()) {
            *problem = QStringLiteral("no cache path");
            return false;
        }
        // Readers of the cache path see either nothing or the whole file.
        auto part = std::make_unique<QFile>(m_partPath);
        if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *problem = QStringLiteral("%1: %2").arg(part->fileName(), part->errorString());
            return false;
        }
        m_part = std::move(part);
    }
    if (m_part->write(data, size) != size) {
        *problem = QStringLiteral("%1: %2").arg(m_part->fileName(), m_part->errorString());
        return false;
    }
    m_stored += size;
    return true;
}

void CDownloadTransfer::giveUp(const QString &problem)
{
    m_problem = problem;
    const QString url = m_reply ? m_reply->request().url().toString() : QString();
    CLog::error(QStringLiteral("download %1 given up: %2").arg(OutsideText::quoted(url), problem),
                CLog::tag("CFileDownloader::giveUpTransfer"));
    // A finished reply reports in the slot that is running now.
    if (m_reply && !m_reply->isFinished())
        m_reply->abort(); // ends in its finished slot, as a failure
}

void CDownloadTransfer::replyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    // What arrived since the last readyRead; an aborted reply has nothing.
    takeBody(reply);
    Outcome outcome;
    outcome.error = reply->error();
    outcome.errorString = reply->errorString();
    outcome.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.announced = reply->header(QNetworkRequest::ContentLengthHeader);
    outcome.received = m_received;
    outcome.packedCutShort = m_received > 0 && m_inflater && !m_inflater->atEnd();
    outcome.problem = m_problem;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (m_part) {
        // A full disk often shows only when the buffer is flushed.
        const bool flushed = m_part->flush();
        m_part->close();
        if ((!flushed || m_part->error() != QFileDevice::NoError) && outcome.problem.isEmpty()) {
            outcome.problem = QStringLiteral("write %1 failed: %2").arg(m_part->fileName(), m_part->errorString());
            CLog::error(outcome.problem, CLog::tag("CFileDownloader::storePart"));
        }
    }
    outcome.stored = outcome.isWholeFile();
    if (outcome.stored) {
        outcome.storeProblem = store();
        outcome.stored = outcome.storeProblem.isEmpty();
    }
    removePart();
    m_reported = true;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        m_outcome = std::move(outcome);
        m_outcomeWaits = true;
    }
    emit finished();
}

QString CDownloadTransfer::store()
{
    // An empty body writes nothing: no file, and no failure.
    if (!m_part)
        return QString();
    const qint64 size = QFileInfo(m_partPath).size();
    if (size != m_stored)
        return QStringLiteral("%1 bytes on disk, %2 expected").arg(size).arg(m_stored);
    // A file of the same size put there meanwhile is left as it is.
    const QFileInfo existing(m_path);
    if (existing.isFile() && existing.size() == size)
        return QString();
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    m_placed = true;
    m_part.reset();
    return QString();
}

void CDownloadTransfer::removePart()
{
    if (!m_part)
        return;
    m_part->close();
    m_part->remove();
    m_part.reset();
}

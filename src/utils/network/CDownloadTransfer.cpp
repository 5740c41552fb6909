#include "utils/network/CDownloadTransfer.h"

#include "utils/network/CBoundedHttpReply.h"
#include "utils/network/CBoundedInflater.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/network/CNetworkThread.h"
#include "utils/network/CReadAheadBound.h"
#include "utils/text/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Which file a name leads to now; invalid when none.
CDownloadTransfer::FileId fileIdOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

CDownloadTransfer::FileId fileIdOf(const QFile &file)
{
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

// Removes what `path` names only while it is still the file `id` was taken
// of: a transfer let go on one lane may end after a new download of the same
// address, on another lane, put its own file under the same name.
void removeIfSame(const QString &path, const CDownloadTransfer::FileId &id)
{
    if (id.valid && fileIdOf(path) == id)
        QFile::remove(path);
}

} // namespace

CDownloadTransfer::CDownloadTransfer(CNetworkThread::Lane lane, const QString &path, qint64 maxBytes, const Resume &resume)
    : m_lane(lane)
    , m_path(path)
    , m_partPath(path.isEmpty() ? QString() : path + QStringLiteral(".part"))
    , m_maxBytes(maxBytes)
    , m_resume(resume)
    , m_ownsPart(resume.offset > 0)
    , m_partId(resume.offset > 0 ? fileIdOf(m_partPath) : FileId())
    , m_lastArrival(std::chrono::steady_clock::now())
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
    // outcome: the download ends as failed (superseded, under its floor),
    // and a file it placed would be nobody's, never counted.
    bool untaken = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        untaken = m_outcomeWaits;
    }
    if (untaken && m_placed)
        removeIfSame(m_path, m_partId);
    // A part kept for a resume that nobody took up is nobody's.
    if (untaken && m_keptPart)
        removeIfSame(m_partPath, m_partId);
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
                               : CNetworkThread::lane(m_lane).manager()->get(CReadAheadBound::requestFor(request));
    // The reader reads no further ahead than this: the body goes to the disk
    // as it comes instead of gathering in memory.
    if (CNetworkThread::isStudentFilesLane(m_lane))
        reply->setReadBufferSize(CFileDownloader::kReadBufferBytes);
    else
        CReadAheadBound::handTo(reply, CFileDownloader::kReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { readHeader(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeBody(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    connect(reply, SIGNAL(downloadProgress(qint64,qint64)), this, SLOT(reportProgress(qint64,qint64)));
}

void CDownloadTransfer::reportProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // Told of the whole file, the part taken up too.
    takeAnswer(m_reply);
    const qint64 arrived = bytesReceived;
    if (m_appending) {
        bytesReceived += m_resume.offset;
        if (bytesTotal >= 0)
            bytesTotal += m_resume.offset;
    }
    bool waits = false;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        m_activityReceived = bytesReceived;
        m_activityArrived = arrived;
        if (arrived - m_arrivedThen >= kMovingBytes) {
            m_lastArrival = std::chrono::steady_clock::now();
            m_arrivedThen = arrived;
        }
        m_activityResumable = resumable();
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

CDownloadTransfer::Activity CDownloadTransfer::activity() const
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    Activity activity;
    activity.received = m_activityReceived;
    activity.arrived = m_activityArrived;
    activity.resumable = m_activityResumable;
    activity.silentMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_lastArrival).count();
    return activity;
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

void CDownloadTransfer::takeAnswer(QNetworkReply *reply)
{
    if (m_answerTaken || !reply || reply != m_reply || !m_problem.isEmpty())
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return; // no header yet
    m_answerTaken = true;
    if (!isFileStatus(status)) {
        // Past the end of the file: it shrank since the part was written.
        if (status == 416 && m_resume.offset > 0)
            startOver(QStringLiteral("no range from byte %1").arg(m_resume.offset));
        return;
    }
    // A later resume asks for the rest of this version of the file, as it
    // was sent: unpacked, in ranges.
    const QByteArray etag = reply->rawHeader("ETag");
    m_validator = !etag.isEmpty() && !etag.startsWith("W/") ? etag : reply->rawHeader("Last-Modified");
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool packed = !coding.isEmpty() && coding != "identity";
    m_rangesServed = !packed && (status == 206 || reply->rawHeader("Accept-Ranges").toLower().contains("bytes"));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The whole file again (changed, or no ranges served) replaces the part
    // taken up, from its first byte.
    if (status != 206) {
        m_total = !packed && length.isValid() ? length.toLongLong() : -1;
        return;
    }
    if (m_resume.offset <= 0) {
        giveUp(QStringLiteral("a part of the file sent where the whole was asked for"));
        return;
    }
    // "bytes <first>-<last>/<whole>"
    const QByteArray range = reply->rawHeader("Content-Range").trimmed();
    const QByteArray span = range.startsWith("bytes ") ? range.mid(6) : QByteArray();
    const int dash = span.indexOf('-');
    const int slash = span.indexOf('/');
    bool firstOk = false;
    bool lastOk = false;
    bool wholeOk = false;
    const qint64 first = span.left(dash).toLongLong(&firstOk);
    const qint64 last = span.mid(dash + 1, slash - dash - 1).toLongLong(&lastOk);
    const qint64 whole = span.mid(slash + 1).toLongLong(&wholeOk);
    lastOk = lastOk && dash > 0 && slash > dash;
    const bool sameVersion = (etag.isEmpty() && reply->rawHeader("Last-Modified").isEmpty()) || m_validator == m_resume.validator;
    // The rest of the same file: from where the part ends to the end of a
    // file as long as the part's was (one that grew under the same date is
    // another version), in a body as long as the range, if it names one.
    const bool lengthFits = !length.isValid() || length.toLongLong() == last - first + 1;
    if (!firstOk || !lastOk || !wholeOk || first != m_resume.offset || last + 1 != whole || whole != m_resume.total
        || !lengthFits || packed || !sameVersion) {
        startOver(QStringLiteral("range answered as %1%2 for byte %3 on of %4")
                      .arg(QString::fromLatin1(range),
                           length.isValid() ? QStringLiteral(" in %1 bytes").arg(length.toLongLong()) : QString())
                      .arg(m_resume.offset)
                      .arg(m_resume.total));
        return;
    }
    if (whole > m_maxBytes) {
        giveUp(QStringLiteral("%1 bytes announced, over its bound of %2").arg(whole).arg(m_maxBytes));
        return;
    }
    // The bound counts the whole file.
    m_appending = true;
    m_total = whole;
    m_received = m_resume.offset;
    m_stored = m_resume.offset;
}

bool CDownloadTransfer::resumable() const
{
    return m_rangesServed && !m_validator.isEmpty() && m_total > 0;
}

void CDownloadTransfer::startOver(const QString &why)
{
    CLog::log(QStringLiteral("download %1 asked for whole again: %2")
                  .arg(OutsideText::quoted(m_reply ? m_reply->request().url().toString() : QString()), why),
              CLog::tag("CFileDownloader::startOver"));
    m_startOver = true;
    m_problem = why;
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

void CDownloadTransfer::standBack()
{
    // One that ended first reports as it ended.
    if (m_reported || m_standingBack)
        return;
    m_standingBack = true;
    if (m_reply && !m_reply->isFinished())
        m_reply->abort(); // reports in its finished slot
}

void CDownloadTransfer::takeBody(QNetworkReply *reply)
{
    takeAnswer(reply);
    if (reply != m_reply || !m_problem.isEmpty() || !reply->isOpen())
        return;
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    // A range is the rest of the file, not more.
    if (m_appending && available > m_total - m_received) {
        startOver(QStringLiteral("range answered past byte %1").arg(m_total));
        return;
    }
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
        // A body of its own goes into a new file: one under the name may
        // still be written by a transfer of the same address let go on
        // another lane, which would write into this one's bytes.
        if (!m_appending)
            ::unlink(QFile::encodeName(m_partPath).constData());
        const QIODevice::OpenMode mode = m_appending ? QIODevice::WriteOnly | QIODevice::Append
                                                     : QIODevice::WriteOnly | QIODevice::NewOnly;
        if (!part->open(mode)) {
            *problem = QStringLiteral("%1: %2").arg(part->fileName(), part->errorString());
            return false;
        }
        const FileId opened = fileIdOf(*part);
        if (m_appending && !(opened == m_partId)) {
            *problem = QStringLiteral("%1: not the part kept").arg(part->fileName());
            return false;
        }
        m_partId = opened;
        m_ownsPart = true;
        if (m_appending && part->size() != m_resume.offset) {
            *problem = QStringLiteral("%1: %2 bytes kept, %3 expected").arg(part->fileName()).arg(part->size()).arg(m_resume.offset);
            m_part = std::move(part);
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
    // A range ends where its Content-Range says, or it is none of the file.
    if (m_appending && m_problem.isEmpty() && reply->error() == QNetworkReply::NoError && m_received != m_total)
        startOver(QStringLiteral("range ended at byte %1 of %2").arg(m_received).arg(m_total));
    Outcome outcome;
    outcome.error = reply->error();
    outcome.errorString = reply->errorString();
    outcome.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A range's length counts after the part it was appended to.
    if (m_appending && outcome.announced.isValid())
        outcome.announced = outcome.announced.toLongLong() + m_resume.offset;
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
    outcome.startOver = m_startOver;
    outcome.stored = outcome.isWholeFile();
    if (outcome.stored) {
        outcome.storeProblem = store();
        outcome.stored = outcome.storeProblem.isEmpty();
    } else if (outcome.problem.isEmpty()) {
        outcome.gaveWay = m_standingBack;
        // Given way or failed midway (its connection lost, its body cut
        // short): kept where the rest can be asked for, in ranges of this
        // version. A part that is no file's body (an error page's) is none.
        if (m_part && m_stored > 0 && resumable() && isFileStatus(outcome.statusCode)
            && m_part->error() == QFileDevice::NoError) {
            m_part.reset();
            m_keptPart = true;
            m_ownsPart = false;
            outcome.resume.offset = m_stored;
            outcome.resume.validator = m_validator;
            outcome.resume.total = m_total;
        }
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
    // Another's file under the name is not this body.
    if (!(fileIdOf(m_partPath) == m_partId))
        return QStringLiteral("%1 is no longer this transfer's").arg(m_partPath);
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
    m_ownsPart = false;
    m_part.reset();
    return QString();
}

void CDownloadTransfer::removePart()
{
    if (m_part)
        m_part->close();
    // Written, or taken up with nothing written to it yet.
    if (m_part || m_ownsPart)
        removeIfSame(m_partPath, m_partId);
    m_part.reset();
    m_ownsPart = false;
}

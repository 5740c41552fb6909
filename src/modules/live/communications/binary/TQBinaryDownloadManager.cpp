#include "modules/live/communications/binary/TQBinaryDownloadManager.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/OutsideText.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

TQBinaryDownloadManager::TQBinaryDownloadManager(QObject *parent)
    : TQDrawBackgroundDownloader(parent)
{
}

TQBinaryDownloadManager::~TQBinaryDownloadManager() = default;

void TQBinaryDownloadManager::initMaterialDownloadTasks(bool reset)
{
    if (reset)
        tasks.clear();
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || course->course_materials.isEmpty())
        return;
    for (const MaterialDetailBean *material : course->course_materials) {
        if (material->mFileItems.empty())
            break;
        addMaterialTasks(*material);
    }
}

void TQBinaryDownloadManager::addMaterialTasks(const MaterialDetailBean &material)
{
    int index = 0;
    for (const FileBean &page : material.mFileItems) {
        const TaskKey key(material.materialId, index);
        if (!tasks.count(key)) {
            TQMaterialPageDownloadTask task;
            task.materialId = material.materialId;
            task.pageIndex = index;
            task.url = QString::fromStdString(page.fileUrl);
            task.state = fileAlreadyDownloaded(0, task.url) ? TQMaterialPageDownloadTask::kDownloaded
                                                             : TQMaterialPageDownloadTask::kWaiting;
            for (const FileBaseBean &extra : page.materialPageExtras)
                task.extraUrls.push_back(QString::fromStdString(extra.fileUrl));
            tasks.emplace(key, std::move(task));
        }
        ++index;
    }
}

bool TQBinaryDownloadManager::fileAlreadyDownloaded(int expectedSize, const QString &url)
{
    if (url.isEmpty())
        return false;
    const QFileInfo local(FileUtils::getResourceFileFromUrl(url));
    if (!local.isFile())
        return false;
    if (expectedSize > 0 && local.size() != expectedSize) {
        CLog::printf("TQBinaryDownloadManager::fileAlreadyDownloaded: file size difference %d in local, expect %d.",
                     int(local.size()), expectedSize);
        return false;
    }
    return true;
}

bool TQBinaryDownloadManager::downloadUrl(const QString &url)
{
    if (url.size() < 2)
        return false;
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const std::pair<qint64, int> page = course ? course->findMaterialPageByUrl(url) : std::pair<qint64, int>(-1, -1);
    if (page.first == -1 && page.second == -1)
        return downloadAdHocBinaryFile(url);
    return downloadMaterialPage(page.first, page.second);
}

bool TQBinaryDownloadManager::downloadMaterialPage(qint64 materialId, int page)
{
    currentMaterialId = materialId;
    currentPage = page;
    const TaskKey key(materialId, page);
    auto it = tasks.find(key);
    if (it == tasks.end()) {
        initMaterialDownloadTasks(false);
        it = tasks.find(key);
    }
    // The listing ends at a material without pages (one added from the
    // library comes after the course's videos): the page asked for is
    // fetched all the same, with the rest of its material.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    for (int i = 0; it == tasks.end() && course && i < course->course_materials.size(); ++i) {
        const MaterialDetailBean *material = course->course_materials.at(i);
        if (material->materialId == materialId && page >= 0 && std::size_t(page) < material->mFileItems.size()) {
            addMaterialTasks(*material);
            it = tasks.find(key);
        }
    }
    const bool result = it != tasks.end() && it->second.state == TQMaterialPageDownloadTask::kDownloaded;
    if (!result) {
        // Asked for again: a page whose last download failed may go again.
        if (it != tasks.end() && it->second.state == TQMaterialPageDownloadTask::kFailed)
            it->second.state = TQMaterialPageDownloadTask::kWaiting;
        startNextDownload();
    }
    return result;
}

void TQBinaryDownloadManager::startNextDownload()
{
    // The page shown goes at once, whatever the others' downloads do.
    const auto shown = tasks.find(TaskKey(currentMaterialId, currentPage));
    if (shown != tasks.end() && isTaskDownloadable(shown->second)) {
        startDownload(shown->second);
        makeRoomForShownPage();
    }
    // The others one at a time: the running one starts the next when it ends.
    if (pagesDownloading() > 0)
        return;
    if (TQMaterialPageDownloadTask *task = pickNextTask())
        startDownload(*task);
}

int TQBinaryDownloadManager::pagesDownloading() const
{
    return int(std::count_if(tasks.begin(), tasks.end(), [](const auto &entry) {
        return entry.second.state == TQMaterialPageDownloadTask::kDownloading;
    }));
}

void TQBinaryDownloadManager::makeRoomForShownPage()
{
    const TaskKey shown(currentMaterialId, currentPage);
    while (pagesDownloading() > kPageSlots) {
        TQMaterialPageDownloadTask *longest = nullptr;
        for (auto &entry : tasks) {
            TQMaterialPageDownloadTask &task = entry.second;
            if (entry.first != shown && task.state == TQMaterialPageDownloadTask::kDownloading
                && (!longest || task.downloadId < longest->downloadId))
                longest = &task;
        }
        if (!longest)
            return;
        CLog::log(QStringLiteral("page %1 of material %2 gives its download to page %3 of material %4")
                      .arg(longest->pageIndex)
                      .arg(longest->materialId)
                      .arg(currentPage)
                      .arg(currentMaterialId),
                  CLog::tag("makeRoomForShownPage", "TQBinaryDownloadManager"));
        // Waiting before its end is reported, which then leaves it waiting.
        longest->state = TQMaterialPageDownloadTask::kWaiting;
        cancelFile(longest->url);
    }
}

void TQBinaryDownloadManager::cancelFile(const QString &url)
{
    CFileDownloader::cancel(url);
}

bool TQBinaryDownloadManager::isTaskDownloadable(const TQMaterialPageDownloadTask &task)
{
    return task.state == TQMaterialPageDownloadTask::kWaiting;
}

int TQBinaryDownloadManager::pageCountOf(qint64 materialId)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return 0;
    for (const MaterialDetailBean *material : course->course_materials) {
        if (material->materialId == materialId)
            return int(material->mFileItems.size());
    }
    return 0;
}

TQMaterialPageDownloadTask *TQBinaryDownloadManager::pickNextTask()
{
    auto downloadable = [this](qint64 materialId, int page) -> TQMaterialPageDownloadTask * {
        const auto it = tasks.find(TaskKey(materialId, page));
        return it != tasks.end() && isTaskDownloadable(it->second) ? &it->second : nullptr;
    };
    // The page shown and the one after it.
    for (int page : {currentPage, currentPage + 1}) {
        if (TQMaterialPageDownloadTask *task = downloadable(currentMaterialId, page))
            return task;
    }
    // The first page of every material.
    for (auto &entry : tasks) {
        if (entry.first.second == 0 && isTaskDownloadable(entry.second))
            return &entry.second;
    }
    // The rest of the current material, onwards, then from its start.
    const int count = pageCountOf(currentMaterialId);
    for (int page = currentPage; page < count; ++page) {
        if (TQMaterialPageDownloadTask *task = downloadable(currentMaterialId, page))
            return task;
    }
    for (int page = 0; page <= currentPage; ++page) {
        if (TQMaterialPageDownloadTask *task = downloadable(currentMaterialId, page))
            return task;
    }
    // Everything else.
    for (auto &entry : tasks) {
        if (entry.first.second > 0 && isTaskDownloadable(entry.second))
            return &entry.second;
    }
    return nullptr;
}

void TQBinaryDownloadManager::startDownload(TQMaterialPageDownloadTask &task)
{
    CLog::printf("TQBinaryDownloadManager::startDownload materialId=%lld, pageNum=%d, url=%s",
                 static_cast<long long>(task.materialId), task.pageIndex, OutsideText::quoted(task.url).toUtf8().constData());
    if (task.url.isEmpty()) {
        CLog::error(QStringLiteral("url null, return"), CLog::tag("startDownload", "TQBinaryDownloadManager"));
        return;
    }
    task.state = TQMaterialPageDownloadTask::kDownloading;
    task.downloadId = ++downloadSessionId;
    // Copies: the fetch may report at once, and the slot may touch the map.
    const QString url = task.url;
    const std::vector<QString> extras = task.extraUrls;
    fetchFile(url, true);
    for (const QString &extra : extras) {
        if (extra.isEmpty())
            continue;
        CLog::log(QStringLiteral("download page extra %1").arg(OutsideText::quoted(extra)), CLog::tag("startDownload", "TQBinaryDownloadManager"));
        fetchFile(extra, false);
    }
}

void TQBinaryDownloadManager::fetchFile(const QString &url, bool pageFile)
{
    CFileDownloader *work = CFileDownloader::getDownloaderWork(url);
    work->setMaxBytes(maxBytesOf(url));
    if (pageFile) {
        connect(work, &CFileDownloader::filedownloader_downloaded_signal, this,
                &TQBinaryDownloadManager::bdManager_materialpage_downloaded_slot, Qt::UniqueConnection);
    } else {
        connect(work, &CFileDownloader::filedownloader_downloaded_signal, this,
                &TQBinaryDownloadManager::bdManager_downloaded_slot, Qt::UniqueConnection);
    }
    work->download(true);
}

void TQBinaryDownloadManager::bdManager_materialpage_downloaded_slot(QString fileUrl)
{
    CLog::printf("TQBinaryDownloadManager::bdManager_materialpage_downloaded_slot finished. mDownloadSessionId=%d, "
                 "url=%s",
                 downloadSessionId, OutsideText::quoted(fileUrl).toUtf8().constData());
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const std::pair<qint64, int> page = course ? course->findMaterialPageByUrl(fileUrl) : std::pair<qint64, int>(-1, -1);
    if (page.first >= 0 && page.second >= 0) {
        const auto it = tasks.find(page);
        if (it != tasks.end()) {
            // The downloader reports failures too: only a file counts. A page
            // that gave its slot to the page shown waits its turn again.
            if (!CFileDownloader::getDownloadedFile(fileUrl).isEmpty())
                it->second.state = TQMaterialPageDownloadTask::kDownloaded;
            else if (it->second.state == TQMaterialPageDownloadTask::kDownloading)
                it->second.state = TQMaterialPageDownloadTask::kFailed;
        }
    }
    startNextDownload();
    emit bdManager_handleBinaryDownloaded_signal(fileUrl);
}

bool TQBinaryDownloadManager::downloadAdHocBinaryFile(const QString &url)
{
    if (url.size() < 2 || !url.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return false;
    if (!CFileDownloader::getDownloadedFile(url).isEmpty()) {
        emit bdManager_handleBinaryDownloaded_signal(url);
        return true;
    }
    CLog::printf("TQBinaryDownloadManager::downloadAdHocBinaryFile need to download %s", OutsideText::quoted(url).toUtf8().constData());
    fetchFile(url, false);
    return true;
}

namespace {

// A student's cached picture whose file is no picture (an error page served
// as the file) is removed: it would pass for the picture on every later ask.
// A picture the class refuses (its format, its size) is kept: fetching it
// again would bring the same, and the view that asked for it says why. Only
// the students' own files: the class's file of the same address is never
// looked at.
bool keepCachedPicture(const QString &url)
{
    const QString local = CStudentFileCache::downloadedFile(url);
    if (local.isEmpty())
        return false;
    // Its first bytes alone say whether it is a picture (read at most a
    // header's worth here, on the GUI thread, at the end of every student's
    // download); one its reader cannot read, or whose header goes on past
    // them, is kept: the view that shows it has it judged whole on the
    // loader's thread.
    const CPictureLoader::Result header = CPictureLoader::examineFileHeader(local);
    if (header.outcome != CPictureLoader::Outcome::Unreadable || header.unreadablePicture())
        return true;
    CLog::error(QStringLiteral("%1 is no picture, removed from the cache").arg(OutsideText::quoted(url)),
                CLog::tag("keepCachedPicture", "TQBinaryDownloadManager"));
    CStudentFileCache::remove(url);
    return false;
}

QString studentKey(const QString &owner, const QString &purpose)
{
    return owner + QLatin1Char('\n') + purpose;
}

} // namespace

bool TQBinaryDownloadManager::downloadStudentUrl(const QString &url, const QString &owner, const QString &purpose)
{
    if (url.size() < 2 || !url.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return false;
    latestStudentUrls[studentKey(owner, purpose)] = url;
    proxyRefusedUrls.erase(studentKey(owner, purpose));
    StudentFetch &fetch = studentFetches[url];
    fetch.owner = owner;
    fetch.purpose = purpose;
    fetch.failures = 0;
    ++fetch.round; // a retry still pending for an earlier ask is void
    if (keepCachedPicture(url)) {
        studentFetches.erase(url);
        emit bdManager_handleBinaryDownloaded_signal(url);
        return true;
    }
    fetchStudentFile(url);
    return true;
}

bool TQBinaryDownloadManager::isLatestStudentUrl(const QString &url, const StudentFetch &fetch) const
{
    const auto it = latestStudentUrls.find(studentKey(fetch.owner, fetch.purpose));
    return it != latestStudentUrls.end() && it->second == url;
}

void TQBinaryDownloadManager::fetchStudentFile(const QString &url)
{
    const auto it = studentFetches.find(url);
    if (it == studentFetches.end())
        return;
    it->second.failed = false;
    it->second.error = QNetworkReply::NoError;
    CFileDownloader *work = CFileDownloader::getOwnerDownloaderWork(url, it->second.owner, it->second.purpose);
    work->setMaxBytes(kAddressMaxBytes);
    work->setRetries(kStudentRetries);
    connect(work, &CFileDownloader::filedownloader_downlaoded_failed_signal, this,
            &TQBinaryDownloadManager::bdManager_student_failed_slot, Qt::UniqueConnection);
    connect(work, &CFileDownloader::filedownloader_downloaded_signal, this,
            &TQBinaryDownloadManager::bdManager_student_downloaded_slot, Qt::UniqueConnection);
    work->download(true);
}

void TQBinaryDownloadManager::bdManager_student_downloaded_slot(QString fileUrl)
{
    const auto it = studentFetches.find(fileUrl);
    if (it == studentFetches.end()) {
        emit bdManager_handleBinaryDownloaded_signal(fileUrl);
        return;
    }
    StudentFetch &fetch = it->second;
    const bool stored = keepCachedPicture(fileUrl);
    const bool proxyRefused = fetch.failed && fetch.error == QNetworkReply::ProxyAuthenticationRequiredError;
    // A failed fetch has had its tries; a superseded address is reported as
    // it ended, never asked for again.
    if (!stored && !fetch.failed && isLatestStudentUrl(fileUrl, fetch) && fetch.failures < kStudentRetries) {
        const int delayMs = kStudentRetryMs << fetch.failures;
        ++fetch.failures;
        CLog::log(QStringLiteral("download %1 of %2 is no picture, asked again (%3) in %4 ms")
                      .arg(OutsideText::quoted(fileUrl), fetch.owner)
                      .arg(fetch.failures + 1)
                      .arg(delayMs),
                  CLog::tag("bdManager_student_downloaded_slot", "TQBinaryDownloadManager"));
        const int round = fetch.round;
        QTimer::singleShot(delayMs, this, [this, fileUrl, round] {
            const auto again = studentFetches.find(fileUrl);
            if (again == studentFetches.end() || again->second.round != round)
                return;
            if (isLatestStudentUrl(fileUrl, again->second)) {
                fetchStudentFile(fileUrl);
                return;
            }
            studentFetches.erase(again);
            emit bdManager_handleBinaryDownloaded_signal(fileUrl);
        });
        return;
    }
    if (proxyRefused && isLatestStudentUrl(fileUrl, fetch))
        proxyRefusedUrls[studentKey(fetch.owner, fetch.purpose)] = fileUrl;
    studentFetches.erase(it);
    emit bdManager_handleBinaryDownloaded_signal(fileUrl);
}

void TQBinaryDownloadManager::bdManager_student_failed_slot(QString fileUrl, QNetworkReply::NetworkError error)
{
    const auto it = studentFetches.find(fileUrl);
    if (it == studentFetches.end())
        return;
    it->second.failed = true;
    it->second.error = error;
}

bool TQBinaryDownloadManager::proxyAskedForPassword(const QString &url) const
{
    return std::any_of(proxyRefusedUrls.begin(), proxyRefusedUrls.end(),
                       [&url](const std::pair<const QString, QString> &refused) { return refused.second == url; });
}

void TQBinaryDownloadManager::bdManager_downloaded_slot(QString fileUrl)
{
    CLog::printf("TQBinaryDownloadManager::bdManager_downloaded_slot finished. url=%s", OutsideText::quoted(fileUrl).toUtf8().constData());
    emit bdManager_handleBinaryDownloaded_signal(fileUrl);
}

QString TQBinaryDownloadManager::studentPictureFile(const QString &url)
{
    const QString own = CStudentFileCache::downloadedFile(url);
    return own.isEmpty() ? FileUtils::getResourceFileFromUrl(url) : own;
}

QString TQBinaryDownloadManager::cachePathOf(const QString &url) const
{
    return studentsPictures ? studentPictureFile(url) : TQDrawBackgroundDownloader::cachePathOf(url);
}

bool TQBinaryDownloadManager::redownloadUrl(const QString &url)
{
    // A student's address is his to send again; the class neither removes
    // nor fetches it.
    if (studentsPictures) {
        CLog::log(QStringLiteral("%1 not fetched again for the review").arg(OutsideText::quoted(url)),
                  CLog::tag("redownloadUrl", "TQBinaryDownloadManager"));
        return false;
    }
    // Refused, the file stays: it may serve once the reason it was found
    // unusable has passed.
    int &count = redownloadCounts[url];
    if (count >= kMaxRedownloads) {
        CLog::error(QStringLiteral("redownload times too much"), CLog::tag("redownloadUrl", "TQBinaryDownloadManager"));
        return false;
    }
    ++count;
    const QString local = FileUtils::getResourceFileFromUrl(url);
    if (QFileInfo::exists(local) && !QFile::remove(local))
        CLog::error(QStringLiteral("remove %1 failed").arg(local), CLog::tag("redownloadUrl", "TQBinaryDownloadManager"));
    // The page's file is gone: its task must not claim it any longer, or the
    // page would never be fetched again.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const std::pair<qint64, int> page = course ? course->findMaterialPageByUrl(url) : std::pair<qint64, int>(-1, -1);
    const auto it = tasks.find(page);
    if (it != tasks.end() && it->second.state != TQMaterialPageDownloadTask::kDownloading)
        it->second.state = TQMaterialPageDownloadTask::kWaiting;
    if (page.first == -1 && page.second == -1)
        return downloadAdHocBinaryFile(url);
    // Fetched or fetching: the page's task tells the layer when it ends.
    // Its "already there" answer is not this one's: a false here would tell
    // the teacher the picture cannot be had while it is on its way.
    downloadMaterialPage(page.first, page.second);
    return tasks.find(page) != tasks.end();
}

qint64 TQBinaryDownloadManager::maxBytesOf(const QString &url)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const std::string wanted = url.toStdString();
    const FileBaseBean *listed = nullptr;
    const auto look = [&](const FileBaseBean &file) {
        if (!listed && file.fileUrl == wanted)
            listed = &file;
    };
    for (const MaterialDetailBean *material : course ? course->course_materials : QList<MaterialDetailBean *>()) {
        for (const FileBean &page : material->mFileItems) {
            look(page);
            for (const FileBaseBean &extra : page.materialPageExtras)
                look(extra);
            for (const Correlation &note : page.correlations)
                look(note.data);
        }
    }
    if (!listed)
        return kAddressMaxBytes;
    bool ok = false;
    const qint64 size = QString::fromStdString(listed->fileSize).trimmed().toLongLong(&ok);
    if (!ok || size <= 0)
        return kUnsizedCourseFileMaxBytes;
    const qint64 clamped = std::min(size, CFileDownloader::kDefaultMaxBytes);
    return std::min(CFileDownloader::kDefaultMaxBytes, clamped + clamped / 4 + kListedSizeMarginBytes);
}

const TQMaterialPageDownloadTask *TQBinaryDownloadManager::taskOf(qint64 materialId, int pageIndex) const
{
    const auto it = tasks.find(TaskKey(materialId, pageIndex));
    return it == tasks.end() ? nullptr : &it->second;
}

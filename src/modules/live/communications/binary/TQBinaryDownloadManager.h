#pragma once

#include "modules/live/communications/binary/TQMaterialPageDownloadTask.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawBackgroundDownloader.h"

#include <QNetworkReply>
#include <QString>

#include <map>
#include <utility>

class MaterialDetailBean;

// Brings course pages and other files into the download cache through the
// file downloader and says when one is there
// (bdManager_handleBinaryDownloaded_signal, inherited). The page asked for
// last (the page shown) is fetched at once, whatever other pages' downloads
// do; the others are fetched one at a time while no page downloads, the
// next one first, then page 0 of every material, then the rest of the
// current material, then everything else. At most kPageSlots pages download
// at once: beyond that the page shown takes the slot of the one that has run
// longest, which waits its turn again. Other files are fetched on request.
// Every download has a bound of bytes (maxBytesOf). GUI thread only.
class TQBinaryDownloadManager : public TQDrawBackgroundDownloader,
                                public TQBroadCastDrawDataSourceInterface::BinaryDownloadManager
{
    Q_OBJECT

public:
    // Downloads of one URL asked for again by redownloadUrl, at most.
    static constexpr int kMaxRedownloads = 5;
    // Pages downloading at once, at most: the page shown and one other.
    static constexpr int kPageSlots = 2;
    // The bound of an address a student names, and of one the course does
    // not list: pictures and homework.
    static constexpr qint64 kAddressMaxBytes = 32LL * 1024 * 1024;
    // The bound of a file the course lists without a size.
    static constexpr qint64 kUnsizedCourseFileMaxBytes = 256LL * 1024 * 1024;
    // Added to the size the course lists for a file, with a quarter of it.
    static constexpr qint64 kListedSizeMarginBytes = 1024 * 1024;

    explicit TQBinaryDownloadManager(QObject *parent = nullptr);
    ~TQBinaryDownloadManager() override;

    // Builds the page tasks of the current course's materials (reset: from
    // scratch). Starts nothing.
    void initMaterialDownloadTasks(bool reset);
    // A page of the current course: true when its file is at hand, false
    // when it was requested (the signal follows). Any other URL: true when
    // the request was taken, false for a URL that is too short or no web URL.
    bool downloadUrl(const QString &url) override;
    // A picture address a student sent (`owner`: his id): fetched into the
    // students' files (CFileDownloader::getOwnerDownloaderWork), apart from
    // the class's file of the same address, within his share of the
    // download queue, and dropped when a later one of the same owner and
    // `purpose` comes. A failed fetch is tried again kStudentRetries times by
    // the file downloader, which goes on from what came
    // (CFileDownloader::setRetries); a body that came whole but is no
    // picture (removed from the cache) is asked for again kStudentRetries
    // times after kStudentRetryMs, doubled each time, before it is
    // reported. False for a URL that is too short or no web URL; the signal
    // follows otherwise, with the picture in the cache or, after the last
    // failure, nothing there. A fetch that a proxy refused for want of its
    // password is not tried again: the proxy would answer the same.
    bool downloadStudentUrl(const QString &url, const QString &owner, const QString &purpose);
    // Whether the student's address `url`, reported without a file, failed
    // because the proxy on the way asks for a password (until its owner's
    // next address for the same purpose).
    bool proxyAskedForPassword(const QString &url) const;
    static constexpr int kStudentRetries = 3;
    static constexpr int kStudentRetryMs = 500;
    // Removes the cached file and downloads it again, at most five times
    // per URL in the manager's life; false when refused, the file kept.
    // Refused always by a manager of students' pictures.
    bool redownloadUrl(const QString &url) override;
    // The homework review board's manager: at an address a student sent it
    // shows his file (studentPictureFile), and it fetches nothing again (the
    // review fetches students' pictures itself).
    void showStudentsPictures() { studentsPictures = true; }
    QString cachePathOf(const QString &url) const override;
    // The student's file of `url` when there is one, else the class's cache
    // path of it (a copy the teacher uploaded).
    static QString studentPictureFile(const QString &url);
    // The most bytes a download of `url` (no student's) may bring: the size
    // the current course lists for it with its margin (never over
    // CFileDownloader::kDefaultMaxBytes), kUnsizedCourseFileMaxBytes for a
    // listed file without a size, kAddressMaxBytes for any other address.
    static qint64 maxBytesOf(const QString &url);
    // A file is at the URL's cache path (of `expectedSize` bytes unless 0).
    bool fileAlreadyDownloaded(int expectedSize, const QString &url);

    // The task of a page; null when there is none.
    const TQMaterialPageDownloadTask *taskOf(qint64 materialId, int pageIndex) const;
    int taskCount() const { return int(tasks.size()); }

public slots:
    void bdManager_downloaded_slot(QString fileUrl);
    void bdManager_materialpage_downloaded_slot(QString fileUrl);
    void bdManager_student_downloaded_slot(QString fileUrl);
    void bdManager_student_failed_slot(QString fileUrl, QNetworkReply::NetworkError error);

protected:
    // Starts the file downloader on `url`, within maxBytesOf(url); its end
    // reaches the page slot (pageFile) or the other one.
    virtual void fetchFile(const QString &url, bool pageFile);
    // Ends the download of `url` under way as failed.
    virtual void cancelFile(const QString &url);

private:
    using TaskKey = std::pair<qint64, int>;

    bool downloadMaterialPage(qint64 materialId, int page);
    // Adds the tasks of a material's pages that have none yet.
    void addMaterialTasks(const MaterialDetailBean &material);
    bool downloadAdHocBinaryFile(const QString &url);
    void startNextDownload();
    // Page downloads under way.
    int pagesDownloading() const;
    // Gives the slot of the longest-running other page to the page shown,
    // while more than kPageSlots pages download.
    void makeRoomForShownPage();
    TQMaterialPageDownloadTask *pickNextTask();
    static bool isTaskDownloadable(const TQMaterialPageDownloadTask &task);
    void startDownload(TQMaterialPageDownloadTask &task);
    // The page count of a material of the current course; 0 when unknown.
    static int pageCountOf(qint64 materialId);

    bool studentsPictures = false;
    int downloadSessionId = 1000;
    qint64 currentMaterialId = 0;
    int currentPage = 0;
    std::map<QString, int> redownloadCounts;
    // A student's picture on its way: whose, what for, the tries so far and
    // which request of it the pending retry belongs to.
    struct StudentFetch
    {
        QString owner;
        QString purpose;
        int failures = 0; // bodies that were no picture
        int round = 0;
        bool failed = false; // the current fetch failed, its tries spent
        QNetworkReply::NetworkError error = QNetworkReply::NoError; // of its last try
    };
    std::map<QString, StudentFetch> studentFetches;
    // The latest address of each owner and purpose ("owner\npurpose").
    std::map<QString, QString> latestStudentUrls;
    // Of each owner and purpose, the address a proxy refused for want of a
    // password, when that was how its fetch ended.
    std::map<QString, QString> proxyRefusedUrls;
    // Whether `url` is the latest of its owner and purpose.
    bool isLatestStudentUrl(const QString &url, const StudentFetch &fetch) const;
    void fetchStudentFile(const QString &url);
    std::map<TaskKey, TQMaterialPageDownloadTask> tasks;
};

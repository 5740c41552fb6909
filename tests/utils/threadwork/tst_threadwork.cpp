// The background worker: cache sizes and cache removal on real folders, and
// the log push against the local stand-in. Every job ends its thread; a
// pack leaves only after the service accepted it; clearing the cache keeps
// the recordings that still wait for their upload.
#include "StandInService.h"
#include "UploadParts.h"

#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "modules/login/UserService.h"
#include "common/uploadfile/UploadFileViewModel.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CHttpClient.h"
#include "utils/log/CLog.h"
#include "utils/CThreadWork.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets a Reply be a column of a test table, as the rows of failedLogPackIsSentAgain_data need.
Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

// One report of either job. Removal reports carry no size, so it stays 0 for them; isEnd marks the
// last report of a job.
struct Progress
{
    QString folder;
    int count = 0;
    qlonglong size = 0;
    bool isEnd = false;
};

// Creates missing parent folders, replaces what the file held, and returns true just when all
// bytes were written. The size passes through an int, so it must fit one.
bool writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(int(size), 'c')) == size;
}

enum Job { kSizes, kRemoval };

// Runs one job to its end; empty when it did not end, or its thread did not.
QList<Progress> runJob(Job job, const QStringList &folders)
{
    CThreadWork worker;
    QList<Progress> reports;
    // The worker object belongs to the test's thread, so reports sent from its running thread are
    // queued and handled here by the event loop. The list therefore needs no lock.
    QObject::connect(&worker, &CThreadWork::calculateFloderSizeProgress_signal, &worker,
                     [&](QString folder, int count, qlonglong size, bool isEnd) {
                         reports << Progress{folder, count, size, isEnd};
                     });
    QObject::connect(&worker, &CThreadWork::removeFloderProgress_signal, &worker,
                     [&](QString folder, int count, bool isEnd) { reports << Progress{folder, count, 0, isEnd}; });
    if (job == kSizes)
        worker.calculateFloderSize(folders);
    else
        worker.removeFloders(folders);
    // qWaitFor keeps the event loop going, without which the queued reports would not arrive. On a
    // timeout the list comes back empty, which the callers check.
    if (!QTest::qWaitFor([&] { return !reports.isEmpty() && reports.last().isEnd; }, 10000))
        return {};
    // The thread is over once the job is.
    if (!QTest::qWaitFor([&] { return worker.isFinished(); }, 5000))
        return {};
    return reports;
}

// Returns paths relative to the folder, hidden files included, sorted because the iterator
// promises no order. A folder that does not exist gives an empty list, so it also serves after a
// removal.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    found.sort();
    return found;
}

} // namespace

class TestThreadWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // init and cleanup surround each test, and each row of a test that has a table.
    void init();
    void cleanup();

    void sizeOfTrees_data();
    void sizeOfTrees();
    void removalClearsCacheButKeepsWaitingRecordings();
    void removalProgressAndParents();
    void linksAreNeverFollowed();
    void destroyingARunningWorker();

    void logPushSendsThePackAndEnds();
    void failedLogPackIsSentAgain_data();
    void failedLogPackIsSentAgain();
    void logPushWithoutViewModelEndsAtOnce();
    void destroyingAWorkerWhilePushing();

private:
    // Returns the file names of the packs that reached the service, in the order of the requests.
    QStringList runLogPush(UploadFileViewModel &model);
    static void countSuccesses(UploadFileViewModel &model, int *successes);

    StandInService m_service;
    CommonService m_commonService;
    CourseService m_courseService;
    UserService m_userService;
};

void TestThreadWork::initTestCase()
{
    QVERIFY(m_service.listen());
    // Points the API at the local service. listen() has to come first, because the address is not
    // settled before it.
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
}

void TestThreadWork::init()
{
    // The service is shared by all tests. A reply still queued would answer the next test's
    // request, and old requests would spoil its counts.
    m_service.clearReplies();
    m_service.clearRequests();
}

void TestThreadWork::cleanup()
{
    // No HTTP client may outlive a test. The check is repeated for a while, since clients can
    // still be winding down in the event loop.
    QTRY_COMPARE(CHttpClient::poolSize(), 0);
}

void TestThreadWork::sizeOfTrees_data()
{
    // Files per folder, their sizes, and the progress expected before the end.
    QTest::addColumn<QList<int>>("filesPerFolder");
    // The size of the first file in a folder; each further one is a byte larger.
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QList<int>>("progressCounts");
    // 43 files stay below the first hundred. The empty folder in the middle must neither stop the
    // walk nor add to the count.
    QTest::newRow("few entries: only the end") << QList<int>{3, 0, 40} << 17 << QList<int>{};
    // The count runs on across folders: the report at 200 comes at the 70th file of the second
    // folder, after the 130 of the first.
    QTest::newRow("every hundredth entry") << QList<int>{130, 120} << 5 << QList<int>{100, 200};
    // The hundredth file is also the last, and still gives two reports: one for the progress and
    // one for the end.
    QTest::newRow("one folder of 100") << QList<int>{100} << 1 << QList<int>{100};
}

void TestThreadWork::sizeOfTrees()
{
    QFETCH(QList<int>, filesPerFolder);
    QFETCH(int, fileSize);
    QFETCH(QList<int>, progressCounts);
    QTemporaryDir root;
    QStringList folders;
    qint64 total = 0;
    int count = 0;
    for (int f = 0; f < filesPerFolder.size(); ++f) {
        const QString folder = root.filePath(QStringLiteral("folder%1").arg(f));
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder[f]; ++i) {
            // Hidden files and nested folders count like any other entry.
            const QString name = i % 7 == 0 ? QStringLiteral(".hidden%1").arg(i)
                                            : QStringLiteral("sub%1/file%2").arg(i % 3).arg(i);
            // Sizes differ so that a skipped or doubled file shows in the total. In the row of 100
            // files they run from 1 to 100 bytes, 5050 in all.
            QVERIFY(writeFile(folder + '/' + name, fileSize + i));
            total += fileSize + i;
            ++count;
        }
        folders << folder;
    }

    const QList<Progress> reports = runJob(kSizes, folders);
    QVERIFY(!reports.isEmpty());
    // One more than the expected progress, for the closing report.
    QCOMPARE(reports.size(), progressCounts.size() + 1);
    const Progress end = reports.last();
    // Just the files are counted; the "sub" folders made along the way are not.
    QCOMPARE(end.count, count);
    QCOMPARE(end.size, total);
    QCOMPARE(end.folder, folders.last());
    qlonglong previous = 0;
    for (int i = 0; i < progressCounts.size(); ++i) {
        QVERIFY(!reports[i].isEnd);
        QCOMPARE(reports[i].count, progressCounts[i]);
        // The running total: at least what the counted files hold, never
        // more than the whole, never less than before.
        QVERIFY(reports[i].size >= qlonglong(reports[i].count) * fileSize);
        QVERIFY(reports[i].size <= total);
        QVERIFY(reports[i].size >= previous);
        previous = reports[i].size;
    }
}

void TestThreadWork::removalClearsCacheButKeepsWaitingRecordings()
{
    // The waiting recording and the one in the recording folder must survive; the five files
    // written after them must go.
    const QString waiting = FileUtils::getRecordDir() + "/7_11_101_1700000000123.mp4";
    const QString recording = FileUtils::getRecordingDir() + "/7_11_101_1700000009999.mp4";
    QVERIFY(writeFile(waiting, 4096));
    QVERIFY(writeFile(recording, 2048));
    QVERIFY(writeFile(FileUtils::getRecordCacheDir() + "/7_11_100_1600000000000.mp4", 3000));
    QVERIFY(writeFile(FileUtils::getRecordTempDir() + "/broken.mp4", 100));
    QVERIFY(writeFile(FileUtils::getResourceDir() + "/ab/cd/ef/abcdef", 10));
    const QString readOnly = FileUtils::getResourceDir() + "/12/34/56/123456";
    QVERIFY(writeFile(readOnly, 10));
    // Neither a read-only file nor a folder without write permission may stop the removal. On Unix
    // it is the folder's permission that decides whether the entries in it can be deleted.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    const QString lockedFolder = FileUtils::getResourceDir() + "/locked";
    QVERIFY(writeFile(lockedFolder + "/.hidden", 10));
    QVERIFY(QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // The count leaves out what the removal keeps, so both end on the same figure.
    const QList<Progress> sizes = runJob(kSizes, FileUtils::getCacheDirs());
    QVERIFY(!sizes.isEmpty());
    // One cached recording, one temporary one and three small resource files. The two kept
    // recordings would have made it 7.
    QCOMPARE(sizes.last().count, 5);
    QCOMPARE(sizes.last().size, qlonglong(3000 + 100 + 3 * 10));

    const QList<Progress> reports = runJob(kRemoval, FileUtils::getCacheDirs());
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last().count, 5);
    QCOMPARE(reports.last().folder, FileUtils::getCacheDirs().last());

    // The recordings are untouched, the rest of the cache is gone.
    QCOMPARE(FileUtils::getFileSize(waiting), 4096);
    QCOMPARE(FileUtils::getFileSize(recording), 2048);
    // Looks for remaining files rather than for the folders, since a folder may be either empty or
    // gone.
    for (const QString &folder : {FileUtils::getResourceDir(), FileUtils::getRecordCacheDir(),
                                  FileUtils::getRecordTempDir()})
        QCOMPARE(filesBelow(folder), QStringList());
    QVERIFY(QDir(FileUtils::getAppDataDir()).exists());
}

void TestThreadWork::removalProgressAndParents()
{
    // 240 files in four folders below <data>/Resource/a/b: a report after
    // the folder that passed 100 and the one that passed 200, then the end;
    // "b" goes, and so do "a" and "Resource", left empty.
    const QString resource = FileUtils::getResourceDir();
    // The remainder by 4 puts 60 files in each folder. Resource must hold nothing else, or it
    // would not be left empty.
    for (int i = 0; i < 240; ++i)
        QVERIFY(writeFile(QStringLiteral("%1/a/b/%2/f%3").arg(resource).arg(i % 4).arg(i), 1));
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath("keep/walked/f"), 1));

    const QString walked = resource + "/a/b";
    const QList<Progress> reports = runJob(kRemoval, {walked, outside.filePath("keep/walked")});
    QCOMPARE(reports.size(), 3);
    // The count is looked at after each folder: 60, 120, 180, 240. The first value past 100 is 120
    // and the first past 200 is 240.
    QCOMPARE(reports[0].count, 120);
    QCOMPARE(reports[0].folder, walked);
    QCOMPARE(reports[1].count, 240);
    QVERIFY(reports[2].isEnd);
    // The end report adds the single file of the second walked folder to the 240.
    QCOMPARE(reports[2].count, 241);
    QVERIFY(!QFileInfo::exists(resource + "/a"));
    QVERIFY(!QFileInfo::exists(resource));
    // Clearing empty parents stops at the data folder, which stays even when nothing is left in
    // Resource.
    QVERIFY(QDir(FileUtils::getAppDataDir()).exists());
    // Outside the data folder only the walked folder itself goes.
    QVERIFY(!QFileInfo::exists(outside.filePath("keep/walked")));
    QVERIFY(QDir(outside.filePath("keep")).exists());
}

void TestThreadWork::linksAreNeverFollowed()
{
    QTemporaryDir outside;
    // The link targets are large and lie outside the cache, so following a link would show at once
    // in the size or in the loss of the file.
    QVERIFY(writeFile(outside.filePath("precious/notes.txt"), 5000));
    const QString cache = FileUtils::getResourceDir() + "/links";
    QVERIFY(writeFile(cache + "/own", 7));
    QVERIFY(QFile::link(outside.filePath("precious"), cache + "/to-folder"));
    QVERIFY(QFile::link(outside.filePath("precious/notes.txt"), cache + "/to-file"));

    const QList<Progress> sizes = runJob(kSizes, {cache});
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.last().count, 3);
    // The file and both links count as entries, but the links add no bytes: just the 7 of "own"
    // remain.
    QCOMPARE(sizes.last().size, 7);

    const QList<Progress> removed = runJob(kRemoval, {cache});
    QVERIFY(!removed.isEmpty());
    QCOMPARE(removed.last().count, 3);
    QVERIFY(!QFileInfo::exists(cache));
    // Removal deletes the links themselves and leaves what they point to.
    QCOMPARE(FileUtils::getFileSize(outside.filePath("precious/notes.txt")), 5000);
}

void TestThreadWork::destroyingARunningWorker()
{
    QTemporaryDir root;
    // 50 folders of 40 files each, to give the walk enough work that it is likely still under way
    // when the worker is deleted.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(writeFile(root.filePath(QStringLiteral("d%1/f%2").arg(i % 50).arg(i)), 1));
    auto *worker = new CThreadWork;
    worker->removeFloders({root.path()});
    // The destructor stops the walk and waits: deleting a running QThread
    // would abort the process.
    delete worker;
}

QStringList TestThreadWork::runLogPush(UploadFileViewModel &model)
{
    CThreadWork worker;
    // The view model has to be set before the start, as a worker without one ends without sending.
    // The model belongs to the caller and outlives this worker.
    worker.setUploadViewModel(&model);
    worker.start();
    // The worker ends by itself once every request has answered.
    if (!QTest::qWaitFor([&] { return worker.isFinished(); }, 15000))
        return {QStringLiteral("worker still running")};
    // On a timeout the message above is the list's only entry, so the callers' checks of names or
    // counts fail on it.
    QStringList sent;
    for (const auto &request : m_service.requestsTo(ApiPaths::kPushCourseScheduleStudentLog))
        sent << QString::fromUtf8(UploadParts::fileParts(request).value("course_log").fileName);
    return sent;
}

void TestThreadWork::countSuccesses(UploadFileViewModel &model, int *successes)
{
    // The model is also the context object, so the connection ends with it. The counter is the
    // caller's own variable, which must stay valid while the signal can arrive.
    connect(&model, &UploadFileViewModel::pushCourseLogSuccess, &model, [successes](QJsonObject &) { ++*successes; });
}

void TestThreadWork::logPushSendsThePackAndEnds()
{
    CLog::log(QStringLiteral("a line for the pack"));
    // A crash dump in its folder changes the pack's name: the suffix checked below depends on it.
    QVERIFY(writeFile(FileUtils::getDmpDir() + "/2024_01_02_03_04_05.dmp", 1024));
    UploadFileViewModel model(&m_commonService, &m_courseService);
    int successes = 0;
    countSuccesses(model, &successes);

    const QStringList sent = runLogPush(model);
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().startsWith("ZiraverUroruvo") && sent.first().endsWith("_with_crash.zip"),
             qPrintable(sent.first()));
    // The success signal may reach this thread after the worker has finished, so it is waited for
    // rather than read once.
    QTRY_COMPARE(successes, 1);
    QCOMPARE(UploadFileViewModel::waitingLogPacks(), QStringList());
    // The dump leaves its folder with the accepted pack, so it is not sent a second time.
    QCOMPARE(filesBelow(FileUtils::getDmpDir()), QStringList());
}

void TestThreadWork::failedLogPackIsSentAgain_data()
{
    QTest::addColumn<StandInService::Reply>("refusal");
    QTest::newRow("service refuses") << StandInService::Reply::failure(500, QStringLiteral("busy"));
    StandInService::Reply cut = StandInService::Reply::ok();
    // A success reply whose connection drops after five bytes. An incomplete answer must not count
    // as acceptance.
    cut.dropAfterBytes = 5;
    QTest::newRow("reply cut short") << cut;
    QTest::newRow("not the service") << StandInService::Reply::raw("<html>gateway</html>", 502);
}

void TestThreadWork::failedLogPackIsSentAgain()
{
    QFETCH(StandInService::Reply, refusal);
    // A pack left by an earlier test or row would be sent too and break the counts of one and two
    // below.
    for (const QString &pack : UploadFileViewModel::waitingLogPacks())
        QFile::remove(pack);
    CLog::log(QStringLiteral("a line for the first pack"));
    // One refusal is queued, for the first push; the second push gets the service's ordinary
    // reply.
    m_service.queueReply(ApiPaths::kPushCourseScheduleStudentLog, refusal);
    UploadFileViewModel model(&m_commonService, &m_courseService);
    int successes = 0;
    countSuccesses(model, &successes);

    const QStringList first = runLogPush(model);
    QCOMPARE(first.size(), 1);
    // Leaves time for a late success signal, so that the zero below means more than that none had
    // come yet.
    QTest::qWait(50);
    QCOMPARE(successes, 0);
    // The refused pack is kept, whole.
    const QStringList waiting = UploadFileViewModel::waitingLogPacks();
    QCOMPARE(waiting.size(), 1);
    // The kept file has the name it was sent under, which is how the next push is recognised as
    // sending the same pack.
    QCOMPARE(QFileInfo(waiting.first()).fileName(), first.first());
    QVERIFY(FileUtils::getFileSize(waiting.first()) > 0);

    // The next push sends it again beside the new pack, and both go once accepted.
    m_service.clearRequests();
    CLog::log(QStringLiteral("a line for the second pack"));
    // The requests were cleared just before, so the list holds this push alone: the old pack and
    // the new one.
    const QStringList second = runLogPush(model);
    QCOMPARE(second.size(), 2);
    QVERIFY(second.contains(first.first()));
    QCOMPARE(second.size(), 2);
    QVERIFY(second.first() != second.last());
    // Each accepted pack gives one success signal, so the two packs bring the counter from 0 to 2.
    QTRY_COMPARE(successes, 2);
    QCOMPARE(UploadFileViewModel::waitingLogPacks(), QStringList());
}

void TestThreadWork::logPushWithoutViewModelEndsAtOnce()
{
    CThreadWork worker;
    // A view model set to null and, further down, one not set at all must both lead to an
    // immediate end.
    worker.setUploadViewModel(nullptr);
    worker.start();
    // wait() blocks this thread without running its event loop, so the worker has to finish
    // without help from here.
    QVERIFY(worker.wait(5000));
    CThreadWork idle;
    idle.start();
    QVERIFY(idle.wait(5000));
    QCOMPARE(m_service.requests().size(), 0);
}

void TestThreadWork::destroyingAWorkerWhilePushing()
{
    for (const QString &pack : UploadFileViewModel::waitingLogPacks())
        QFile::remove(pack);
    CLog::log(QStringLiteral("a line for a pack the service never answers"));
    StandInService::Reply silent = StandInService::Reply::ok();
    // The service takes the request but stalls before the first byte of its reply, which keeps the
    // upload open until the worker is deleted.
    silent.stallAfterBytes = 0;
    m_service.queueReply(ApiPaths::kPushCourseScheduleStudentLog, silent);
    UploadFileViewModel model(&m_commonService, &m_courseService);

    // The window closes while the pack is on its way: the upload is given
    // up with the worker, and nothing of it outlives the worker's thread.
    auto *worker = new CThreadWork;
    worker->setUploadViewModel(&model);
    worker->start();
    // Deleting sooner could catch the worker before it had sent anything; waiting for the request
    // makes sure the upload is in progress.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requestsTo(ApiPaths::kPushCourseScheduleStudentLog).size(), 1, 15000);
    delete worker;
    // Checked once and without waiting: the clients must be gone by the time the destructor
    // returns.
    QCOMPARE(CHttpClient::poolSize(), 0);

    // The pack was not accepted: it waits, whole, and the next push sends it.
    const QStringList waiting = UploadFileViewModel::waitingLogPacks();
    QCOMPARE(waiting.size(), 1);
    QVERIFY(FileUtils::getFileSize(waiting.first()) > 0);
    m_service.clearRequests();
    // The silent reply was used up by the first request, so this push is answered. The same model
    // serves a new worker after the old one is gone.
    QVERIFY(runLogPush(model).contains(QFileInfo(waiting.first()).fileName()));
    QTRY_COMPARE(UploadFileViewModel::waitingLogPacks(), QStringList());
}

QTEST_MAIN(TestThreadWork)
#include "tst_threadwork.moc"

// The recording uploader against the local stand-in, on real files in the
// data folder (small real MP4s, each made unique by a padding box): which
// recording goes up when and for whom, where every file ends up, when a
// failed upload is tried again, and when the cache lets go of it.
#include "PacingProxy.h"
#include "StandInService.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "TestLogCapture.h"
#include "UploadParts.h"

#include "modules/login/LoginManager.h"
#include "modules/record/TQVideoUploder.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CHttpClient.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"

#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <memory>

// Runs the shared uploader object against a local HTTP service, with recordings as real files on
// disk and a clock that the tests move by hand. A test puts files in the record folder, calls
// checkUploadVideo(-1) and then waits for a file to change folder or for a log line to appear.
// What was sent, and in which order, is read back from the requests the service kept. The
// uploader, the folders and the clock outlive each test function, so init() puts them back to a
// known state. cleanup() waits until the HTTP pool is empty before the log capture goes away.
Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

// The clock of every test; recordings start shortly before it.
constexpr qint64 kNow = 1700000000000LL;
// One hour before kNow, 1699996400000. Starts such as kT + 100 are far inside the thirty days, so
// the cache check leaves these files alone once they have been uploaded.
constexpr qint64 kT = kNow - 3600 * 1000;
// The LL matters: 2592000 * 1000 is 2592000000, more than a 32-bit int can hold.
constexpr qint64 kThirtyDaysMs = 2592000LL * 1000;

// Builds the four parts that the uploader reads back from a name: user, course, schedule and start
// time. name(kT + 100) gives 7_11_101_1699996400100.mp4. The leading 7 must stay equal to the user
// id saved in initTestCase(), since files of another user are not sent.
QString name(qint64 start, long course = 11, long schedule = 101)
{
    return QStringLiteral("7_%1_%2_%3.mp4").arg(course).arg(schedule).arg(start);
}

// A playable recording of exactly `size` bytes, unique to its name.
QByteArray content(const QString &fileName, int size)
{
    // The name goes into the bytes, so two recordings of equal size still differ and a byte
    // comparison tells which one arrived.
    return TestMedia::smallRecording(size, fileName.toUtf8());
}

// Bytes that have the size of a recording but none of its structure, so that only a look at the
// content can reject them.
QByteArray garbage(int size)
{
    QByteArray data;
    while (data.size() < size)
        data.append("not a recording ");
    // The loop may overshoot by part of the 16-character text; the cut gives the exact size. For
    // 4096 it is 256 whole copies and nothing is cut.
    return data.left(size);
}

// Sorted by name, so the result can be compared with a literal list. The order follows the text of
// the names: 7_1_10_... comes before 7_9_90_..., whatever the start times are.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Removes plain files only, because QFile::remove does not delete folders. The list is read before
// the first removal, so deleting does not disturb the loop.
void emptyFolder(const QString &dir)
{
    for (const QString &entry : entries(dir))
        QFile::remove(dir + '/' + entry);
}

} // namespace

class TestVideoUploader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadsOldestFirstEachAfterThePreviousResult();
    void scanSetsAsideOrSkipsUnusableFiles_data();
    void scanSetsAsideOrSkipsUnusableFiles();
    void acceptedUploadMovesFileToCache_data();
    void acceptedUploadMovesFileToCache();
    void cacheKeepsThirtyDays_data();
    void cacheKeepsThirtyDays();
    void scanWhileUploadingDoesNotSendTheFileAgain();
    void uploadsAgainAfterRelease();
    void failedUploadStaysAndIsTriedAgain_data();
    void failedUploadStaysAndIsTriedAgain();
    void retryComesByItself();
    void tricklingUploadEndsAndIsTriedAgain();

private:
    // The default of 4096 bytes is above the 2048 at which a recording starts to be accepted. An
    // empty path comes back on failure, so callers check it before they scan.
    QString recordFile(const QString &fileName, int size = 4096);
    QString recordFile(const QString &fileName, const QByteArray &data);
    int uploadStarts() const;
    QList<qint64> uploadedStarts() const;
    bool logged(const QString &text) const;

    // One service for the whole run: its address is stored as api_host once, and the trickling
    // test has to put it back after using another.
    StandInService m_service;
    // Per test function: Qt Test sets its own message handler before the first.
    std::unique_ptr<TestLogCapture> m_log;
    TestClock m_clock{kNow};
    // Borrowed from TQVideoUploder::instance(), never deleted here.
    TQVideoUploder *m_uploader = nullptr;
};

// Prepares what stays the same for all tests. When a check fails here, Qt Test runs none of the
// test functions, so a broken setup shows up once and not as a row of unrelated failures.
void TestVideoUploader::initTestCase()
{
    // Listening comes first, because the next line stores the service's address.
    QVERIFY(m_service.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    av_log_set_level(AV_LOG_ERROR);
    // Tries the MP4 generator once up front. recordFile() treats empty data as a failure, so
    // without a working generator nearly every test would stop at its first file.
    QVERIFY(!TestMedia::smallRecording(2048, "x").isEmpty());
    // The recordings of user 7 are the signed-in teacher's.
    LoginManager::saveLoginInfo(QJsonObject{{"tokenStatus", QJsonObject{{"token", "tk"}}},
                                            {"accountDetails", QJsonObject{{"user_id", "7"}}}});
    // Reads the login back: the scan compares the first part of each file name with the signed-in
    // user, and every name() file starts with 7.
    QCOMPARE(LoginManager::getUserID(), QStringLiteral("7"));
    m_uploader = TQVideoUploder::instance();
    QCOMPARE(TQVideoUploder::instance(), m_uploader);
}

// Runs before each data row as well as before each plain test function, so the rows of a table do
// not see each other's files or requests.
void TestVideoUploader::init()
{
    m_service.clearReplies();
    m_service.clearRequests();
    m_clock.set(kNow);
    // A recording left in the record folder would go up with the next scan, and one left in the
    // cache or temp folder would spoil the comparisons of whole folder lists.
    emptyFolder(FileUtils::getRecordDir());
    emptyFolder(FileUtils::getRecordTempDir());
    emptyFolder(FileUtils::getRecordCacheDir());
    emptyFolder(FileUtils::getRecordingDir());
    // Several tests set delays of their own on the shared uploader; this brings back its normal
    // ones.
    m_uploader->setRetryDelay(TQVideoUploder::kFirstRetryMs, TQVideoUploder::kMaxRetryMs);
    m_log = std::make_unique<TestLogCapture>();
}

// Lets running transfers end while the capture still exists, so that their late log lines do not
// reach the next test's capture.
void TestVideoUploader::cleanup()
{
    m_service.clearReplies();
    QTRY_COMPARE(CHttpClient::poolSize(), 0);
    m_log.reset();
}

QString TestVideoUploader::recordFile(const QString &fileName, int size)
{
    return recordFile(fileName, content(fileName, size));
}

// Writes given bytes under a given name, which allows a valid name with invalid content. Both
// overloads end here.
QString TestVideoUploader::recordFile(const QString &fileName, const QByteArray &data)
{
    const QString path = FileUtils::getRecordDir() + '/' + fileName;
    // Empty data means that the generator failed, and it is reported in the same way as a failed
    // write.
    if (data.isEmpty() || !writeTestFile(path, data))
        return QString();
    return path;
}

// Counts upload attempts by the line logged when one starts. Requests would be a poor measure,
// because Qt may send one again by itself after a dropped connection.
int TestVideoUploader::uploadStarts() const
{
    return m_log->messages().filter(QStringLiteral("TQVideoUploder::checkUploadVideo() upload file is:")).size();
}

// Reads the start time from the sketchNum field of each request, in order of arrival. Refused
// uploads are in the list too, and a request without a readable number shows up as 0.
QList<qint64> TestVideoUploader::uploadedStarts() const
{
    QList<qint64> starts;
    for (const auto &request : m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord))
        starts << UploadParts::textFields(request).value("sketchNum").toLongLong();
    return starts;
}

// Looks for the text anywhere in a message, so callers may pass just the telling part of a line.
bool TestVideoUploader::logged(const QString &text) const
{
    for (const QString &message : m_log->messages()) {
        if (message.contains(text))
            return true;
    }
    return false;
}

void TestVideoUploader::uploadsOldestFirstEachAfterThePreviousResult()
{
    // What the cache held when each upload reached the service.
    QMutex mutex;
    // One folder list per request. A request sent before the previous file had moved would show
    // here as a missing name.
    QList<QStringList> cacheAtRequest;
    m_service.setHandler(ApiPaths::kPushCourseScheduleBinaryRecord, [&](const StandInService::Request &) {
        QMutexLocker lock(&mutex);
        cacheAtRequest << entries(FileUtils::getRecordCacheDir());
        StandInService::Reply reply = StandInService::Reply::ok();
        // Holds each answer back for 50 ms, so uploads running side by side would reach the
        // handler before the earlier file is in the cache.
        reply.delayMs = 50;
        return reply;
    });
    // One second past the limit, and with three bytes that are no recording: the cache check goes
    // by the name. Course 9 puts it behind courses 1 to 3 in the sorted lists.
    const QString expired = name(kNow - kThirtyDaysMs - 1000, 9, 90);
    QVERIFY(writeTestFile(FileUtils::getRecordCacheDir() + '/' + expired, "old"));
    // Written in the order 100, 300, 200, so the expected order 100, 200, 300 cannot come from the
    // order of writing.
    const QList<QString> files = {recordFile(name(kT + 100, 1, 10)), recordFile(name(kT + 300, 3, 30)),
                                  recordFile(name(kT + 200, 2, 20))};
    for (const QString &file : files)
        QVERIFY(!file.isEmpty());
    // The bytes are read now, since the files leave these paths once they are accepted.
    QMap<QString, QByteArray> sent;
    for (const QString &file : files)
        sent.insert(QFileInfo(file).fileName(), readTestFile(file));

    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(logged("[VideoRecord]:TQVideoUploder::checkUploadVideo() upload done"));

    QCOMPARE(uploadedStarts(), QList<qint64>({kT + 100, kT + 200, kT + 300}));
    // The second request finds the first file already in the cache and the third finds two. The
    // expired file is in all three lists, so it is not removed between uploads.
    QCOMPARE(cacheAtRequest, QList<QStringList>({{expired},
                                                 {name(kT + 100, 1, 10), expired},
                                                 {name(kT + 100, 1, 10), name(kT + 200, 2, 20), expired}}));
    // The cache check ran once nothing was left to upload.
    QCOMPARE(entries(FileUtils::getRecordCacheDir()),
             QStringList({name(kT + 100, 1, 10), name(kT + 200, 2, 20), name(kT + 300, 3, 30)}));
    QCOMPARE(entries(FileUtils::getRecordDir()), QStringList());

    const auto requests = m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord);
    // The files were given course n and schedule n * 10, so the request at index 1 must carry
    // course 2 and schedule 20.
    for (int i = 0; i < requests.size(); ++i) {
        const auto fields = UploadParts::textFields(requests.at(i));
        QCOMPARE(fields.value("courseID"), QString::number(i + 1));
        QCOMPARE(fields.value("courseScheduleID"), QString::number((i + 1) * 10));
        const auto part = UploadParts::fileParts(requests.at(i)).value("binary_file");
        // Looked up by the name sent with the part. An unknown name gives empty bytes and fails
        // the comparison.
        QCOMPARE(part.data, sent.value(QString::fromUtf8(part.fileName)));
    }
    QVERIFY(logged(QStringLiteral("[VideoRecord]:TQVideoUploder::checkUploadVideo() upload file is:%1 courseId=1 "
                                  "courseScheduleId=10 sketchNum=%2")
                       .arg(files.first())
                       .arg(kT + 100)));
}

void TestVideoUploader::scanSetsAsideOrSkipsUnusableFiles_data()
{
    // The first file of a folder that also holds a good, newer recording.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size"); // of a playable MP4; negative: of bytes that are none
    QTest::addColumn<bool>("takenInTemp");
    QTest::addColumn<QString>("endsIn"); // folder of the first file after the scan
    // Start times in the order they must be sent; an empty list means that this scan sends
    // nothing.
    QTest::addColumn<QList<qint64>>("uploads");
    QTest::addColumn<QString>("logLine");

    const QString good = name(kT + 100);
    // The three-argument arg() fills all places in one pass, so %3 may occur twice and a percent
    // sign in a folder path is not taken for a place.
    const QString renamed = QStringLiteral("[VideoRecord] rename %1/%3=>%2/%3 ok")
                                .arg(FileUtils::getRecordDir(), FileUtils::getRecordTempDir(), good);
    // With the next row this marks the size limit: 2048 bytes are uploaded, 2047 are set aside.
    QTest::newRow("2048 bytes") << good << 2048 << false << "record_cache" << QList<qint64>{kT + 100, kT + 200}
                                << "upload file is:";
    QTest::newRow("2047 bytes") << good << 2047 << false << "record_temp" << QList<qint64>{kT + 200} << renamed;
    // A name with four parts but an id of 0 is moved to record_temp, while the names further down
    // with fewer parts stay where they are.
    QTest::newRow("course id 0") << name(kT + 100, 0) << 4096 << false << "record_temp" << QList<qint64>{kT + 200}
                                 << "rename";
    QTest::newRow("schedule id 0") << name(kT + 100, 11, 0) << 4096 << false << "record_temp"
                                   << QList<qint64>{kT + 200} << "rename";
    // A start time of 0 ends the scan: the good file waits for the next one.
    QTest::newRow("start time unreadable") << "7_11_101_x.mp4" << 4096 << false << "record_temp" << QList<qint64>{}
                                           << "rename";
    QTest::newRow("no \"_\" in the name")
        << "clip.mp4" << 4096 << false << "record" << QList<qint64>{kT + 200}
        << "[VideoRecord]:TQVideoUploder::checkUploadVideo get error file clip.mp4 in RecordDir";
    QTest::newRow("three parts") << "7_11_101.mp4" << 4096 << false << "record" << QList<qint64>{kT + 200}
                                 << "get error file 7_11_101.mp4 in RecordDir";
    // Good name and sufficient size, so only the content check can turn this file away.
    QTest::newRow("no playable MP4") << good << -4096 << false << "record_temp" << QList<qint64>{kT + 200}
                                     << "[VideoRecord]:TQVideoUploder::isVideoValid() video=" + FileUtils::getRecordDir()
                                            + '/' + good + " is no playable MP4";
    // It waits for its own teacher; nothing is said about it.
    QTest::newRow("another user's") << QStringLiteral("8_11_101_%1.mp4").arg(kT + 100) << 4096 << false << "record"
                                    << QList<qint64>{kT + 200} << QString();
    // The older namesake in "/record_temp" makes room; the file moves at a later scan.
    QTest::newRow("2047 bytes, name taken in /record_temp")
        << good << 2047 << true << "record" << QList<qint64>{kT + 200}
        << QStringLiteral("[VideoRecord] exists %1/%2 remove ok").arg(FileUtils::getRecordTempDir(), good);
}

void TestVideoUploader::scanSetsAsideOrSkipsUnusableFiles()
{
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QFETCH(bool, takenInTemp);
    QFETCH(QString, endsIn);
    QFETCH(QList<qint64>, uploads);
    QFETCH(QString, logLine);
    // The sign chooses the kind of content: 2047 gives a playable file of that size, -4096 gives
    // 4096 bytes of plain text.
    const QByteArray data = size > 0 ? content(fileName, size) : garbage(-size);
    const QString first = recordFile(fileName, data);
    const QString next = recordFile(name(kT + 200, 12, 102));
    QVERIFY(!first.isEmpty() && !next.isEmpty());
    const QString tempPath = FileUtils::getRecordTempDir() + '/' + fileName;
    if (takenInTemp)
        QVERIFY(writeTestFile(tempPath, "older"));

    m_uploader->checkUploadVideo(-1);
    const QString cache = FileUtils::getRecordCacheDir();
    // The newer recording goes up last, so its arrival means that the older one has been dealt
    // with. In the row that ends the scan early, false is expected and holds at once.
    QTRY_COMPARE(QFile::exists(cache + '/' + name(kT + 200, 12, 102)), uploads.contains(kT + 200));

    QCOMPARE(uploadedStarts(), uploads);
    QCOMPARE(QFile::exists(next), !uploads.contains(kT + 200));
    const QString endPath = FileUtils::getAppDataDir() + '/' + endsIn + '/' + fileName;
    // Compares the bytes and not just the presence of the file, which also tells it from the older
    // namesake.
    QCOMPARE(readTestFile(endPath), data);
    // In the row with the taken name the temp folder must be empty here: the namesake is gone and
    // the new file has not moved yet.
    QCOMPARE(entries(FileUtils::getRecordTempDir()),
             endsIn == QLatin1String("record_temp") ? QStringList{fileName} : QStringList());
    QVERIFY2(logLine.isEmpty() || logged(logLine), qPrintable(logLine));
    // Matches only the lines with a space after the bracket, those about renaming and removing.
    // They must also be logged with the error prefix; the lines with a colon are complete as they
    // stand.
    if (logLine.startsWith(QLatin1String("[VideoRecord] ")))
        QVERIFY(logged("[ERROR] TQVideoUploder::checkUploadVideo " + logLine));

    if (takenInTemp) {
        // The next scan sets it aside.
        m_uploader->checkUploadVideo(-1);
        // No waiting here: a file is set aside within the call to checkUploadVideo() itself.
        QCOMPARE(readTestFile(tempPath), data);
        QVERIFY(!QFile::exists(first));
    }
}

void TestVideoUploader::acceptedUploadMovesFileToCache_data()
{
    QTest::addColumn<bool>("nameTaken");
    QTest::newRow("uploaded") << false;
    QTest::newRow("uploaded, name taken in /record_cache") << true;
}

void TestVideoUploader::acceptedUploadMovesFileToCache()
{
    QFETCH(bool, nameTaken);
    const QString fileName = name(kT + 100);
    const QString cachePath = FileUtils::getRecordCacheDir() + '/' + fileName;
    if (nameTaken)
        QVERIFY(writeTestFile(cachePath, "earlier copy"));
    const QString path = recordFile(fileName);
    QVERIFY(!path.isEmpty());
    const QByteArray data = readTestFile(path);
    // Moves the clock off kNow, so that the suffix checked below must come from the time of the
    // move: .cache1700000000007.
    m_clock.advance(7);

    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(!QFile::exists(path));
    QTRY_VERIFY(logged("upload done"));

    QVERIFY(logged(QStringLiteral("[VideoRecord]:TQVideoUploder::onVideoUploadSuccess() %1 11 101 %2").arg(path).arg(kT + 100)));
    const QString suffixed = fileName + ".cache" + QString::number(kNow + 7);
    // The plain name is the beginning of the suffixed one and so sorts before it.
    QCOMPARE(entries(FileUtils::getRecordCacheDir()),
             nameTaken ? QStringList({fileName, suffixed}) : QStringList{fileName});
    QCOMPARE(readTestFile(nameTaken ? FileUtils::getRecordCacheDir() + '/' + suffixed : cachePath), data);
    if (nameTaken)
        QCOMPARE(readTestFile(cachePath), QByteArray("earlier copy"));
    // Never sent again.
    m_uploader->checkUploadVideo(-1);
    // An attempt is logged before checkUploadVideo() returns, so the count can be read straight
    // after the call.
    QCOMPARE(uploadStarts(), 1);
    QCOMPARE(uploadedStarts(), QList<qint64>{kT + 100});
}

void TestVideoUploader::cacheKeepsThirtyDays_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("kept");
    // The three rows around the limit fit an age counted in whole seconds: 2592000999 ms is still
    // 2592000 s and is kept, 2592001000 ms is 2592001 s and is removed.
    QTest::newRow("exactly 30 days") << name(kNow - kThirtyDaysMs) << true;
    QTest::newRow("30 days and 999 ms") << name(kNow - kThirtyDaysMs - 999) << true;
    QTest::newRow("30 days and a second") << name(kNow - kThirtyDaysMs - 1000) << false;
    // The start must still be found when more text follows it, here 1697407999000 in front of
    // .mp4.cache1699999999995.
    QTest::newRow("30 days and a second, renamed on a clash")
        << name(kNow - kThirtyDaysMs - 1000) + ".cache" + QString::number(kNow - 5) << false;
    // The age is negative here, which must not be taken for a very large one.
    QTest::newRow("started later than now") << name(kNow + 60000) << true;
    QTest::newRow("three parts") << "7_11_101.mp4" << true;
}

void TestVideoUploader::cacheKeepsThirtyDays()
{
    QFETCH(QString, fileName);
    QFETCH(bool, kept);
    const QString path = FileUtils::getRecordCacheDir() + '/' + fileName;
    QVERIFY(writeTestFile(path, "cached"));

    // Nothing waits in "/record": the scan checks the cache.
    m_uploader->checkUploadVideo(-1);
    // Checked without waiting, since with nothing to upload the cache is gone through inside the
    // call.
    QCOMPARE(QFile::exists(path), kept);
    QCOMPARE(logged("get error file 7_11_101.mp4 in RecordCacheDi"), fileName == QLatin1String("7_11_101.mp4"));
}

void TestVideoUploader::scanWhileUploadingDoesNotSendTheFileAgain()
{
    StandInService::Reply slow = StandInService::Reply::ok();
    slow.delayMs = 300;
    m_service.setReply(ApiPaths::kPushCourseScheduleBinaryRecord, slow);
    const QString first = recordFile(name(kT + 100));
    QVERIFY(!first.isEmpty());

    m_uploader->checkUploadVideo(-1);
    // Makes sure that the first upload has reached the service; otherwise the second scan might
    // run before there is anything to collide with.
    QVERIFY(m_service.waitForRequests(1));
    // A segment finishes while the first recording is still going up.
    QVERIFY(!recordFile(name(kT + 200, 12, 102)).isEmpty());
    m_uploader->checkUploadVideo(-1);

    QTRY_COMPARE(entries(FileUtils::getRecordCacheDir()), QStringList({name(kT + 100), name(kT + 200, 12, 102)}));
    // A second copy of a request could arrive a little later, so it gets 50 ms to show up before
    // the list is compared.
    QTest::qWait(50);
    QCOMPARE(uploadedStarts(), QList<qint64>({kT + 100, kT + 200}));
    QVERIFY(logged("is uploading"));
}

void TestVideoUploader::uploadsAgainAfterRelease()
{
    // Released twice to show that repeating it does no harm, and that the same object can still
    // upload afterwards.
    m_uploader->release();
    m_uploader->release();
    QCOMPARE(TQVideoUploder::instance(), m_uploader);
    const QString path = recordFile(name(kT + 100));
    QVERIFY(!path.isEmpty());

    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(QFile::exists(FileUtils::getRecordCacheDir() + '/' + name(kT + 100)));
    QCOMPARE(uploadedStarts(), QList<qint64>{kT + 100});
}

void TestVideoUploader::failedUploadStaysAndIsTriedAgain_data()
{
    QTest::addColumn<StandInService::Reply>("failure");
    // Three ways to fail: an answer that carries an error code, an HTTP error status, and no
    // answer at all.
    QTest::newRow("refused by the service") << StandInService::Reply::failure(4107, QStringLiteral("文件过大"));
    QTest::newRow("server error") << StandInService::Reply::raw("unavailable", 500);
    StandInService::Reply dropped;
    dropped.drop = true;
    QTest::newRow("connection dropped") << dropped;
}

void TestVideoUploader::failedUploadStaysAndIsTriedAgain()
{
    QFETCH(StandInService::Reply, failure);
    // Pauses the retry timer cannot reach while the test runs: the product's
    // clock alone says when a retry is due.
    m_uploader->setRetryDelay(60000, 240000);
    // The oldest recording fails until the test lets it through (Qt may
    // send a request again by itself after a dropped connection, so the
    // requests are not counted).
    std::atomic<bool> acceptOldest{false};
    m_service.setHandler(ApiPaths::kPushCourseScheduleBinaryRecord, [&](const StandInService::Request &request) {
        const bool oldest = UploadParts::textFields(request).value("sketchNum").toLongLong() == kT + 100;
        // Only the recording that starts at kT + 100 is turned away, and only until acceptOldest
        // is set; the newer one is accepted from the start.
        return oldest && !acceptOldest ? failure : StandInService::Reply::ok();
    });
    const QString path = recordFile(name(kT + 100));
    const QString newer = name(kT + 200, 12, 102);
    QVERIFY(!path.isEmpty() && !recordFile(newer).isEmpty());
    const QString cache = FileUtils::getRecordCacheDir() + '/';

    // The failed one stays; the newer one goes up meanwhile.
    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(QFile::exists(cache + newer));
    QVERIFY(QFile::exists(path));
    // One attempt for each file: the failed one is not started again in the same pass.
    QCOMPARE(uploadStarts(), 2);

    // Tried again a minute later...
    m_clock.advance(59999);
    m_uploader->checkUploadVideo(-1);
    // One millisecond short of the 60000 set above, so the scan must pass the file over.
    QCOMPARE(uploadStarts(), 2);
    m_clock.advance(1);
    m_uploader->checkUploadVideo(-1);
    QCOMPARE(uploadStarts(), 3);
    // Waits until the second failure has been handled. If the clock moved on earlier, the next
    // pause could be counted from the wrong moment.
    QTRY_VERIFY(logged("retry 2 of"));
    acceptOldest = true;
    // ...and two minutes after that, when the service takes it.
    m_clock.advance(119999);
    m_uploader->checkUploadVideo(-1);
    // The pause has doubled from 60000 to 120000, still below the maximum of 240000, and 119999 is
    // one millisecond short of it.
    QCOMPARE(uploadStarts(), 3);
    m_clock.advance(1);
    m_uploader->checkUploadVideo(-1);
    QCOMPARE(uploadStarts(), 4);
    // Accepted at the third try: only now it moves.
    QTRY_VERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(cache + name(kT + 100)));
    // Checks just the end of the list, as its length may vary with requests that Qt repeats.
    QVERIFY(uploadedStarts().endsWith(kT + 100));
}

void TestVideoUploader::retryComesByItself()
{
    m_uploader->setRetryDelay(50, 50);
    // Queued for one request only, so the second try gets the normal answer and succeeds.
    m_service.queueReply(ApiPaths::kPushCourseScheduleBinaryRecord, StandInService::Reply::raw("unavailable", 500));
    const QString path = recordFile(name(kT + 100));
    QVERIFY(!path.isEmpty());

    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(logged("retry 1 of"));
    QVERIFY(QFile::exists(path));
    // Due now; nobody scans but the uploader's own timer.
    m_clock.advance(50);
    QTRY_VERIFY(QFile::exists(FileUtils::getRecordCacheDir() + '/' + name(kT + 100)));
    QCOMPARE(uploadedStarts(), QList<qint64>({kT + 100, kT + 100}));
}

// A line that barely moves ends the upload once its window shows less than
// the floor (scaled down here: 64 KB/s over 2 s),
// instead of holding every newer recording back for hours: the recording
// stays where it is, and a later try over a good line takes it.
void TestVideoUploader::tricklingUploadEndsAndIsTriedAgain()
{
    // With a pause of one minute the retry cannot start by itself while the address is being
    // switched back.
    m_uploader->setRetryDelay(60000, 240000);
    // 16 KB/s is a quarter of the floor set below, so the upload must be found too slow.
    PacingProxy line(m_service.port(), 16 * 1024);
    QVERIFY(line.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), line.baseUrl());
    CHttpClient::setUploadFloorForTesting(64 * 1024, 2000);
    // A failed check returns from the function at once; the guard still resets the floor and the
    // address, which init() does not do.
    const auto restore = qScopeGuard([this] {
        CHttpClient::setUploadFloorForTesting(0, 0);
        GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    });
    // Larger than what the system takes in at once.
    const int size = int(CHttpClient::systemSendBufferBytes()) + 2 * 1024 * 1024;
    const QString path = recordFile(name(kT + 100), size);
    QVERIFY(!path.isEmpty());

    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY_WITH_TIMEOUT(logged("retry 1 of"), 60000);
    // Makes sure that the retry was caused by the slow line and not by some other failure.
    QVERIFY(logged("upload stalled: "));
    QVERIFY(QFile::exists(path));
    QVERIFY(!m_uploader->isIdle()); // its retry waits
    QVERIFY(uploadedStarts().isEmpty());

    // A minute later the line is good again.
    GlobalConfig().setValue(QStringLiteral("api_host"), m_service.baseUrl());
    m_clock.advance(60000);
    m_uploader->checkUploadVideo(-1);
    QTRY_VERIFY(QFile::exists(FileUtils::getRecordCacheDir() + '/' + name(kT + 100)));
    QCOMPARE(uploadedStarts(), QList<qint64>({kT + 100}));
    // The value(0) calls give empty defaults when nothing arrived, so the comparison fails with
    // size 0 and does not read past the end.
    QCOMPARE(m_service.requestsTo(ApiPaths::kPushCourseScheduleBinaryRecord).value(0).parts.value(0).data.size(), size);
}

QTEST_MAIN(TestVideoUploader)
#include "tst_videouploader.moc"

// The binary download manager against a course of four materials. The
// order and the re-download rules are driven with a manager whose file
// fetches are only noted and whose completions the test fires by hand; the
// real file downloader is driven against a stand-in HTTP server on
// 127.0.0.1, with the files landing in the test's own download cache: the
// order, a page that trickles while the teacher turns to another, and
// bodies that never end or announce more than their kind may bring; a class
// handing in its pictures together at a paced file server, a class's files
// of 1-12 MB from servers of three paces beside the same fetched 16 at a
// time, and a try that failed mid-body going on where it stopped.

#include "modules/live/communications/binary/TQBinaryDownloadManager.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "utils/storage/FileUtils.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "GuiStallProbe.h"
#include "PacedFileServer.h"
#include "PlainFetch.h"
#include "StandInService.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

// Notes every fetch ("page <url>" or "extra <url>") and cancel ("cancel
// <url>") and starts none.
class NotingDownloadManager : public TQBinaryDownloadManager
{
public:
    QStringList fetches;

protected:
    void fetchFile(const QString &url, bool pageFile) override
    {
        fetches << (pageFile ? QStringLiteral("page ") : QStringLiteral("extra ")) + url;
    }
    void cancelFile(const QString &url) override { fetches << QStringLiteral("cancel ") + url; }
};

QString pageUrl(const QString &base, qint64 material, int page)
{
    return QStringLiteral("%1/m%2/p%3.png").arg(base).arg(material).arg(page);
}

void cache(const QString &url, const QByteArray &bytes = "png")
{
    QVERIFY(FileUtils::putFileContent(FileUtils::getResourceFileFromUrl(url), bytes));
}

// A PNG of `size` bytes that the manager takes for a picture, each seed's
// bytes its own: a small one with a private chunk of noise after its image
// data.
QByteArray noisyPicture(int size, quint32 seed)
{
    const QByteArray png = solidPng(QSize(16, 16), Qt::darkGreen);
    QByteArray noise(std::max(0, size - png.size() - 12), Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    return png.left(png.size() - 12) + pngChunk("prVt", noise) + png.right(12);
}

// Homework time at a tenth of its time and a 32nd of its bytes (the paces
// at 10/32 of theirs), so that a class whose last file takes a minute at
// full size takes some 7 s: a student's running window is scaled with the
// time, its floor with the paces.
constexpr int kTimeScale = 10;
constexpr int kByteScale = 32;

class ScaledFloor
{
public:
    ScaledFloor()
    {
        CFileDownloader::setOwnerFloorForTesting(CFileDownloader::kOwnerFloorBytesPerSecond * kTimeScale / kByteScale,
                                                 CFileDownloader::kOwnerWindowMs / kTimeScale);
    }
    ~ScaledFloor() { CFileDownloader::setOwnerFloorForTesting(0, 0); }
    ScaledFloor(const ScaledFloor &) = delete;
    ScaledFloor &operator=(const ScaledFloor &) = delete;
};

} // namespace

class TestBinaryDownloadManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tasksStopAtAnEmptyMaterial();
    void pagesComeInPickOrder();
    void shownPageGoesAtOnce();
    void cachedPageStartsNothing();
    void failedPageIsNotReportedDownloaded();
    void redownloadsAreBounded();
    void otherUrls_data();
    void otherUrls();
    void realDownloadsOverHttp();
    void trickleDoesNotHoldTheShownPage();
    void boundOfEachKind_data();
    void boundOfEachKind();
    void bodiesOverTheirBound_data();
    void bodiesOverTheirBound();
    void studentNeverTouchesCourseFiles_data();
    void studentNeverTouchesCourseFiles();
    void classHandsInTogether_data();
    void classHandsInTogether();
    void classAtHomeworkTime_data();
    void classAtHomeworkTime();
    void failedTryGoesOnWhereItStopped_data();
    void failedTryGoesOnWhereItStopped();

private:
    // Materials 7 (5 pages, page 1 with two extras), 9 (3 pages), 11 (no
    // pages) and 12 (2 pages), their files under `base`.
    void makeCourse(const QString &base);
    // Completes the download of `url` as the file downloader would: the
    // file in the cache (unless `fail`), then the page slot.
    void finishPage(TQBinaryDownloadManager &manager, const QString &url, bool fail = false);

    CourseDetailBean *m_course = nullptr;
    QString m_base = QStringLiteral("http://files");
};

void TestBinaryDownloadManager::init()
{
    QDir(FileUtils::getResourceDir()).removeRecursively();
    makeCourse(m_base);
}

void TestBinaryDownloadManager::cleanup()
{
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
    m_course = nullptr;
}

void TestBinaryDownloadManager::makeCourse(const QString &base)
{
    delete m_course;
    m_course = new CourseDetailBean(QJsonObject{});
    const QList<QPair<qint64, int>> materials{{7, 5}, {9, 3}, {11, 0}, {12, 2}};
    for (const auto &m : materials) {
        auto *material = new MaterialDetailBean;
        material->materialId = m.first;
        for (int page = 0; page < m.second; ++page) {
            material->mFileItems.emplace_back();
            material->mFileItems.back().fileUrl = pageUrl(base, m.first, page).toStdString();
        }
        m_course->course_materials << material;
    }
    FileBean &withExtras = m_course->course_materials[0]->mFileItems[1];
    for (const char *name : {"/x1.mp3", "/x2.mp4"}) {
        withExtras.materialPageExtras.emplace_back();
        withExtras.materialPageExtras.back().fileUrl = (base + QLatin1String(name)).toStdString();
    }
    TQDataModelBean::m_pOngoingCourse = m_course;
}

void TestBinaryDownloadManager::finishPage(TQBinaryDownloadManager &manager, const QString &url, bool fail)
{
    if (!fail)
        cache(url);
    manager.bdManager_materialpage_downloaded_slot(url);
}

void TestBinaryDownloadManager::tasksStopAtAnEmptyMaterial()
{
    cache(pageUrl(m_base, 9, 2));
    NotingDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QCOMPARE(manager.taskCount(), 8);
    QVERIFY(!manager.taskOf(12, 0));
    QCOMPARE(manager.taskOf(9, 2)->state, int(TQMaterialPageDownloadTask::kDownloaded));
    QCOMPARE(manager.taskOf(7, 1)->extraUrls, (std::vector<QString>{m_base + "/x1.mp3", m_base + "/x2.mp4"}));
    QVERIFY(manager.fetches.isEmpty());
}

void TestBinaryDownloadManager::pagesComeInPickOrder()
{
    // Nothing cached; the board asks for page 3 of material 7.
    NotingDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QSignalSpy done(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal);
    QVERIFY(!manager.downloadUrl(pageUrl(m_base, 7, 3)));
    QCOMPARE(manager.fetches, QStringList{"page " + pageUrl(m_base, 7, 3)});

    // Each arrival starts the next: the shown page's successor, page 0 of
    // each material, the rest of the material, then everything else.
    for (int i = 0; i < 8; ++i)
        finishPage(manager, manager.fetches.filter("page ").last().mid(5));
    QStringList pages;
    for (const auto &p : QList<QPair<int, int>>{{7, 3}, {7, 4}, {7, 0}, {9, 0}, {7, 1}, {7, 2}, {9, 1}, {9, 2}})
        pages << "page " + pageUrl(m_base, p.first, p.second);
    QCOMPARE(manager.fetches.filter("page "), pages);
    // The extras of page 1 were asked for with it.
    QCOMPARE(manager.fetches.mid(manager.fetches.indexOf("page " + pageUrl(m_base, 7, 1)), 3),
             (QStringList{"page " + pageUrl(m_base, 7, 1), "extra " + m_base + "/x1.mp3", "extra " + m_base + "/x2.mp4"}));
    QCOMPARE(done.size(), 8);
    QCOMPARE(done.first().first().toString(), pageUrl(m_base, 7, 3));

    // An extra's end is reported through the other slot.
    manager.bdManager_downloaded_slot(m_base + "/x1.mp3");
    QCOMPARE(done.last().first().toString(), m_base + "/x1.mp3");
    QVERIFY(manager.downloadUrl(pageUrl(m_base, 9, 1)));
}

void TestBinaryDownloadManager::shownPageGoesAtOnce()
{
    // The page asked for last goes at once beside what downloads; beyond
    // two at once it takes the slot of the one that has run longest.
    NotingDownloadManager manager;
    const QString p91 = pageUrl(m_base, 9, 1);
    const QString p74 = pageUrl(m_base, 7, 4);
    const QString p72 = pageUrl(m_base, 7, 2);
    QVERIFY(!manager.downloadUrl(p91)); // builds its tasks on demand
    QVERIFY(!manager.downloadUrl(p74));
    QCOMPARE(manager.fetches, (QStringList{"page " + p91, "page " + p74}));
    QVERIFY(!manager.downloadUrl(p72));
    QCOMPARE(manager.fetches, (QStringList{"page " + p91, "page " + p74, "page " + p72, "cancel " + p91}));
    // The end of the given-up download leaves its page waiting its turn,
    // not failed, and starts nothing while two pages download.
    finishPage(manager, p91, true);
    QCOMPARE(manager.taskOf(9, 1)->state, int(TQMaterialPageDownloadTask::kWaiting));
    finishPage(manager, p72);
    QCOMPARE(manager.fetches.size(), 4);
    // The pages not shown go one at a time, once none downloads.
    finishPage(manager, p74);
    QCOMPARE(manager.fetches.mid(4), QStringList{"page " + pageUrl(m_base, 7, 3)});
    QVERIFY(!manager.downloadUrl(p91));
    QCOMPARE(manager.fetches.mid(4), (QStringList{"page " + pageUrl(m_base, 7, 3), "page " + p91}));
}

void TestBinaryDownloadManager::cachedPageStartsNothing()
{
    cache(pageUrl(m_base, 7, 0));
    NotingDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QVERIFY(manager.downloadUrl(pageUrl(m_base, 7, 0)));
    QVERIFY(manager.fetches.isEmpty());
}

void TestBinaryDownloadManager::failedPageIsNotReportedDownloaded()
{
    // The downloader reports a failure like a success; without a file the
    // page is not "at hand", the chain goes on without it, and it is
    // fetched again once somebody asks for it.
    NotingDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    const QString page = pageUrl(m_base, 7, 4);
    QVERIFY(!manager.downloadUrl(page));
    finishPage(manager, page, true);
    QCOMPARE(manager.taskOf(7, 4)->state, int(TQMaterialPageDownloadTask::kFailed));
    QCOMPARE(manager.fetches.last(), "page " + pageUrl(m_base, 7, 0));
    finishPage(manager, pageUrl(m_base, 7, 0));
    QCOMPARE(manager.fetches.last(), "page " + pageUrl(m_base, 9, 0));

    QVERIFY(!manager.downloadUrl(page));
    finishPage(manager, pageUrl(m_base, 9, 0));
    QCOMPARE(manager.fetches.last(), "page " + page);
    QCOMPARE(manager.fetches.count("page " + page), 2);
}

void TestBinaryDownloadManager::redownloadsAreBounded()
{
    // A page whose cached file turned out unusable: each re-download
    // removes it and fetches it again, five times; the sixth is refused.
    for (const MaterialDetailBean *material : m_course->course_materials) {
        for (const FileBean &page : material->mFileItems)
            cache(QString::fromStdString(page.fileUrl));
    }
    const QString url = pageUrl(m_base, 9, 0);
    NotingDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    TestLogCapture log;
    for (int i = 1; i <= TQBinaryDownloadManager::kMaxRedownloads; ++i) {
        QVERIFY(manager.redownloadUrl(url));
        QVERIFY(!QFile::exists(FileUtils::getResourceFileFromUrl(url)));
        QCOMPARE(manager.fetches, QStringList(QVector<QString>(i, "page " + url).toList()));
        finishPage(manager, url);
        QVERIFY(manager.downloadUrl(url));
    }
    QVERIFY(!manager.redownloadUrl(url));
    QCOMPARE(manager.fetches.size(), TQBinaryDownloadManager::kMaxRedownloads);
    QCOMPARE(log.messages().filter("redownload times too much").size(), 1);
    // Refused, the file it has stays.
    QVERIFY(QFile::exists(FileUtils::getResourceFileFromUrl(url)));
    QVERIFY(manager.downloadUrl(url));
}

void TestBinaryDownloadManager::otherUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("fetches");
    QTest::addColumn<bool>("signalledAtOnce");
    QTest::newRow("too short") << "a" << false << false << QStringList() << false;
    QTest::newRow("no web url") << "ftp://files/a.png" << false << false << QStringList() << false;
    QTest::newRow("web url, cached") << "HTTP://files/b.png" << true << true << QStringList() << true;
    QTest::newRow("web url") << "https://files/c.png" << false << true << QStringList{"extra https://files/c.png"}
                             << false;
}

void TestBinaryDownloadManager::otherUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, cached);
    QFETCH(bool, result);
    QFETCH(QStringList, fetches);
    QFETCH(bool, signalledAtOnce);
    if (cached)
        cache(url);
    NotingDownloadManager manager;
    QSignalSpy done(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal);
    QCOMPARE(manager.downloadUrl(url), result);
    QCOMPARE(manager.fetches, fetches);
    QCOMPARE(done.size(), signalledAtOnce ? 1 : 0);
}

void TestBinaryDownloadManager::realDownloadsOverHttp()
{
    StandInService server;
    QVERIFY(server.listen());
    makeCourse(server.baseUrl());
    QStringList served;
    for (const auto &p : QList<QPair<int, int>>{{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {9, 0}, {9, 1}, {9, 2}})
        served << QStringLiteral("/m%1/p%2.png").arg(p.first).arg(p.second);
    served << "/x1.mp3" << "/x2.mp4";
    for (const QString &path : served)
        server.setReply(path, StandInService::Reply::raw(path.toUtf8() + " bytes", 200, "image/png"));

    TQBinaryDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QStringList arrived;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { arrived << url.mid(server.baseUrl().size()); });
    QVERIFY(!manager.downloadUrl(pageUrl(server.baseUrl(), 9, 1)));
    QVERIFY(QTest::qWaitFor([&] { return arrived.size() == served.size(); }, 10000));

    // One page after the other, in pick order; each file whole in the cache.
    QStringList requested;
    for (const StandInService::Request &r : server.requests())
        requested << r.path;
    requested.removeAll("/x1.mp3");
    requested.removeAll("/x2.mp4");
    QCOMPARE(requested, (QStringList{"/m9/p1.png", "/m9/p2.png", "/m7/p0.png", "/m9/p0.png", "/m7/p1.png",
                                     "/m7/p2.png", "/m7/p3.png", "/m7/p4.png"}));
    for (const QString &path : served)
        QCOMPARE(FileUtils::getFileContent(FileUtils::getResourceFileFromUrl(server.baseUrl() + path)),
                 path.toUtf8() + " bytes");
    QVERIFY(manager.downloadUrl(pageUrl(server.baseUrl(), 7, 3)));
}

void TestBinaryDownloadManager::trickleDoesNotHoldTheShownPage()
{
    // Page 2 of the first material comes one byte a second; the teacher
    // turns to page 3.
    StandInService server;
    QVERIFY(server.listen());
    makeCourse(server.baseUrl());
    StandInService::Reply trickle = StandInService::Reply::raw(QByteArray(120, 't'), 200, "image/png");
    trickle.trickleMs = 1000;
    server.setReply(QStringLiteral("/m7/p1.png"), trickle);
    server.setReply(QStringLiteral("/m7/p2.png"), StandInService::Reply::raw("page three", 200, "image/png"));
    TQBinaryDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QStringList arrived;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { arrived << url.mid(server.baseUrl().size()); });
    const QString second = pageUrl(server.baseUrl(), 7, 1);
    QVERIFY(!manager.downloadUrl(second));
    QVERIFY(server.waitForRequests(1));

    QElapsedTimer turned;
    turned.start();
    QVERIFY(!manager.downloadUrl(pageUrl(server.baseUrl(), 7, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(arrived.contains(QStringLiteral("/m7/p2.png")), 10000);
    std::fprintf(stderr, "page 3 arrived %lld ms after the turn, page 2 trickling\n",
                 static_cast<long long>(turned.elapsed()));
    QCOMPARE(FileUtils::getFileContent(FileUtils::getResourceFileFromUrl(pageUrl(server.baseUrl(), 7, 2))),
             QByteArray("page three"));
    QCOMPARE(manager.taskOf(7, 1)->state, int(TQMaterialPageDownloadTask::kDownloading));
    QVERIFY(!arrived.contains(QStringLiteral("/m7/p1.png")));
    QVERIFY(CFileDownloader::cancel(second));
}

void TestBinaryDownloadManager::boundOfEachKind_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("listed"); // the size the course lists for page 0 of material 7
    QTest::addColumn<qint64>("bound");

    const qint64 mb = 1024 * 1024;
    const QString page = pageUrl(m_base, 7, 0);
    QTest::newRow("page with its size") << page << "5000" << qint64(5000 + 1250 + mb);
    QTest::newRow("page without a size") << page << "" << TQBinaryDownloadManager::kUnsizedCourseFileMaxBytes;
    QTest::newRow("page with a size that is no number") << page << "5 KB"
                                                        << TQBinaryDownloadManager::kUnsizedCourseFileMaxBytes;
    QTest::newRow("page listed larger than any download") << page << "99999999999999"
                                                          << CFileDownloader::kDefaultMaxBytes;
    QTest::newRow("extra file without a size") << m_base + "/x1.mp3" << "5000"
                                               << TQBinaryDownloadManager::kUnsizedCourseFileMaxBytes;
    QTest::newRow("address the course does not list") << m_base + "/board/image.png" << "5000"
                                                       << TQBinaryDownloadManager::kAddressMaxBytes;
}

void TestBinaryDownloadManager::boundOfEachKind()
{
    QFETCH(QString, url);
    QFETCH(QString, listed);
    QFETCH(qint64, bound);
    m_course->course_materials[0]->mFileItems[0].fileSize = listed.toStdString();
    QCOMPARE(TQBinaryDownloadManager::maxBytesOf(url), bound);
}

void TestBinaryDownloadManager::bodiesOverTheirBound_data()
{
    QTest::addColumn<QString>("kind"); // "student", "page" or "address"
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<QString>("refusal"); // the log line's words; "" when the file is stored

    using Reply = StandInService::Reply;
    Reply endless = Reply::raw(QByteArray(4096, 'e'), 200, "image/png");
    endless.endless = true;
    Reply lying = endless;
    lying.announcedLength = 2147483648LL;
    QTest::newRow("student's picture, endless") << "student" << endless << "over its bound of 33554432 bytes";
    QTest::newRow("student's picture, huge length announced")
        << "student" << lying << "2147483648 bytes announced, over its bound of 33554432";
    QTest::newRow("page over its listed size") << "page" << endless << "over its bound of 1054826 bytes";
    QTest::newRow("page a little over its listed size") << "page" << Reply::raw(QByteArray(6000, 'p')) << "";
    QTest::newRow("unlisted address, endless") << "address" << endless << "over its bound of 33554432 bytes";
}

void TestBinaryDownloadManager::bodiesOverTheirBound()
{
    QFETCH(QString, kind);
    QFETCH(StandInService::Reply, reply);
    QFETCH(QString, refusal);
    StandInService server;
    QVERIFY(server.listen());
    makeCourse(server.baseUrl());
    m_course->course_materials[0]->mFileItems[0].fileSize = "5000";
    const QString path = kind == QLatin1String("page") ? QStringLiteral("/m7/p0.png") : QStringLiteral("/sent/photo.png");
    const QString url = server.baseUrl() + path;
    server.setReply(path, reply);
    TQBinaryDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QStringList done;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &arrived) { done << arrived; });
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();

    if (kind == QLatin1String("student"))
        QVERIFY(manager.downloadStudentUrl(url, QStringLiteral("20001"), QStringLiteral("homework")));
    else
        QCOMPARE(manager.downloadUrl(url), kind == QLatin1String("address"));
    // A student's address is tried again before it is reported: every try
    // is a failed download.
    const int tries = kind == QLatin1String("student") && !refusal.isEmpty() ? 1 + TQBinaryDownloadManager::kStudentRetries : 1;
    QTRY_VERIFY_WITH_TIMEOUT(done.contains(url), 60000);
    probe.stop();
    const qint64 growth = probe.peakResidentGrowthBytes();
#ifdef VELTRO_SLOW_BUILD
    constexpr qint64 kGrowthBound = 400LL * 1024 * 1024; // freed reads wait in the sanitizer's quarantine
#else
    constexpr qint64 kGrowthBound = 96LL * 1024 * 1024;
#endif
    std::fprintf(stderr, "%s: %d requests, memory +%lld MB at the peak\n", QTest::currentDataTag(),
                 int(server.requestsTo(path).size()), static_cast<long long>(growth / (1024 * 1024)));
    QVERIFY2(growth < kGrowthBound, qPrintable(QString::number(growth)));
    QCOMPARE(done.count(url), 1);
    QCOMPARE(server.requestsTo(path).size(), tries);
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QVERIFY(!QFileInfo::exists(local + QStringLiteral(".part")));
    if (refusal.isEmpty()) {
        QCOMPARE(FileUtils::getFileContent(local), reply.body);
        QCOMPARE(manager.taskOf(7, 0)->state, int(TQMaterialPageDownloadTask::kDownloaded));
        return;
    }
    QVERIFY(!QFileInfo::exists(local));
    QCOMPARE(log.messages().filter(QStringLiteral("given up")).filter(refusal).size(), tries);
    if (kind == QLatin1String("page"))
        QCOMPARE(manager.taskOf(7, 0)->state, int(TQMaterialPageDownloadTask::kFailed));
}

void TestBinaryDownloadManager::studentNeverTouchesCourseFiles_data()
{
    QTest::addColumn<QString>("steps");
    // The course's video ("/x2.mp4", an extra of page 1 of material 7) is
    // in the cache, a student names its address as his photo: it is no
    // picture.
    QTest::newRow("student names a cached course file") << "cached";
    // He names the address of the course's 40 MB video, over his bound of
    // 32 MB, and the class asks for the video while his download runs.
    QTest::newRow("class asks for a large file a student fetches") << "large";
    // He names the address of a 2 MB page the class is fetching, and then
    // sends his next photo.
    QTest::newRow("student's next photo while the class fetches a page he named") << "superseded";
}

// What a student names is fetched apart from what the course lists: his
// address of a course file neither removes it, nor joins, bounds or fails
// the class's download of it.
void TestBinaryDownloadManager::studentNeverTouchesCourseFiles()
{
    QFETCH(QString, steps);
    StandInService server;
    QVERIFY(server.listen());
    makeCourse(server.baseUrl());
    const QString video = server.baseUrl() + QStringLiteral("/x2.mp4");
    const QString page = pageUrl(server.baseUrl(), 9, 2);
    const QString course = steps == QLatin1String("superseded") ? page : video;
    const QByteArray body = steps == QLatin1String("large") ? QByteArray(40 * 1024 * 1024, 'v')
                            : steps == QLatin1String("superseded") ? QByteArray(2 * 1024 * 1024, 'p')
                                                                   : QByteArray("course video bytes");
    // Both downloads are under way at once: the replies wait until both
    // requests are in, however slow the machine.
    server.setReply(course.mid(server.baseUrl().size()), StandInService::Reply::raw(body, 200, "video/mp4"));
    if (steps != QLatin1String("cached"))
        server.holdReplies(course.mid(server.baseUrl().size()));
    server.setReply(QStringLiteral("/sent/next.jpg"), StandInService::Reply::raw(QByteArray(), 404));
    if (steps == QLatin1String("cached"))
        cache(video, body);

    TQBinaryDownloadManager manager;
    manager.initMaterialDownloadTasks(true);
    QStringList done;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { done << url; });
    QVERIFY(manager.downloadStudentUrl(course, QStringLiteral("20001"), QStringLiteral("photo")));
    if (steps == QLatin1String("cached")) {
        // His fetch is his own: the course's file is not his.
        QVERIFY(server.waitForRequests(1));
    } else {
        QVERIFY(server.waitForRequests(1));
        manager.downloadUrl(course);
        QVERIFY(server.waitForRequests(2));
        if (steps == QLatin1String("superseded"))
            QVERIFY(manager.downloadStudentUrl(server.baseUrl() + QStringLiteral("/sent/next.jpg"), QStringLiteral("20001"),
                                               QStringLiteral("photo")));
        server.releaseReplies(course.mid(server.baseUrl().size()));
    }
    // The class's file whole in its place, whatever became of his.
    QTRY_VERIFY_WITH_TIMEOUT(done.count(course) >= (steps == QLatin1String("cached") ? 1 : 2), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(FileUtils::getFileContent(FileUtils::getResourceFileFromUrl(course)).size(), body.size(), 60000);
    QCOMPARE(FileUtils::getFileContent(FileUtils::getResourceFileFromUrl(course)), body);
    QVERIFY(!QFileInfo::exists(FileUtils::getResourceFileFromUrl(course) + QStringLiteral(".part")));
    if (steps == QLatin1String("superseded"))
        QCOMPARE(manager.taskOf(9, 2)->state, int(TQMaterialPageDownloadTask::kDownloaded));
}

void TestBinaryDownloadManager::classHandsInTogether_data()
{
    QTest::addColumn<bool>("ranges"); // the server sends ranges
    QTest::newRow("ranges") << true;
    QTest::newRow("no ranges") << false;
}

// A class of 30 hands in a picture each, a student every 80 ms, from a
// server with a pace a connection (2 s a picture alone), the first student
// two (his homework, then his photo), through the manager with its retries:
// the students' twelve places are taken, and one of the first student's
// gives way to the twelfth classmate where the server sends ranges (it goes
// on where it stopped), or where it does not, the classmate gets a place
// beyond. Every picture is stored whole, none asked for more than twice,
// and the server sends at most 1.5 times the pictures.
void TestBinaryDownloadManager::classHandsInTogether()
{
    QFETCH(bool, ranges);
    PacedFileServer server(32 * 1024);
    server.setRanges(ranges);
    QVERIFY(server.listen());
    const QByteArray picture = withImageDataChunks(solidPng(QSize(64, 64), Qt::blue), 16 * 1024, 64 * 1024);
    TQBinaryDownloadManager manager;
    QStringList done;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { done << url; });
    QStringList paths;
    const auto hand = [&](const QString &path, const QString &owner, const QString &purpose) {
        server.putFile(path, picture);
        paths << path;
        manager.downloadStudentUrl(server.baseUrl() + path, owner, purpose);
    };
    int handed = 0;
    QTimer next;
    connect(&next, &QTimer::timeout, this, [&] {
        hand(QStringLiteral("/s%1.png").arg(handed), QStringLiteral("3%1").arg(handed, 2, 10, QLatin1Char('0')),
             QStringLiteral("homework"));
        if (handed == 0)
            hand(QStringLiteral("/s0-photo.png"), QStringLiteral("300"), QStringLiteral("photo"));
        if (++handed == 30)
            next.stop();
    });
    next.start(80);
    QVERIFY(QTest::qWaitFor([&] { return handed == 30 && done.size() >= paths.size(); }, 90000));

    qint64 sizes = 0;
    for (const QString &path : qAsConst(paths)) {
        const QString url = server.baseUrl() + path;
        QCOMPARE(done.count(url), 1);
        QVERIFY2(FileUtils::getFileContent(CStudentFileCache::downloadedFile(url)) == picture, qPrintable(path));
        QVERIFY2(server.requestsOf(path).size() <= 2, qPrintable(path));
        sizes += picture.size();
    }
    QVERIFY(server.bytesSent() <= sizes * 3 / 2);
    // One of the first student's two gave way, once, where it lost nothing by it.
    const QList<PacedFileServer::Request> requests =
        server.requestsOf(QStringLiteral("/s0.png")) + server.requestsOf(QStringLiteral("/s0-photo.png"));
    QCOMPARE(requests.size(), ranges ? 3 : 2);
    if (ranges)
        QVERIFY(requests.at(1).status == 206 || requests.at(2).status == 206);
}

void TestBinaryDownloadManager::classAtHomeworkTime_data()
{
    QTest::addColumn<bool>("ranges");  // the servers send ranges
    QTest::addColumn<bool>("pausing"); // and pause 1.2 s after each 128 KB
    QTest::newRow("ranges") << true << false;
    QTest::newRow("no ranges") << false << false;
    QTest::newRow("every server pausing") << true << true;
}

// A class of 30 hands in at once files of 1-12 MB (the i-th 1 + 5i mod 12
// MB, 189 MB in all) from servers of 200 KB/s, 500 KB/s and 1 MB/s a
// connection in turn, through the manager: every file is stored byte for
// byte, none asked for more than twice, the servers send at most 1.05 times
// the files, and the last is stored within 1.2 times of the same files
// fetched 16 at a time, each on a connection of its own: a student's
// download that moves is never ended for its age (the largest take twice
// the window). Where every server pauses a while longer than a transfer may
// be silent and hold its place, every file is stored all the same.
void TestBinaryDownloadManager::classAtHomeworkTime()
{
    QFETCH(bool, ranges);
    QFETCH(bool, pausing);
    const ScaledFloor floor;
    std::vector<std::unique_ptr<PacedFileServer>> servers;
    for (const qint64 rate : {200 * 1024, 500 * 1024, 1024 * 1024}) {
        servers.push_back(std::make_unique<PacedFileServer>(rate * kTimeScale / kByteScale));
        servers.back()->setRanges(ranges);
        if (pausing)
            servers.back()->setPauses(128 * 1024, 1200);
        QVERIFY(servers.back()->listen());
    }
    struct File
    {
        PacedFileServer *server;
        QString path;
        QByteArray body;
    };
    std::vector<File> files;
    QStringList references;
    qint64 sizes = 0;
    for (int i = 0; i < 30; ++i) {
        PacedFileServer *server = servers[size_t(i % 3)].get();
        File file{server, QStringLiteral("/class/s%1.png").arg(i),
                  noisyPicture((1 + (5 * i) % 12) * 1024 * 1024 / kByteScale, quint32(i))};
        server->putFile(file.path, file.body);
        server->putFile(QStringLiteral("/reference/s%1.png").arg(i), file.body);
        references << server->baseUrl() + QStringLiteral("/reference/s%1.png").arg(i);
        sizes += file.body.size();
        files.push_back(file);
    }
    const qint64 sixteenAtATimeMs = pausing ? 0 : PlainFetch::allOf(references, 16);

    TQBinaryDownloadManager manager;
    QStringList done;
    QElapsedTimer clock;
    connect(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [&](const QString &url) { done << url; });
    clock.start();
    for (size_t i = 0; i < files.size(); ++i)
        QVERIFY(manager.downloadStudentUrl(files[i].server->baseUrl() + files[i].path, QStringLiteral("4%1").arg(i),
                                           QStringLiteral("homework")));
    QVERIFY(QTest::qWaitFor([&] { return done.size() >= int(files.size()); }, 120000));
    const qint64 lastMs = clock.elapsed();

    qint64 sent = 0;
    int mostRequests = 0;
    for (const File &file : files) {
        sent += file.server->bytesSentOf(file.path);
        mostRequests = std::max(mostRequests, int(file.server->requestsOf(file.path).size()));
    }
    std::fprintf(stderr, "%s: last file after %lld ms, 16 at a time %lld ms; most requests %d, sent %.3fx the files\n",
                 QTest::currentDataTag(), static_cast<long long>(lastMs), static_cast<long long>(sixteenAtATimeMs),
                 mostRequests, double(sent) / double(sizes));
    for (const File &file : files) {
        const QString url = file.server->baseUrl() + file.path;
        QCOMPARE(done.count(url), 1);
        QVERIFY2(FileUtils::getFileContent(CStudentFileCache::downloadedFile(url)) == file.body, qPrintable(file.path));
    }
    QVERIFY(mostRequests <= 2);
    QVERIFY2(sent * 100 <= sizes * 105, qPrintable(QStringLiteral("%1 of %2 bytes").arg(sent).arg(sizes)));
    if (!pausing)
        QVERIFY2(lastMs * 10 <= sixteenAtATimeMs * 12,
                 qPrintable(QStringLiteral("%1 ms, 16 at a time %2 ms").arg(lastMs).arg(sixteenAtATimeMs)));
}

void TestBinaryDownloadManager::failedTryGoesOnWhereItStopped_data()
{
    QTest::addColumn<bool>("ranges"); // the server sends ranges
    QTest::newRow("ranges") << true;
    QTest::newRow("no ranges") << false;
}

// A student's picture whose first answer ends its connection a third of
// the way in is tried again: where the server sends ranges the try asks for
// the rest ("Range" from what came, "If-Range" on the file's strong ETag)
// and the server sends the file once; where it does not, the whole again.
// Either way the picture is stored byte for byte, asked for twice.
void TestBinaryDownloadManager::failedTryGoesOnWhereItStopped()
{
    QFETCH(bool, ranges);
    PacedFileServer server(512 * 1024);
    server.setRanges(ranges);
    server.setCutAfter(100 * 1024);
    QVERIFY(server.listen());
    const QByteArray picture = noisyPicture(300 * 1024, 7);
    const QString path = ranges ? QStringLiteral("/cut-ranges.png") : QStringLiteral("/cut.png");
    const QString url = server.baseUrl() + path;
    server.putFile(path, picture);
    TQBinaryDownloadManager manager;
    QSignalSpy done(&manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal);
    QVERIFY(manager.downloadStudentUrl(url, QStringLiteral("20001"), QStringLiteral("photo")));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
    QCOMPARE(done.at(0).at(0).toString(), url);
    QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(url)) == picture);
    const QList<PacedFileServer::Request> requests = server.requestsOf(path);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).range, QByteArray());
    if (ranges) {
        QCOMPARE(requests.at(1).range, QByteArray("bytes=102400-"));
        QVERIFY(requests.at(1).ifRange.startsWith("\"v1-"));
        QCOMPARE(requests.at(1).status, 206);
        QCOMPARE(server.bytesSentOf(path), qint64(picture.size()));
    } else {
        QCOMPARE(requests.at(1).range, QByteArray());
        QCOMPARE(requests.at(1).status, 200);
    }
    QVERIFY(!QFileInfo::exists(CStudentFileCache::filePath(url) + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TestBinaryDownloadManager)
#include "tst_binarydownloadmanager.moc"

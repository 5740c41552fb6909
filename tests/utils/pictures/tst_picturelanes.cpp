// The picture loader's lanes and time limit on its real threads: a cheap
// honest photo from one student is decoded ahead of the costly pictures of
// many others (they move to a lane of their own once their header is read,
// senders taking turns there too), and the cheapest tier of cost goes first
// on the shared lane however many senders queue costlier ones; a decode
// waits for the room that others' decodes hold for a moment, never refused
// for it; the students' decoding threads run below
// the window's priority, the teacher's pages' at it; and the time limit
// counts the decoding thread's own processor time, so a decode held back by
// a busy processor is still decoded while one that works past the limit is
// dropped. Pinned to one core from its start, so that "busy" is the test's
// own doing (the loader's threads are made from this thread and inherit it).
#include "utils/pictures/CDecodeTimeLimit.h"
#include "utils/pictures/CPictureHeader.h"
#include "utils/pictures/CPictureLoader.h"

#include "CameraJpeg.h"
#include "DecodeCost.h"
#include "TestPictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

qint64 threadId()
{
    return qint64(syscall(SYS_gettid));
}

// The window's nice value the test runs at.
constexpr int kWindowNice = 1;

double threadProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The processor time every thread of this process but the calling one has
// taken, in ms: what the loader's threads did, for the test's thread waits.
double otherThreadsProcessorMs()
{
    timespec process{};
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
    return double(process.tv_sec - own.tv_sec) * 1e3 + double(process.tv_nsec - own.tv_nsec) / 1e6;
}

// Waits until `done` holds, taking the events that came, and looking again
// every tenth of a millisecond: QTRY's steps (50 ms) and qWaitFor's (10 ms)
// are as long as a whole costly decode of an optimised build. False after
// `timeoutMs`.
template <class Done>
bool waitClosely(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Within both of the loader's bounds, and costing more than an honest photo.
QByteArray costlyJpeg()
{
    return progressiveJpeg(QSize(1400, 1400), 250);
}

// Threads that keep the processor busy at the window's priority until they
// go.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            mThreads.emplace_back([this] {
                while (!mStop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyThreads()
    {
        mStop = true;
        for (std::thread &thread : mThreads)
            thread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

} // namespace

class TestPictureLanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void costOfPicturesFromTheirHeaders();
    void cheapPhotoGoesAheadOfCostlyOnes();
    void cheapestTierGoesFirst();
    void decodeWaitsForRoomOthersDecodesHold();
    void everyDecodingThreadAtItsLanesPriority_data();
    void everyDecodingThreadAtItsLanesPriority();
    void honestPhotoBesideHostilePngs_data();
    void honestPhotoBesideHostilePngs();
    void senderOfATimeOutGoesToTheCostlyLane();
    void costlyLaneTakesLargerProgressivePhotos_data();
    void costlyLaneTakesLargerProgressivePhotos();
    void photoWaitsNotForTheCostlyLanesOwnRoom();
    void timeLimitCountsTheThreadsProcessorTime();
    void busyProcessorDropsNoHonestPhoto();
    void workPastTheLimitIsDropped();
};

void TestPictureLanes::initTestCase()
{
    // The window above nice 0, so that the lanes' nice values are seen to be
    // counted from it; and no right to raise a thread's priority, as a
    // user's program has none: a thread made by one of lower priority than
    // its lane's stays there. Before any lane's thread is made.
    QCOMPARE(setpriority(PRIO_PROCESS, id_t(threadId()), kWindowNice), 0);
    const rlimit noRaising{0, 0};
    QCOMPARE(setrlimit(RLIMIT_NICE, &noRaising), 0);
    __user_cap_header_struct capabilities{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    QCOMPARE(int(syscall(SYS_capget, &capabilities, sets)), 0);
    sets[0].effective &= ~(1u << CAP_SYS_NICE);
    QCOMPARE(int(syscall(SYS_capset, &capabilities, sets)), 0);

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
}

void TestPictureLanes::cleanup()
{
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    CPictureLoader::setTimeLimitForTesting(0);
}

void TestPictureLanes::costOfPicturesFromTheirHeaders()
{
    // The hostile picture of the next tests is taken, and costs more than
    // the cheap lane takes; the honest photo less.
    const QByteArray costly = costlyJpeg();
    const CPictureHeader header = CPictureHeader::of(costly);
    const qint64 scanBlocks = header.jpegScanBlocks(costly, header.size(), CPictureLoader::kMaxJpegScanBlocks);
    QVERIFY(scanBlocks <= CPictureLoader::kMaxJpegScanBlocks);
    QVERIFY(scanBlocks + header.jpegBufferedBlocks(header.size()) > CPictureLoader::kMaxCheapDecodeBlocks);
}

void TestPictureLanes::cheapPhotoGoesAheadOfCostlyOnes()
{
    // 20 senders each send a costly picture, then one more sends an honest
    // photo: it is decoded while nearly all of theirs still wait, which in
    // turns on one lane (two threads) came after a whole round of theirs.
    // Theirs are decoded on their own lane, each dropped at the time limit,
    // every one answered once.
    constexpr int kSenders = 20;
    const QByteArray costly = costlyJpeg();
    const QByteArray photo = photoJpeg(QSize(1200, 900));
    CPictureLoader::setTimeLimitForTesting(150);
    QObject context;
    std::vector<QString> costlyOrder;
    int answeredWhenHonest = -1;
    CPictureLoader::Result honest;
    for (int i = 0; i < kSenders; ++i) {
        const QString sender = QStringLiteral("costly %1").arg(i);
        CPictureLoader::decodeBytesLater(
            costly, QSize(), &context,
            [&costlyOrder, sender](const CPictureLoader::Result &result) {
                QVERIFY2(result.outcome == CPictureLoader::Outcome::TimedOut
                             || result.outcome == CPictureLoader::Outcome::Decoded,
                         qPrintable(result.describe()));
                costlyOrder.push_back(sender);
            },
            sender);
    }
    CPictureLoader::decodeBytesLater(
        photo, QSize(1280, 1280), &context,
        [&](const CPictureLoader::Result &result) {
            honest = result;
            answeredWhenHonest = int(costlyOrder.size());
        },
        QStringLiteral("honest"));
    QTRY_VERIFY_WITH_TIMEOUT(answeredWhenHonest >= 0, 5 * 60 * 1000);
    QVERIFY2(honest.decoded(), qPrintable(honest.describe()));
    QVERIFY2(answeredWhenHonest < kSenders / 2, qPrintable(QString::number(answeredWhenHonest)));
    QTRY_COMPARE_WITH_TIMEOUT(int(costlyOrder.size()), kSenders, 5 * 60 * 1000);
    QCOMPARE(int(std::set<QString>(costlyOrder.begin(), costlyOrder.end()).size()), kSenders);
}

void TestPictureLanes::cheapestTierGoesFirst()
{
    // Senders each queue a dear picture, then a middling one (both taken by
    // the shared lane), then one more sends an honest photo: once the
    // headers are read, the photo goes first, then every middling one, then
    // the dear ones; none goes ahead of a cheaper one but those a thread had
    // started before the cheaper ones were known. Every one answered once.
    constexpr int kSenders = 8;
    const QByteArray dear = progressiveJpeg(QSize(800, 800), 110);
    const QByteArray middling = progressiveJpeg(QSize(800, 800), 30);
    const QByteArray photo = photoJpeg(QSize(800, 600));
    const auto cost = [](const QByteArray &jpeg) {
        const CPictureHeader header = CPictureHeader::of(jpeg);
        return header.jpegScanBlocks(jpeg, header.size(), CPictureLoader::kMaxJpegScanBlocks)
               + header.jpegBufferedBlocks(header.size());
    };
    // A tier apart from each other, all within the shared lane.
    QVERIFY(cost(photo) < 250 * 1000);
    QVERIFY(cost(middling) >= 250 * 1000 && cost(middling) < 500 * 1000);
    QVERIFY(cost(dear) >= 1000 * 1000 && cost(dear) < CPictureLoader::kMaxCheapDecodeBlocks);
    // Theirs are dropped soon: the order they are taken in is the test.
    CPictureLoader::setTimeLimitForTesting(60);
    QObject context;
    QString order;
    const auto answer = [&order](char kind) {
        return [&order, kind](const CPictureLoader::Result &result) {
            QVERIFY2(result.outcome == CPictureLoader::Outcome::TimedOut
                         || result.outcome == CPictureLoader::Outcome::Decoded,
                     qPrintable(result.describe()));
            order += QLatin1Char(kind);
        };
    };
    for (int i = 0; i < kSenders; ++i) {
        const QString sender = QStringLiteral("sender %1").arg(i);
        CPictureLoader::decodeBytesLater(dear, QSize(), &context, answer('d'), sender);
        CPictureLoader::decodeBytesLater(middling, QSize(), &context, answer('m'), sender);
    }
    CPictureLoader::Result honest;
    CPictureLoader::decodeBytesLater(
        photo, QSize(), &context,
        [&](const CPictureLoader::Result &result) {
            honest = result;
            order += QLatin1Char('h');
        },
        QStringLiteral("honest"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2 * kSenders + 1, 5 * 60 * 1000);
    QVERIFY2(honest.decoded(), qPrintable(honest.describe()));
    QCOMPARE(order.count(QLatin1Char('m')), kSenders);
    // At most the decodes the lane's threads had started before.
    const QString beforeHonest = order.left(order.indexOf(QLatin1Char('h')));
    QVERIFY2(beforeHonest.count(QLatin1Char('d')) <= CPictureLoader::kThreads, qPrintable(order));
    const QString beforeLastMiddling = order.left(order.lastIndexOf(QLatin1Char('m')));
    QVERIFY2(beforeLastMiddling.count(QLatin1Char('d')) <= CPictureLoader::kThreads, qPrintable(order));
}

void TestPictureLanes::decodeWaitsForRoomOthersDecodesHold()
{
    // The budget filled by pictures alive until a slow decode and an
    // honest photo's do not fit in it together, though each fits alone:
    // the photo, sent while the slow one runs, waits for its room and is
    // decoded. With no decode under way to give room back, a photo that
    // does not fit is refused at once.
    const QByteArray slow = progressiveJpeg(QSize(1400, 1400), 100);
    const QByteArray photo = photoJpeg(QSize(2000, 1500));
    CPictureLoader::setTimeLimitForTesting(1);
    const qint64 slowBytes = CPictureLoader::decodeBytes(slow, QSize()).decoderBytes;
    CPictureLoader::setTimeLimitForTesting(0);
    const CPictureLoader::Result alone = CPictureLoader::decodeBytes(photo, QSize());
    QVERIFY2(alone.decoded(), qPrintable(alone.describe()));
    const qint64 photoBytes = alone.decoderBytes;
    QVERIFY(slowBytes > 0 && photoBytes > 0);
    const QByteArray filler = solidPng(QSize(512, 512), Qt::gray);
    QList<QImage> alive;
    const auto room = [] { return CPictureLoader::kMaxHeldBytes - CPictureLoader::heldBytes(); };
    while (room() >= slowBytes + photoBytes) {
        alive << CPictureLoader::decodeBytes(filler, QSize()).picture;
        QVERIFY(!alive.last().isNull());
    }
    QVERIFY2(room() >= std::max(slowBytes, photoBytes), qPrintable(QString::number(room())));

    // The photo is sent while the slow decode holds its room with half its
    // work or more still to do, as this build takes it on this machine: all
    // the other threads did since it was sent is less than half of it. A
    // busy machine can let it get further before this thread looks, and
    // then it is sent again.
    constexpr int kSlowLimitMs = 300;
    const double slowMs = std::min(leastDecodeProcessorMs(slow), double(kSlowLimitMs));
    CPictureLoader::setTimeLimitForTesting(kSlowLimitMs);
    QObject context;
    CPictureLoader::Result slowResult;
    CPictureLoader::Result photoResult;
    bool slowAnswered = false;
    bool photoAnswered = false;
    bool underWay = false;
    for (int attempt = 0; attempt < 5 && !underWay; ++attempt) {
        slowAnswered = false;
        slowResult = CPictureLoader::Result();
        const qint64 heldBefore = CPictureLoader::heldBytes();
        const double othersBefore = otherThreadsProcessorMs();
        // A sender of its own each time: one whose picture ran out of time
        // goes to the costly lane.
        CPictureLoader::decodeBytesLater(
            slow, QSize(), &context,
            [&](const CPictureLoader::Result &result) {
                slowResult = result;
                slowAnswered = true;
            },
            QStringLiteral("slow %1").arg(attempt));
        // Under way: what it holds is taken from the budget.
        QVERIFY(waitClosely([&] { return CPictureLoader::heldBytes() >= heldBefore + slowBytes || slowAnswered; },
                            60 * 1000));
        underWay = !slowAnswered && otherThreadsProcessorMs() - othersBefore < slowMs / 2;
        if (!underWay) {
            QTRY_VERIFY_WITH_TIMEOUT(slowAnswered, 60 * 1000);
            slowResult = CPictureLoader::Result();
            QTRY_COMPARE_WITH_TIMEOUT(CPictureLoader::heldBytes(), heldBefore, 60 * 1000);
        }
    }
    QVERIFY2(underWay, qPrintable(QStringLiteral("the slow decode (%1 ms) was half done before the photo was sent, "
                                                 "five times")
                                      .arg(slowMs, 0, 'f', 1)));
    // The photo's own decode under the usual limit, however slow the build.
    CPictureLoader::setTimeLimitForTesting(0);
    CPictureLoader::decodeBytesLater(
        photo, QSize(), &context,
        [&](const CPictureLoader::Result &result) {
            photoResult = result;
            photoAnswered = true;
        },
        QStringLiteral("honest"));
    QTRY_VERIFY_WITH_TIMEOUT(photoAnswered && slowAnswered, 60 * 1000);
    QVERIFY2(photoResult.decoded(), qPrintable(photoResult.describe()));
    QVERIFY2(slowResult.outcome == CPictureLoader::Outcome::TimedOut || slowResult.decoded(),
             qPrintable(slowResult.describe()));
    slowResult = CPictureLoader::Result();
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();

    // Room held by pictures alive: refused, not waited for.
    while (room() >= photoBytes) {
        alive << CPictureLoader::decodeBytes(filler, QSize()).picture;
        QVERIFY(!alive.last().isNull());
    }
    QCOMPARE(CPictureLoader::decodeBytes(photo, QSize()).outcome, CPictureLoader::Outcome::OverBudget);
    alive.clear();
    photoResult = CPictureLoader::Result();
}

void TestPictureLanes::everyDecodingThreadAtItsLanesPriority_data()
{
    QTest::addColumn<QByteArray>("threadName");
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("niceStep");
    QTest::newRow("students' pictures") << QByteArray("pictures") << int(SCHED_BATCH) << CPictureLoader::kDecodeNice;
    // Its threads are made by the shared lane's, once a header is read.
    QTest::newRow("costly pictures") << QByteArray("costly pictures") << int(SCHED_BATCH)
                                     << CPictureLoader::kCostlyDecodeNice;
    QTest::newRow("students' files") << QByteArray("picture files") << int(SCHED_BATCH) << CPictureLoader::kDecodeNice;
    QTest::newRow("teacher's pages") << QByteArray("teacher pages") << int(SCHED_OTHER) << 0;
}

void TestPictureLanes::everyDecodingThreadAtItsLanesPriority()
{
    // Work on every lane: a costly picture (read on the shared lane, then
    // moved to its own), a dear one set aside behind a cheaper one there, a
    // file examined, a teacher's page. Then every thread of the lane, as the
    // system reads it, at the window's nice value and the lane's step
    // (initTestCase set the window's above 0, and took the right to go
    // below a maker's away).
    QFETCH(QByteArray, threadName);
    QFETCH(int, policy);
    QFETCH(int, niceStep);
    CPictureLoader::setTimeLimitForTesting(40);
    QObject context;
    int answered = 0;
    const auto answer = [&answered](const CPictureLoader::Result &) { ++answered; };
    CPictureLoader::decodeBytesLater(progressiveJpeg(QSize(800, 800), 110), QSize(), &context, answer,
                                     QStringLiteral("dear"));
    CPictureLoader::decodeBytesLater(photoJpeg(QSize(400, 300)), QSize(), &context, answer, QStringLiteral("cheap"));
    CPictureLoader::decodeBytesLater(costlyJpeg(), QSize(), &context, answer, QStringLiteral("costly"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("page.jpg"));
    {
        QFile page(file);
        QVERIFY(page.open(QIODevice::WriteOnly) && page.write(photoJpeg(QSize(400, 300))) > 0);
    }
    CPictureLoader::examineFileLater(file, &context, answer, QStringLiteral("cheap"));
    CPictureLoader::decodeFileLater(file, QSize(), &context, answer, CPictureLoader::Lane::TeacherPages);
    // Read while the threads are there: waitForDone ends them.
    QTRY_COMPARE_WITH_TIMEOUT(answered, 5, 60 * 1000);

    QStringList seen;
    for (const QFileInfo &task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(task.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (line.mid(open + 1, close - open - 1) != threadName)
            continue;
        // The fields after the name, from the third on: the nice value is the
        // 19th, the scheduling class the 41st.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        QVERIFY(fields.size() > 38);
        seen << QStringLiteral("%1: nice %2, class %3").arg(task.fileName(), fields[16], fields[38]);
        QCOMPARE(fields[16].toInt(), kWindowNice + niceStep);
        QCOMPARE(fields[38].toInt(), policy);
    }
    QVERIFY2(!seen.isEmpty(), "no thread of the lane");
    qDebug() << seen;
}

void TestPictureLanes::honestPhotoBesideHostilePngs_data()
{
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<int>("outcome");
    const QByteArray small = solidPng(QSize(64, 64), Qt::darkCyan);
    // Past the bounds: refused from the walk over the chunks, before a
    // reader sees them.
    QTest::newRow("image data in one-byte chunks, past the bound")
        << withImageDataChunks(small, 1, CPictureHeader::mostImageDataChunks(QSize(64, 64)) + 1)
        << int(CPictureLoader::Outcome::Unreadable);
    QTest::newRow("image data whole, empty chunks after it past the bound")
        << withPngChunksAfterData(small, 4000) << int(CPictureLoader::Outcome::Unreadable);
    // Within them: few pixels (by which alone it would go first) and a
    // file of 170,000 chunks, which cost more than the photo.
    QTest::newRow("a tall picture's image data in one-byte chunks, within the bound")
        << withImageDataChunks(solidPng(QSize(1, 80000), Qt::darkCyan), 1, 170 * 1000)
        << int(CPictureLoader::Outcome::Decoded);
}

void TestPictureLanes::honestPhotoBesideHostilePngs()
{
    // One student sends four of the hostile PNGs, then another an honest
    // progressive photo: the photo is decoded, the hostile ones refused or
    // decoded after it but for those the lane's threads had started.
    QFETCH(QByteArray, hostile);
    QFETCH(int, outcome);
    constexpr int kHostile = 4;
    const QByteArray photo = cameraJpeg(QSize(1800, 1350), CameraJpegCoding{true, 2, 2});
    QObject context;
    QStringList hostileAnswers;
    int hostileAnswered = 0;
    int hostileBeforeHonest = -1;
    CPictureLoader::Result honest;
    for (int i = 0; i < kHostile; ++i)
        CPictureLoader::decodeBytesLater(
            hostile, QSize(), &context,
            [&](const CPictureLoader::Result &result) {
                if (int(result.outcome) != outcome)
                    hostileAnswers << result.describe();
                ++hostileAnswered;
            },
            QStringLiteral("hostile png"));
    CPictureLoader::decodeBytesLater(
        photo, QSize(), &context,
        [&](const CPictureLoader::Result &result) {
            honest = result;
            hostileBeforeHonest = hostileAnswered;
        },
        QStringLiteral("honest"));
    QTRY_VERIFY_WITH_TIMEOUT(hostileBeforeHonest >= 0 && hostileAnswered == kHostile, 5 * 60 * 1000);
    QVERIFY2(hostileAnswers.isEmpty(), qPrintable(hostileAnswers.join(QLatin1String("; "))));
    QVERIFY2(honest.decoded(), qPrintable(honest.describe()));
    if (outcome == int(CPictureLoader::Outcome::Decoded))
        QVERIFY2(hostileBeforeHonest <= CPictureLoader::kThreads, qPrintable(QString::number(hostileBeforeHonest)));
}

void TestPictureLanes::senderOfATimeOutGoesToTheCostlyLane()
{
    // A student's picture runs out of time; while the costly lane decodes
    // another's costly picture, he and a third student each send a cheap
    // photo: the third's is decoded at once on the shared lane, his waits
    // on the costly lane behind the costly one.
    // The limit a quarter of what his picture takes this build on this
    // machine.
    const QByteArray his = progressiveJpeg(QSize(1400, 1400), 120);
    CPictureLoader::setTimeLimitForTesting(std::max(1, int(leastDecodeProcessorMs(his) / 4)));
    QObject context;
    QStringList order;
    const auto answer = [&order](const QString &who) {
        return [&order, who](const CPictureLoader::Result &result) {
            order << who + QLatin1Char(' ') + result.describe();
        };
    };
    const qint64 heldAtStart = CPictureLoader::heldBytes();
    CPictureLoader::decodeBytesLater(his, QSize(), &context, answer("slow"), QStringLiteral("timed out"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 1, 60 * 1000);
    QVERIFY2(order.first().contains(QLatin1String("not decoded within")), qPrintable(order.first()));
    // The answer comes when the limit passed; the decoding thread finds that
    // at its next step, gives its room back and only then remembers the
    // sender, which on a busy machine can be after his next photo was sent.
    QTRY_COMPARE_WITH_TIMEOUT(CPictureLoader::heldBytes(), heldAtStart, 60 * 1000);

    const QByteArray costly = costlyJpeg();
    const qint64 costlyBytes = CPictureLoader::decodeBytes(costly, QSize()).decoderBytes;
    constexpr int kCostlyLimitMs = 500;
    const double costlyMs = std::min(leastDecodeProcessorMs(costly), double(kCostlyLimitMs));
    CPictureLoader::setTimeLimitForTesting(kCostlyLimitMs);
    // The photos are sent while the costly picture is under way on its lane
    // (its room taken) with half its work or more still to do, as this build
    // takes it on this machine (a fifth of a second under ASan, a few tens
    // of ms optimised): all the other threads did since it was sent is less
    // than half of it. On a busy machine this thread may not run again
    // before it gets further, and then the photos could show nothing of the
    // lanes, so the costly picture is sent again.
    bool underWay = false;
    for (int attempt = 0; attempt < 5 && !underWay; ++attempt) {
        order.erase(order.begin() + 1, order.end());
        const qint64 heldBefore = CPictureLoader::heldBytes();
        const double othersBefore = otherThreadsProcessorMs();
        CPictureLoader::decodeBytesLater(costly, QSize(), &context, answer("costly"),
                                         QStringLiteral("costly sender %1").arg(attempt));
        QVERIFY(waitClosely(
            [&] { return CPictureLoader::heldBytes() >= heldBefore + costlyBytes || order.size() > 1; }, 60 * 1000));
        underWay = order.size() == 1 && otherThreadsProcessorMs() - othersBefore < costlyMs / 2;
        if (!underWay) {
            QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 60 * 1000);
            QTRY_COMPARE_WITH_TIMEOUT(CPictureLoader::heldBytes(), heldBefore, 60 * 1000);
        }
    }
    QVERIFY2(underWay, qPrintable(QStringLiteral("the costly picture (%1 ms) was half done before the photos were "
                                                 "sent, five times")
                                      .arg(costlyMs, 0, 'f', 1)));
    CPictureLoader::setTimeLimitForTesting(0);
    const QByteArray photo = photoJpeg(QSize(400, 300));
    CPictureLoader::decodeBytesLater(photo, QSize(), &context, answer("his"), QStringLiteral("timed out"));
    CPictureLoader::decodeBytesLater(photo, QSize(), &context, answer("other"), QStringLiteral("other"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 60 * 1000);
    QVERIFY2(order[1].startsWith(QLatin1String("other decoded")), qPrintable(order.join(QLatin1String("; "))));
    QVERIFY2(order[2].startsWith(QLatin1String("costly")), qPrintable(order.join(QLatin1String("; "))));
    QVERIFY2(order[3].startsWith(QLatin1String("his decoded")), qPrintable(order.join(QLatin1String("; "))));
}

void TestPictureLanes::costlyLaneTakesLargerProgressivePhotos_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("taken");
    // Its kept blocks as a 48 MP photo's as phones code it (1.125 M).
    const QByteArray kept48 = progressiveJpeg(QSize(4896, 4896));
    QTest::newRow("blocks of a 48 MP photo, as a tile") << kept48 << QSize(288, 288) << true;
    // 218 MB to decode, over what one decode takes elsewhere: the kept
    // blocks past the other lanes' bound in the costly lane's own room.
    QTest::newRow("blocks of a 48 MP photo, on the photo panel") << kept48 << QSize(2048, 2048) << true;
    QTest::newRow("over the costly lane's blocks") << progressiveJpeg(QSize(5200, 5200)) << QSize(288, 288) << false;
}

void TestPictureLanes::costlyLaneTakesLargerProgressivePhotos()
{
    // A progressive photo whose decoder keeps more than the shared lane
    // takes is decoded on the costly lane, sent as any student's picture; a
    // decode on the calling thread refuses it, and the costly lane refuses
    // more than its own bound. Its file is judged as one that may be decoded.
    QFETCH(QByteArray, jpeg);
    QFETCH(QSize, shown);
    QFETCH(bool, taken);
    QCOMPARE(CPictureLoader::decodeBytes(jpeg, shown).outcome, CPictureLoader::Outcome::TooLarge);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("photo.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    file.close();
    QCOMPARE(CPictureLoader::examineFile(file.fileName()).decoded(), taken);
    CPictureLoader::setTimeLimitForTesting(60 * 1000);
    const qint64 before = CPictureLoader::heldBytes();
    QObject context;
    CPictureLoader::Result result;
    bool answered = false;
    CPictureLoader::decodeBytesLater(
        jpeg, shown, &context,
        [&](const CPictureLoader::Result &decoded) {
            result = decoded;
            answered = true;
        },
        QStringLiteral("editor"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 5 * 60 * 1000);
    QVERIFY2(result.decoded() == taken, qPrintable(result.describe()));
    if (taken) {
        QCOMPARE(result.picture.size(), CPictureLoader::decodeSize(result.fullSize, shown));
    } else {
        QCOMPARE(result.outcome, CPictureLoader::Outcome::TooLarge);
    }
    result = CPictureLoader::Result();
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

void TestPictureLanes::photoWaitsNotForTheCostlyLanesOwnRoom()
{
    // The budget filled by pictures alive until an honest photo fits beside
    // what a 48 MP photo's decode takes of it, but not beside all it holds:
    // sent while that decode runs, the photo is decoded before it ends.
    const QByteArray large = progressiveJpeg(QSize(4896, 4896), 28);
    const QByteArray photo = photoJpeg(QSize(2000, 1500));
    const CPictureLoader::Result alone = CPictureLoader::decodeBytes(photo, QSize());
    QVERIFY2(alone.decoded(), qPrintable(alone.describe()));
    const qint64 photoBytes = alone.decoderBytes;
    // Its kept blocks past the shared lane's bound are the costly lane's.
    const CPictureHeader header = CPictureHeader::of(large);
    const qint64 ownRoom = (header.jpegBufferedBlocks(header.size()) - CPictureLoader::kMaxJpegBufferedBlocks) * 128;
    QVERIFY(ownRoom > photoBytes);
    const QByteArray filler = solidPng(QSize(512, 512), Qt::gray);
    QList<QImage> alive;
    const auto room = [] { return CPictureLoader::kMaxHeldBytes - CPictureLoader::heldBytes(); };
    QObject context;
    QStringList order;
    const auto answer = [&order](const QString &who) {
        return [&order, who](const CPictureLoader::Result &result) { order << who + QLatin1Char(' ') + result.describe(); };
    };
    // What the large one takes in all, learnt from a first decode of it.
    CPictureLoader::setTimeLimitForTesting(60 * 1000);
    qint64 largeHeld = 0;
    CPictureLoader::decodeBytesLater(large, QSize(288, 288), &context,
                                     [&](const CPictureLoader::Result &result) { largeHeld = result.decoderBytes; },
                                     QStringLiteral("editor"));
    QTRY_VERIFY_WITH_TIMEOUT(largeHeld > 0, 5 * 60 * 1000);
    while (room() >= largeHeld - ownRoom + photoBytes + 8 * 1024 * 1024) {
        alive << CPictureLoader::decodeBytes(filler, QSize()).picture;
        QVERIFY(!alive.last().isNull());
    }
    QVERIFY(room() < largeHeld + photoBytes);
    const qint64 heldBefore = CPictureLoader::heldBytes();
    CPictureLoader::decodeBytesLater(large, QSize(288, 288), &context, answer("large"), QStringLiteral("editor"));
    QTRY_VERIFY_WITH_TIMEOUT(CPictureLoader::heldBytes() >= heldBefore + largeHeld || !order.isEmpty(), 60 * 1000);
    QVERIFY2(order.isEmpty(), "the large photo ended before the photo was sent; give it more scans");
    CPictureLoader::decodeBytesLater(photo, QSize(), &context, answer("photo"), QStringLiteral("honest"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5 * 60 * 1000);
    QVERIFY2(order.first().startsWith(QLatin1String("photo decoded")), qPrintable(order.join(QLatin1String("; "))));
    QVERIFY2(order.last().startsWith(QLatin1String("large decoded")), qPrintable(order.join(QLatin1String("; "))));
}

void TestPictureLanes::timeLimitCountsTheThreadsProcessorTime()
{
    // A thread that waits uses none of its limit, however long it waits; one
    // that works uses it up; both read from another thread as the one
    // waiting for a decode reads them.
    constexpr int kLimitMs = 100;
    std::atomic<int> stage{0};
    CDecodeTimeLimit waiting;
    CDecodeTimeLimit working;
    std::thread sleeper([&] {
        waiting = CDecodeTimeLimit::startOnThisThread(kLimitMs, 60 * 1000);
        stage = 1;
        while (stage.load() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QTRY_COMPARE(stage.load(), 1);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY(clock.elapsed() > 3 * kLimitMs);
    QVERIFY2(!waiting.hasExpired(), qPrintable(QString::number(waiting.processorMs())));
    QVERIFY(waiting.msLeft() > 0 && waiting.msLeft() <= kLimitMs);
    stage = 2;
    sleeper.join();

    std::atomic<bool> expiredOnItsThread{false};
    std::thread worker([&] {
        working = CDecodeTimeLimit::startOnThisThread(kLimitMs, 60 * 1000);
        stage = 3;
        while (!working.hasExpired()) {
        }
        expiredOnItsThread = true;
        while (stage.load() < 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QTRY_VERIFY(expiredOnItsThread.load());
    QVERIFY(working.processorMs() >= kLimitMs);
    QCOMPARE(working.msLeft(), 0);
    stage = 4;
    worker.join();

    // The backstop: a thread that waits past it is expired too.
    const CDecodeTimeLimit backstop = CDecodeTimeLimit::startOnThisThread(60 * 1000, 1);
    QTRY_VERIFY(backstop.hasExpired());
    QVERIFY(!CDecodeTimeLimit().hasExpired());
}

void TestPictureLanes::busyProcessorDropsNoHonestPhoto()
{
    // An honest photo's decode that needs a fraction of the limit in
    // processor time, on a core kept busy by three threads at the window's
    // priority: it takes several limits on the clock, and is decoded.
    const QByteArray photo = photoJpeg(QSize(1600, 1200));
    double alone = 0;
    for (int i = 0; i < 3; ++i) {
        const double start = threadProcessorMs();
        QVERIFY(CPictureLoader::decodeBytes(photo, QSize()).decoded());
        alone = i == 0 ? threadProcessorMs() - start : std::min(alone, threadProcessorMs() - start);
    }
    const int limitMs = std::max(30, int(3 * alone));
    // Measured warm, so a lane's thread decodes it warm too: a thread's first
    // decode first touches memory of its own (its allocator's arena), which
    // took over 30 ms of its processor time beside the busy threads.
    {
        QObject context;
        bool warmed = false;
        CPictureLoader::decodeBytesLater(photo, QSize(), &context,
                                         [&](const CPictureLoader::Result &decoded) { warmed = decoded.decoded(); });
        QTRY_VERIFY(warmed);
    }
    CPictureLoader::setTimeLimitForTesting(limitMs);
    CPictureLoader::Result result;
    bool answered = false;
    QElapsedTimer clock;
    {
        const BusyThreads busy(3);
        QObject context;
        clock.start();
        CPictureLoader::decodeBytesLater(photo, QSize(), &context, [&](const CPictureLoader::Result &decoded) {
            result = decoded;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 5 * 60 * 1000);
    }
    const qint64 wall = clock.elapsed();
    std::fprintf(stderr, "decoded in %lld ms on the clock, limit %d ms of processor time (%.0f ms alone)\n", wall,
                 limitMs, alone);
    QVERIFY2(result.decoded(), qPrintable(result.describe()));
    // The busy core held it back past the limit on the clock.
    QVERIFY2(wall > limitMs, qPrintable(QString::number(wall)));
}

void TestPictureLanes::workPastTheLimitIsDropped()
{
    // A costly picture (on its own lane) and a slow cheap one (on the shared
    // lane), each working past a short limit: both dropped, told once, their
    // memory given back, and their threads free again for an honest photo.
    // The limit a quarter of what the quicker of the two takes this build
    // on this machine.
    const QByteArray costly = costlyJpeg();
    const QByteArray slowCheap = progressiveJpeg(QSize(1400, 1400), 120);
    CPictureLoader::setTimeLimitForTesting(
        std::max(1, int(std::min(leastDecodeProcessorMs(costly), leastDecodeProcessorMs(slowCheap)) / 4)));
    const qint64 before = CPictureLoader::heldBytes();
    QObject context;
    QList<CPictureLoader::Outcome> outcomes;
    const auto answer = [&](const CPictureLoader::Result &result) { outcomes << result.outcome; };
    CPictureLoader::decodeBytesLater(costly, QSize(), &context, answer, QStringLiteral("a"));
    CPictureLoader::decodeBytesLater(slowCheap, QSize(), &context, answer, QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, 60 * 1000);
    QCOMPARE(outcomes.count(CPictureLoader::Outcome::TimedOut), 2);
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(CPictureLoader::heldBytes(), before);
    CPictureLoader::setTimeLimitForTesting(0);
    CPictureLoader::decodeBytesLater(photoJpeg(QSize(800, 600)), QSize(), &context, answer, QStringLiteral("a"));
    QTRY_COMPARE(outcomes.size(), 3);
    QCOMPARE(outcomes.last(), CPictureLoader::Outcome::Decoded);
}

QTEST_MAIN(TestPictureLanes)
#include "tst_picturelanes.moc"

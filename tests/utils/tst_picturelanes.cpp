// The picture loader's lanes and time limit on its real threads: a cheap
// honest photo from one student is decoded ahead of the costly pictures of
// many others (they move to a lane of their own once their header is read,
// senders taking turns there too); the students' decoding threads run below
// the window's priority, the teacher's pages' at it; and the time limit
// counts the decoding thread's own processor time, so a decode held back by
// a busy processor is still decoded while one that works past the limit is
// dropped. Pinned to one core from its start, so that "busy" is the test's
// own doing (the loader's threads are made from this thread and inherit it).
#include "utils/CDecodeTimeLimit.h"
#include "utils/CPictureHeader.h"
#include "utils/CPictureLoader.h"

#include "TestPictures.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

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

double threadProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
    void lanesRunBelowTheWindow_data();
    void lanesRunBelowTheWindow();
    void timeLimitCountsTheThreadsProcessorTime();
    void busyProcessorDropsNoHonestPhoto();
    void workPastTheLimitIsDropped();
};

void TestPictureLanes::initTestCase()
{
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

void TestPictureLanes::lanesRunBelowTheWindow_data()
{
    QTest::addColumn<int>("lane");
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("nice");
    QTest::newRow("students' pictures") << int(CPictureLoader::Lane::Shared) << int(SCHED_BATCH)
                                        << CPictureLoader::kDecodeNice;
    QTest::newRow("teacher's pages") << int(CPictureLoader::Lane::TeacherPages) << int(SCHED_OTHER) << 0;
}

void TestPictureLanes::lanesRunBelowTheWindow()
{
    QFETCH(int, lane);
    QFETCH(int, policy);
    QFETCH(int, nice);
    QObject context;
    std::atomic<int> seenPolicy{-1};
    std::atomic<int> seenNice{-100};
    bool done = false;
    CPictureLoader::runLater(
        [&] {
            seenPolicy = sched_getscheduler(0);
            errno = 0;
            seenNice = getpriority(PRIO_PROCESS, id_t(threadId()));
        },
        &context, [&done] { done = true; }, CPictureLoader::Lane(lane));
    QTRY_VERIFY(done);
    QCOMPARE(seenPolicy.load(), policy);
    QCOMPARE(seenNice.load(), nice);
    QCOMPARE(getpriority(PRIO_PROCESS, id_t(threadId())), 0);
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
    CPictureLoader::setTimeLimitForTesting(40);
    const qint64 before = CPictureLoader::heldBytes();
    QObject context;
    QList<CPictureLoader::Outcome> outcomes;
    const auto answer = [&](const CPictureLoader::Result &result) { outcomes << result.outcome; };
    CPictureLoader::decodeBytesLater(costlyJpeg(), QSize(), &context, answer, QStringLiteral("a"));
    CPictureLoader::decodeBytesLater(progressiveJpeg(QSize(1400, 1400), 120), QSize(), &context, answer,
                                     QStringLiteral("b"));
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

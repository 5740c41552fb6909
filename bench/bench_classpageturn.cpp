// A page turn in the teacher's class window while the students flood it with
// phone photos. The class of the class harness on the stand-ins (the service
// on 127.0.0.1, the real-time SDK), its board showing a handout of scanned A4
// pages (2480 x 3508, progressive, served by the service as the course's
// material), 20 students in its channels and the photo answer for all of them
// open ("拍照答题", the homework review, minimised so that the board is in
// view, as a teacher who goes on teaching leaves it): every student hands in
// a 12 MP phone photo (sequential, a chroma sample for 2 x 2 pixels, as most
// phones code it) every 2 s, each fetched, its scans walked in his turn and
// the shown student's decoded for the review's board, as the class takes a
// whole class's pictures. The teacher turns to the next page with the
// window's own "下一页"; a turn is timed from the click until the new page's
// picture is decoded and laid on the board's layer (its image in the layer's
// view of the page; checked afterwards in the layer's picture by the page's
// own colour band), and split into the board's taking the turn, the page's
// file at hand with its decode asked for, and the picture laid. Every turn
// goes to a page not shown before, so none is a decoded picture kept. Rows:
// the turn alone (the review open, no photos) and during the flood, the two in
// each round (taking turns to go first, the flood's leftovers fetched and
// decoded before the next turn); the ratio is flood/alone by round. Goal:
// within 1.3. Also printed: the processors the program keeps busy, the
// class idle and in the flood (what the flood takes of the cores). It fails
// only when the class cannot be set up or a page is not drawn within a
// minute; no time is judged.
//
//   bench_classpageturn [--cores N] [--rounds N] [--progressive]
//
// --cores: the whole program (the window, its threads, the stand-ins) is
// pinned to the first N cores it may use (default 3; "taskset -c 5-7" from
// outside chooses which); --rounds: rounds (default 21, 2 in a quick run);
// --progressive: the photos progressive, whose decoder keeps every block.
#include "BenchFigure.h"
#include "BenchHome.h"

#include "CameraJpeg.h"
#include "ClassHarness.h"
#include "SimStudent.h"
#include "StudentPhotoSteps.h"
#include "VisibleQuickItem.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "utils/network/CDownloadQueue.h"
#include "utils/pictures/CPictureLoader.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kStudents = 20;
constexpr qint64 kFirstStudent = 70001; // the ids of ClassHarness::courseDetailWithStudents
constexpr int kPhotoEveryMs = 2000;
constexpr int kMaterial = 7001;
constexpr int kSetUpMs = 120000;
constexpr int kDrawnWithinMs = 60000;
const QSize kPage(2480, 3508);
const QSize kPhoto(4032, 3024);

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// bench::settle(ms); the processors the program kept busy meanwhile.
double busyCoresOver(int ms)
{
    const double start = bench::processSeconds();
    QElapsedTimer clock;
    clock.start();
    bench::settle(ms);
    return (bench::processSeconds() - start) / std::max(1e-3, double(clock.nsecsElapsed()) / 1e9);
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_classpageturn: %s\n", what);
    std::fflush(stdout);
    std::_Exit(1);
}

// The colour band along the top of page `index`, which tells the pages apart
// on the board.
QColor bandColour(int index)
{
    return QColor::fromHsv((index * 47) % 360, 220, 200);
}

QByteArray jpegOf(const QImage &picture, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(85);
    return writer.write(picture) ? bytes : QByteArray();
}

// A scanned A4 page: paper with lines of text-like ink under its colour band.
QImage scannedPage(int index)
{
    QImage page(kPage, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 246));
    QPainter painter(&page);
    painter.fillRect(0, 120, kPage.width(), 160, bandColour(index));
    for (int y = 400; y < 3300; y += 90)
        for (int x = 200; x < 2280; x += 140)
            painter.fillRect(x, y + (index * 7 + x) % 20, 100, 30, QColor(40, 40, 40));
    return page;
}

// The handout of `pages` scanned pages as the service lists and serves it,
// with the small previews the service makes of them; the course detail's
// first material.
QJsonObject handoutCourse(ClassHarness &harness, int pages)
{
    StandInService &service = harness.service();
    const QString base = service.baseUrl();
    QJsonArray items;
    for (int i = 0; i < pages; ++i) {
        const QImage page = scannedPage(i);
        const QByteArray bytes = jpegOf(page, true);
        const QByteArray preview = jpegOf(page.scaled(kPage / 10, Qt::KeepAspectRatio, Qt::SmoothTransformation), false);
        if (bytes.isEmpty() || preview.isEmpty())
            fail("the pages could not be written");
        const QString path = QStringLiteral("/files/handout/page-%1.jpg").arg(i + 1);
        const QString previewPath = QStringLiteral("/files/handout/preview-%1.jpg").arg(i + 1);
        service.setReply(path, StandInService::Reply::raw(bytes, 200, "image/jpeg"));
        service.setReply(previewPath, StandInService::Reply::raw(preview, 200, "image/jpeg"));
        const QJsonObject size{{"width", kPage.width()}, {"height", kPage.height()}};
        QJsonObject attribute = size;
        attribute.insert(QStringLiteral("duration"), 0);
        attribute.insert(QStringLiteral("time_line"), QJsonArray());
        attribute.insert(QStringLiteral("index_url"), QString());
        attribute.insert(QStringLiteral("preview_image"),
                         QJsonObject{{"file_url", base + previewPath},
                                     {"attribute", QJsonObject{{"width", kPage.width() / 10},
                                                               {"height", kPage.height() / 10}}}});
        items.append(QJsonObject{
            {"file_id", QStringLiteral("f-%1-%2").arg(kMaterial).arg(i + 1)},
            {"file_name", QStringLiteral("第%1页.jpg").arg(i + 1)},
            {"file_url", base + path},
            {"file_md5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())},
            {"file_size", QString::number(bytes.size())},
            {"file_type", "jpg"},
            {"attribute", attribute},
            {"material_page_id", QString::number(60001 + i)},
            {"material_page_number", QString::number(i + 1)},
            {"correlations", QJsonArray()},
            {"material_page_extras", QJsonArray()},
        });
    }
    QJsonObject course = harness.courseDetailWithStudents(kStudents);
    QJsonArray materials = course.value(QStringLiteral("course_materials")).toArray();
    QJsonObject handout = materials.at(0).toObject();
    handout.insert(QStringLiteral("number_of_page"), pages);
    handout.insert(QStringLiteral("file_items"), items);
    materials.replace(0, handout);
    course.insert(QStringLiteral("course_materials"), materials);
    return course;
}

// The students' hand-ins: each student a new photo every kPhotoEveryMs,
// the class's in turn one every kPhotoEveryMs / kStudents, announced from a
// thread of their own as they come from the network; every hand-in at an
// address of its own, served by the service.
class PhotoFlood
{
public:
    PhotoFlood(ClassHarness &harness, const std::vector<SimStudent *> &students, const QByteArray &photo,
               int *sequence)
    {
        StandInService *service = &harness.service();
        const QString base = service->baseUrl();
        mThread = std::thread([this, service, base, students, photo, sequence] {
            auto next = std::chrono::steady_clock::now();
            for (int k = 0; !mStop.load(); ++k) {
                const size_t who = size_t(k % kStudents);
                const int n = (*sequence)++;
                const QString path = QStringLiteral("/files/homework/%1-%2.jpg").arg(kFirstStudent + qint64(who)).arg(n);
                service->setReply(path, StandInService::Reply::raw(photo, 200, "image/jpeg"));
                sendPhotoNotice(*students[who], kFirstStudent + qint64(who), base + path);
                ++mSent;
                next += std::chrono::milliseconds(kPhotoEveryMs / kStudents);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~PhotoFlood() { stop(); }
    void stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    int sent() const { return mSent.load(); }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mSent{0};
    std::thread mThread;
};

// Milliseconds from the click into each step of a turn.
struct Turn
{
    double taken = 0; // the board is on the new page
    double asked = 0; // the page's file at hand, its decode asked for
    double drawn = 0; // its picture laid on the board's layer
};

class ClassBoard
{
public:
    ClassBoard(TQLiveBroadCastActivity *window, int pages)
        : mWindow(window)
        , mPages(pages)
    {
        QQuickItem *board = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("drawLayout"));
        mLayer = board ? board->findChild<TQDrawBackgroundLayout *>() : nullptr;
        mManager = window->drawManager();
    }
    bool isReady() const { return mLayer && mManager; }
    int pageIndex() const { return mManager->pageIndex(); }
    int pageCount() const { return mPages; }

    // The layer's view of the handout's page `index`, or null.
    TQDrawBackgroundElementLayout *viewOf(int index) const
    {
        const QString tail = QStringLiteral("/files/handout/page-%1.jpg").arg(index + 1);
        for (int i = 0; i < mLayer->viewCount(); ++i) {
            TQDrawBackgroundElementLayout *view = mLayer->viewAt(i);
            if (view->url().endsWith(tail))
                return view;
        }
        return nullptr;
    }
    static bool asked(const TQDrawBackgroundElementLayout *view)
    {
        const TQVirtualImageView *image = view ? view->imageView() : nullptr;
        return image && image->isImageLoaded() && !image->imagePath().isEmpty();
    }
    static bool drawn(TQDrawBackgroundElementLayout *view)
    {
        TQVirtualImageView *image = view ? view->imageView() : nullptr;
        // Never image() before it is set: it would read the file here.
        return image && image->isImageLoaded() && !image->image()->isNull();
    }
    // Whether the layer's picture shows page `index`'s colour band.
    bool showsBandOf(int index) const
    {
        const QImage content = mLayer->contentImage().convertToFormat(QImage::Format_RGB32);
        const QColor band = bandColour(index);
        int near = 0;
        for (int y = 0; y < content.height(); y += 2) {
            const QRgb *line = reinterpret_cast<const QRgb *>(content.constScanLine(y));
            for (int x = 0; x < content.width(); x += 2)
                near += qAbs(qRed(line[x]) - band.red()) + qAbs(qGreen(line[x]) - band.green())
                            + qAbs(qBlue(line[x]) - band.blue())
                        < 40;
        }
        return near > 200;
    }

    // "下一页" clicked as the teacher clicks it; the turn's steps.
    Turn turnToNext()
    {
        QQuickView *view = mWindow->quickView();
        QQuickItem *next = nullptr;
        const auto shown = [&] {
            return (next = visibleQuickItem(view->rootObject(), QStringLiteral("nextPageButton"))) != nullptr;
        };
        if (!QTest::qWaitFor(shown, kSetUpMs))
            fail("no next-page button");
        const int target = pageIndex() + 1;
        Turn turn;
        // Wakes the wait below now and then, should nothing else come.
        QTimer tick;
        tick.start(100);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(next));
        const auto ms = [&] { return double(clock.nsecsElapsed()) / 1e6; };
        for (;;) {
            TQDrawBackgroundElementLayout *page = pageIndex() == target ? viewOf(target) : nullptr;
            if (turn.taken == 0 && pageIndex() == target)
                turn.taken = ms();
            if (turn.asked == 0 && asked(page))
                turn.asked = ms();
            if (drawn(page)) {
                turn.drawn = ms();
                break;
            }
            if (clock.elapsed() > kDrawnWithinMs) {
                std::fprintf(stderr, "page %d: board on page %d after the click, not drawn within a minute\n",
                             target + 1, pageIndex() + 1);
                fail("a page was not drawn");
            }
            // Sleeps until the next event: the page's picture comes as one.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!showsBandOf(target))
            fail("the board's layer does not show the page turned to");
        return turn;
    }

private:
    TQLiveBroadCastActivity *mWindow;
    int mPages;
    TQDrawBackgroundLayout *mLayer = nullptr;
    TQDrawManager *mManager = nullptr;
};

// What a flood left behind is fetched, examined and decoded; the class quiet.
// Twice: a hand-in examined in the first pass is decoded for the review then.
void drain()
{
    for (int pass = 0; pass < 2; ++pass) {
        if (!QTest::qWaitFor([] { return CDownloadQueue::runningCount() == 0 && CDownloadQueue::queuedCount() == 0; },
                             kSetUpMs))
            fail("the students' photos were not fetched within two minutes");
        CPictureLoader::waitForDone();
        bench::settle(bench::scaled(150, 50));
    }
}

struct Row
{
    std::vector<double> taken, asked, drawn;
    void add(const Turn &turn)
    {
        taken.push_back(turn.taken);
        asked.push_back(turn.asked);
        drawn.push_back(turn.drawn);
    }
    void print(const char *name) const
    {
        std::printf("  %-32s %s ms  (board on the page %s, file at hand %s)\n", name,
                    BenchFigure::of(drawn).text(1.0, 1).c_str(), BenchFigure::of(taken).text(1.0, 1).c_str(),
                    BenchFigure::of(asked).text(1.0, 1).c_str());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    int cores = 3;
    int rounds = bench::scaled(bench::kRuns, 2);
    bool progressive = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc)
            cores = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--progressive") == 0)
            progressive = true;
    }
    // Before any thread starts: all of them inherit it.
    const int pinned = BenchHome::pinToCores(cores);
    // The harness works only inside the program's own home.
    qputenv("VELTRO_TEST_HOME", BenchHome::path());
    QApplication app(argc, argv);
    qInstallMessageHandler(silent);
    // A sanitizer build's decodes take far longer than the class allows.
    if (bench::quick())
        CPictureLoader::setTimeLimitForTesting(60000);

    // The same bytes for every hand-in, each at an address of its own.
    const QByteArray photo = cameraJpeg(kPhoto, CameraJpegCoding{progressive, 2, 2});
    if (photo.isEmpty())
        fail("no photo");
    // The first page, one turn to warm up, then two new pages a round.
    const int pages = 2 + 2 * rounds;
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
    auto harness = std::make_unique<ClassHarness>();
    if (!harness->isReady())
        fail("the stand-in service does not listen");
    harness->setCourseDetail(handoutCourse(*harness, pages));
    TQLiveBroadCastActivity *window = harness->openTeaching();
    if (!window)
        fail("no teaching class");
    std::vector<SimStudent *> students;
    for (int i = 0; i < kStudents; ++i) {
        SimStudent *student = harness->addStudent(kFirstStudent + i);
        if (!student)
            fail("a student could not join");
        students.push_back(student);
    }
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!QTest::qWaitFor(
            [&] {
                for (int i = 0; i < kStudents; ++i) {
                    const CParticipantBean *p = course ? course->getParticipant(kFirstStudent + i) : nullptr;
                    if (!p || !p->mClassJoinedInData)
                        return false;
                }
                return true;
            },
            kSetUpMs))
        fail("the students are not in the class");
    // The photo answer for the whole class, from the top menu, then
    // minimised off the board: the hand-ins come on while she teaches.
    if (!clickShown(window->quickView(), QStringLiteral("pictureAnswerItem"), kSetUpMs)
        || !window->context()->m_pRunningOnsiteHomework)
        fail("the homework review did not open");
    if (!clickShown(window->quickView(), QStringLiteral("homeworkMinimise"), kSetUpMs))
        fail("the homework review could not be minimised");
    ClassBoard board(window, pages);
    const TQTeachingAssistant *assistant = window->getTeachingAssistant();
    // The handout's first page on the board and its previews in the assistant.
    if (!board.isReady()
        || !QTest::qWaitFor(
            [&] {
                return board.pageIndex() == 0 && ClassBoard::drawn(board.viewOf(0)) && assistant
                       && !assistant->isDownloading() && assistant->downloadQueue().empty();
            },
            kSetUpMs))
        fail("the handout's first page did not show");
    drain();

    std::printf("bench_classpageturn: a page turn of the class window, from the click on 下一页 until the page is on "
                "the board, ms: median (min-max) of %d rounds; pinned to %d cores; %d students, a 12 MP %s photo "
                "each every %d s to the homework review; A4 pages scanned at 300 dpi; home %s; %s\n",
                rounds, pinned, kStudents, progressive ? "progressive" : "sequential", kPhotoEveryMs / 1000,
                BenchHome::path(), bench::machineLoad().c_str());
    std::fflush(stdout);
    board.turnToNext(); // the readers loaded, the board's first turn made
    drain();
    const int floodSettleMs = bench::scaled(kPhotoEveryMs + 500, 500);
    const double idleCores = busyCoresOver(floodSettleMs);
    Row alone;
    Row flooded;
    std::vector<double> ratios;
    int sequence = 0;
    int sent = 0;
    std::vector<double> floodCores;
    for (int r = 0; r < rounds; ++r) {
        Turn a;
        Turn f;
        for (int half = 0; half < 2; ++half) {
            if ((half == 0) == (r % 2 == 0)) {
                a = board.turnToNext();
            } else {
                PhotoFlood flood(*harness, students, photo, &sequence);
                floodCores.push_back(busyCoresOver(floodSettleMs));
                f = board.turnToNext();
                flood.stop();
                sent += flood.sent();
            }
            drain();
        }
        alone.add(a);
        flooded.add(f);
        ratios.push_back(f.drawn / a.drawn);
    }
    int fetched = 0;
    for (const StandInService::Request &request : harness->service().requests())
        fetched += request.path.startsWith(QLatin1String("/files/homework/"));
    alone.print("page turn alone");
    flooded.print("beside 20 students' 12 MP photos");
    std::printf("  photos handed in %d, fetched %d; processors the program kept busy: %.2f with the class idle, "
                "%s in the flood before its turn\n",
                sent, fetched, idleCores, BenchFigure::of(floodCores).text(1.0, 2).c_str());
    std::printf("  ratio flood/alone      %s  (goal: within 1.3); %s\n", BenchFigure::of(ratios).text(1.0, 2).c_str(),
                bench::machineLoad().c_str());
    std::fflush(stdout);
    harness->close();
    harness.reset();
    return 0;
}

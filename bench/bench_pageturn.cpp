// A page turn of the teacher's board while students flood the class with
// phone photos. The turn is what the class does with a page it turns to: the
// pages pushed ahead are queued for the students, and the board's layer
// shows the new page (an A4 page scanned at 300 dpi, progressive, cached),
// timed from the turn until the page is decoded and drawn. The flood is 20
// students each handing a 12 MP photo every 2 s (sequential, as most phone
// cameras code it), decoded for the photo panel as the class decodes
// students' pictures. Everything is pinned
// to three cores (--cores N for another count). Rows: the turn alone, beside
// two threads that do nothing but spin (what two busy processors cost on
// their own), and beside the flood; the ratios are to the turn alone, paired
// by round. Goal: the flood within 1.3x. --progressive sends progressive
// photos instead, whose decoder keeps every block of the picture.
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "CameraJpeg.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kStudents = 20;
constexpr int kPhotoEveryMs = 2000;
constexpr int kPagesPushedAhead = 3;
const QSize kBoard(1280, 720);
const QSize kPhotoPanel(1000, 1000);

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// A scanned A4 page: paper with lines of text-like ink, in the course cache.
QString cachePage(int index)
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 246));
    QPainter painter(&page);
    for (int y = 300; y < 3300; y += 90)
        for (int x = 200; x < 2280; x += 140)
            painter.fillRect(x, y + (index * 7 + x) % 20, 100, 30, QColor(40, 40, 40));
    painter.end();
    const QString url = QStringLiteral("http://127.0.0.1/course/page-%1.jpg").arg(index);
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QImageWriter writer(local, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(85);
    return writer.write(page) ? url : QString();
}

// One page of the board: its page image, its file at hand.
class PageSource : public TQDrawDataSourceInterface
{
public:
    ~PageSource() override { qDeleteAll(background); }
    void show(const QString &url)
    {
        qDeleteAll(background);
        background.clear();
        auto *page = new TQDrawingElement(1);
        page->kind = TQDrawingElement::PageImage;
        page->width = 2480;
        page->height = 3508;
        page->url = url;
        background.append(page);
    }
    QList<TQDrawingElement *> *reservoirBackgroundElements() override { return &background; }
    QList<TQDrawingElement *> *reservoirForegroundElements() override { return &foreground; }
    bool downloadBinaryFile(QString) override { return true; }

    QList<TQDrawingElement *> background;
    QList<TQDrawingElement *> foreground;
};

// The students' photos: one decode for the photo panel every
// kPhotoEveryMs / kStudents, as long as it runs.
class PhotoFlood
{
public:
    explicit PhotoFlood(const std::vector<QString> &photos)
        : mPhotos(photos)
    {
        QObject::connect(&mTimer, &QTimer::timeout, &mContext, [this] {
            CPictureLoader::decodeFileLater(mPhotos[size_t(mNext++) % mPhotos.size()], kPhotoPanel, &mContext,
                                            [this](const CPictureLoader::Result &result) {
                                                ++answered;
                                                decoded += result.decoded();
                                            });
        });
        mTimer.start(kPhotoEveryMs / kStudents);
    }
    ~PhotoFlood()
    {
        mTimer.stop();
        CPictureLoader::waitForDone();
    }
    int answered = 0;
    int decoded = 0;

private:
    std::vector<QString> mPhotos;
    QObject mContext;
    QTimer mTimer;
    int mNext = 0;
};

// Two threads that only spin while they live.
class Spinners
{
public:
    Spinners()
    {
        for (int i = 0; i < 2; ++i)
            mThreads.emplace_back([this] {
                volatile unsigned long n = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~Spinners()
    {
        mStop = true;
        for (std::thread &t : mThreads)
            t.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// Turns to `page` on a fresh board layer (nothing of the page decoded
// before), queuing the pages after it for the students: seconds until the
// page is drawn.
double turn(TQBinaryTransporterManager &transporter, const std::vector<QString> &pages, int page)
{
    QElapsedTimer clock;
    clock.start();
    transporter.setTransporterInterface(nullptr);
    for (int i = 0; i < kPagesPushedAhead; ++i)
        transporter.sendImageFileForUrl(pages[size_t(page + i) % pages.size()].toStdString(), 1, -1, i == 0, false);
    PageSource source;
    source.show(pages[size_t(page) % pages.size()]);
    TQDrawBackgroundLayout layer;
    layer.setContentSize(kBoard);
    layer.redrawBackgroundLayout(true, 0, 1.0f, &source, kBoard);
    const auto drawn = [&] {
        TQVirtualImageView *image = layer.viewCount() > 0 ? layer.viewAt(0)->imageView() : nullptr;
        return image && image->image() && !image->image()->isNull();
    };
    // Wakes the wait below now and then, should nothing else come.
    QTimer tick;
    tick.start(100);
    while (!drawn()) {
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "page %d not drawn within a minute\n", page);
            std::exit(1);
        }
        // Sleeps until the next event (the picture comes as one): with a time
        // limit, processEvents never waits, and its loop would keep a
        // processor busy beside the turn it times.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    int cores = 3;
    bool progressive = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cores") == 0 && i + 1 < argc)
            cores = std::atoi(argv[i + 1]);
        progressive = progressive || std::strcmp(argv[i], "--progressive") == 0;
    }
    const int pinned = BenchHome::pinToCores(cores);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(silent);
    CPictureLoader::setTimeLimitForTesting(60000);

    const int pageCount = bench::scaled(8, 3);
    std::vector<QString> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.push_back(cachePage(i));
    std::vector<QString> photos;
    for (int i = 0; i < bench::scaled(4, 1); ++i) {
        const QString path = QStringLiteral("%1/photo-%2.jpg").arg(QString::fromLocal8Bit(BenchHome::path())).arg(i);
        QFile file(path);
        const QByteArray bytes = cameraJpeg(QSize(4032, 3024), CameraJpegCoding{progressive, 2, 2});
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        photos.push_back(path);
    }
    for (const QString &page : pages)
        if (page.isEmpty())
            return 1;

    TQBinaryTransporterManager transporter;
    const int rounds = bench::runs();
    std::printf("Figures: median (min-max) of %d turns, ms; pinned to %d cores; board %d x %d; %s photos; home %s\n",
                rounds, pinned, kBoard.width(), kBoard.height(), progressive ? "progressive" : "sequential",
                BenchHome::path());
    turn(transporter, pages, 0); // the readers loaded, the files read once
    std::vector<double> alone, spinning, flooded, spinRatio, floodRatio;
    int photosAnswered = 0;
    int photosDecoded = 0;
    for (int r = 0; r < rounds; ++r) {
        const double a = turn(transporter, pages, r);
        double s = 0;
        {
            Spinners spinners;
            bench::settle(200);
            s = turn(transporter, pages, r + 1);
        }
        double f = 0;
        {
            PhotoFlood flood(photos);
            bench::settle(bench::scaled(2000, 300));
            f = turn(transporter, pages, r + 2);
            photosAnswered += flood.answered;
            photosDecoded += flood.decoded;
        }
        alone.push_back(a);
        spinning.push_back(s);
        flooded.push_back(f);
        spinRatio.push_back(s / a);
        floodRatio.push_back(f / a);
    }
    std::printf("  page turn alone                  %s ms\n", BenchFigure::of(alone).text(1e3, 1).c_str());
    std::printf("  beside two spinning threads      %s ms\n", BenchFigure::of(spinning).text(1e3, 1).c_str());
    std::printf("  beside 20 students' 12 MP photos %s ms (%d photos answered, %d decoded)\n",
                BenchFigure::of(flooded).text(1e3, 1).c_str(), photosAnswered, photosDecoded);
    std::printf("  ratio spinning/alone   %s\n", BenchFigure::of(spinRatio).text(1.0, 2).c_str());
    std::printf("  ratio flood/alone      %s  (goal: within 1.3)\n", BenchFigure::of(floodRatio).text(1.0, 2).c_str());
    return 0;
}

// The background layer against a real file cache in the test's own data
// folder and a fake download manager whose finished-download signal the test
// fires: element geometry and captions, which views are drawn for the visible
// band, where images come from (local path, cache, redownload), the
// placeholder for an image not at hand, a page the picture loader has no
// room for while its budget is full, and a page whose decode runs out of
// time (a time limit far below what its real decode takes, its lane held by
// other work the test lets go).
#include "ElementSource.h"

#include "modules/live/draws/TQDrawBackgroundDownloader.h"
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "modules/live/draws/TQVirtualLineView.h"
#include "modules/live/draws/TQVirtualTextView.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/pictures/CPictureRoomWait.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/TextMetrics.h"

#include "DecodeCost.h"
#include "HeldPictureLane.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"

#include <QFontMetrics>
#include <QtTest>

#include <algorithm>
#include <future>
#include <vector>

namespace {

class FakeDownloader : public TQDrawBackgroundDownloader
{
public:
    bool redownloadUrl(const QString &url) override
    {
        asked << url;
        return fetches;
    }
    void finish(const QString &url) { emit bdManager_handleBinaryDownloaded_signal(url); }
    QStringList asked;
    // Whether it still fetches a file again when asked.
    bool fetches = true;
};

// Puts a picture of one colour into the course file cache under `url`.
QString cachePicture(const QString &url, const QColor &colour, QSize size = QSize(64, 32))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString local = FileUtils::getResourceFileFromUrl(url);
    return picture.save(local, "PNG") ? local : QString();
}

QRect edgesOf(const TQVirtualView *view)
{
    return QRect(QPoint(view->left, view->top), QPoint(view->right, view->bottom));
}

QRect edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

// Holds pictures decoded through the picture loader until it has no room
// left even for a small one.
class FullBudget
{
public:
    FullBudget()
    {
        for (int side = 2048; side >= 8; side /= 2) {
            const QByteArray png = hugeGreyPng(side);
            for (;;) {
                const CPictureLoader::Result result = CPictureLoader::decodeBytes(png, QSize());
                if (!result.decoded())
                    break;
                held.push_back(result.picture);
            }
        }
    }
    void release() { held.clear(); }

private:
    std::vector<QImage> held;
};

struct Board
{
    Board()
    {
        downloader = new FakeDownloader;
        layer.setDownloadManager(downloader);
        layer.setContentSize(QSize(1000, 640));
    }
    void redraw(bool removeViews = true, int topOffset = 0, float scale = 1.0f)
    {
        layer.redrawBackgroundLayout(removeViews, topOffset, scale, &source, QSize(1000, 640));
    }
    TQDrawBackgroundElementLayout *view(int tag) const { return layer.findViewByTag(tag); }

    ElementSource source;
    TQDrawBackgroundLayout layer;
    FakeDownloader *downloader; // owned by the layer
};

} // namespace

class TestBackgroundLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void geometry_data();
    void geometry();
    void caption();
    void visibleIn_data();
    void visibleIn();
    void imageSource_data();
    void imageSource();
    void downloadFinished();
    void placeholderAndScroll();
    void relayoutKeepsViews();
    void pictureIsDecodedOnceOffTheGuiThread();
    void noRoomKeepsTheFile_data();
    void noRoomKeepsTheFile();
    void timedOutPage_data();
    void timedOutPage();
    void unreadablePictureIsTold_data();
    void unreadablePictureIsTold();
    void laneFollowsWhosePictureItIs_data();
    void laneFollowsWhosePictureItIs();
};

void TestBackgroundLayout::geometry_data()
{
    QTest::addColumn<QRect>("element");
    QTest::addColumn<int>("canvasWidth");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("no canvas: its own width, twice the size") << QRect(0, 10, 500, 300) << 0 << 1.0f
                                                              << QRect(0, 20, 1000, 600);
    QTest::newRow("canvas 2000: half") << QRect(100, 200, 400, 300) << 2000 << 1.0f << QRect(50, 100, 200, 150);
    QTest::newRow("canvas 2000 zoomed 2x") << QRect(100, 200, 400, 300) << 2000 << 2.0f
                                           << QRect(100, 200, 400, 300);
    QTest::newRow("truncated") << QRect(1, 1, 3, 3) << 3000 << 1.0f << QRect(0, 0, 1, 1);
}

void TestBackgroundLayout::geometry()
{
    QFETCH(QRect, element);
    QFETCH(int, canvasWidth);
    QFETCH(float, scale);
    QFETCH(QRect, expected);

    Board board;
    board.source.addBackground(7, TQDrawingElement::PlacedImage, element, canvasWidth, QString());
    board.redraw(true, 0, scale);
    TQDrawBackgroundElementLayout *view = board.view(7);
    QVERIFY(view);
    QCOMPARE(view->elementRect(), expected);
    // Without caption: no separator, no caption band; the image fills it.
    QVERIFY(!view->lineView() && !view->textView());
    QCOMPARE(edgesOf(view->imageView()), edges(0, 0, expected.width(), expected.height()));
}

void TestBackgroundLayout::caption()
{
    Board board;
    board.source.addBackground(8, TQDrawingElement::PlacedImage, QRect(100, 100, 400, 300), 1000, QString(),
                               QStringLiteral("李明"), 50);
    board.redraw();
    TQDrawBackgroundElementLayout *view = board.view(8);
    QVERIFY(view->lineView() && view->textView());
    // Band of 50: 10 above the text, the separator in the middle of the rest.
    QCOMPARE(edgesOf(view->lineView()), edges(0, 30, 400, 31));
    QCOMPARE(view->lineView()->color(), QColor(Qt::gray));
    QFont font;
    font.setPixelSize(16);
    const int w = QFontMetrics(font).horizontalAdvance(QStringLiteral("李明"));
    const int x = int(200 - w / 2.0);
    QCOMPARE(edgesOf(view->textView()), edges(x, 10, x + w, 50));
    QCOMPARE(view->textView()->text(), QStringLiteral("李明"));
    QCOMPARE(edgesOf(view->imageView()), edges(0, 50, 400, 300));
}

void TestBackgroundLayout::visibleIn_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("visible");

    // The band is y 1000 .. 1640.
    QTest::newRow("bottom edge on the band's top") << 900 << 100 << false;
    QTest::newRow("top edge on the band's bottom") << 1640 << 100 << false;
    QTest::newRow("reaching into the band") << 900 << 101 << true;
    QTest::newRow("starting inside") << 1639 << 100 << true;
    QTest::newRow("taller than the band, covering it") << 500 << 2000 << true;
    QTest::newRow("exactly the band") << 1000 << 640 << true;
    QTest::newRow("far below") << 3000 << 100 << false;
}

void TestBackgroundLayout::visibleIn()
{
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(bool, visible);

    TQDrawBackgroundElementLayout view;
    view.initWithUserNameAndUrl(QString(), QString(), QRect(0, top, 100, height), 0);
    QCOMPARE(view.isVisibleIn(1000, 640), visible);
}

void TestBackgroundLayout::imageSource_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<bool>("atHand");
    QTest::addColumn<QString>("image"); // "cache" for the cached file
    QTest::addColumn<int>("redownloads");

    const int local = TQDrawingElement::LocalImage;
    const int page = TQDrawingElement::PageImage;
    QTest::newRow("local path as it is") << local << "/tmp/shot.png" << false << false << "/tmp/shot.png" << 0;
    QTest::newRow("upper-case HTTP is a local path") << local << "HTTP://127.0.0.1/a.png" << false << false
                                                     << "HTTP://127.0.0.1/a.png" << 0;
    QTest::newRow("local kind with http goes through the cache") << local << "http://127.0.0.1/b.png" << true
                                                                 << false << "cache" << 0;
    QTest::newRow("local kind, http, not cached: asked again") << local << "http://127.0.0.1/c.png" << false
                                                               << false << "" << 1;
    QTest::newRow("page at hand, cached") << page << "http://127.0.0.1/d.png" << true << true << "cache" << 0;
    QTest::newRow("page reported at hand but not cached") << page << "http://127.0.0.1/e.png" << false << true
                                                          << "" << 1;
    QTest::newRow("page not at hand: waits for the download") << page << "http://127.0.0.1/f.png" << true << false
                                                              << "" << 0;
}

void TestBackgroundLayout::imageSource()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(bool, cached);
    QFETCH(bool, atHand);
    QFETCH(QString, image);
    QFETCH(int, redownloads);

    const QString local = cached ? cachePicture(url, Qt::red) : QString();
    Board board;
    board.source.addBackground(9, kind, QRect(0, 0, 1000, 640), 1000, url);
    if (atHand)
        board.source.filesAtHand << url;
    board.redraw();

    TQDrawBackgroundElementLayout *view = board.view(9);
    QCOMPARE(view->imageView()->imagePath(), image == QLatin1String("cache") ? local : image);
    QCOMPARE(board.downloader->asked.size(), redownloads);
    QCOMPARE(board.source.downloadsAsked.size(), kind == TQDrawingElement::LocalImage ? 0 : 1);
    if (cached)
        QFile::remove(local);
}

void TestBackgroundLayout::downloadFinished()
{
    const QString url = QStringLiteral("http://127.0.0.1/course/page1.png");
    const QString other = QStringLiteral("http://127.0.0.1/course/page2.png");
    QFile::remove(FileUtils::getResourceFileFromUrl(url)); // starts with nothing downloaded
    Board board;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 500, 300), 1000, url);
    board.source.addBackground(2, TQDrawingElement::PlacedImage, QRect(500, 0, 500, 300), 1000, url);
    board.source.addBackground(3, TQDrawingElement::PlacedImage, QRect(0, 300, 500, 300), 1000, other);
    board.redraw();
    QCOMPARE(board.source.downloadsAsked, QStringList({url, url, other}));

    // A failed download leaves the placeholder and asks for nothing more.
    board.downloader->finish(url);
    QVERIFY(board.view(1)->imageView()->imagePath().isEmpty());
    QVERIFY(board.downloader->asked.isEmpty());

    // Both views of the url get the picture; the third waits for its own.
    const QString local = cachePicture(url, Qt::blue);
    board.downloader->finish(url);
    QCOMPARE(board.view(1)->imageView()->imagePath(), local);
    QCOMPARE(board.view(2)->imageView()->imagePath(), local);
    QVERIFY(board.view(3)->imageView()->imagePath().isEmpty());
    QTRY_COMPARE(board.layer.contentImage().pixelColor(250, 150), QColor(Qt::blue));

    // A cached file that does not load: one request however many views show
    // it, since each request uses up one of the url's retries.
    const QString broken = FileUtils::getResourceFileFromUrl(other);
    QVERIFY(FileUtils::putFileContent(broken, "not a picture"));
    board.layer.setupBackgroundImage(other, nullptr, false);
    QCOMPARE(board.downloader->asked, QStringList({other}));
    board.source.addBackground(4, TQDrawingElement::PlacedImage, QRect(500, 300, 500, 300), 1000, other);
    board.redraw(false);
    board.downloader->asked.clear();
    board.layer.setupBackgroundImage(other, nullptr, false);
    QCOMPARE(board.downloader->asked, QStringList({other}));

    // A download that ends after its views were removed finds nothing.
    qDeleteAll(board.source.background);
    board.source.background.clear();
    board.layer.removeAllViews();
    board.downloader->finish(url);
    QCOMPARE(board.layer.viewCount(), 0);
    QFile::remove(local);
    QFile::remove(broken);
}

void TestBackgroundLayout::placeholderAndScroll()
{
    const QString url = QStringLiteral("http://127.0.0.1/course/scroll.png");
    const QString local = cachePicture(url, Qt::green);
    Board board;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 1000, 640), 1000, url);
    board.source.addBackground(2, TQDrawingElement::PlacedImage, QRect(0, 700, 1000, 300), 1000,
                               QStringLiteral("http://127.0.0.1/course/missing.png"));
    board.source.filesAtHand << url;
    board.redraw();
    QTRY_COMPARE(board.layer.contentImage().pixelColor(500, 320), QColor(Qt::green));
    QImage content = board.layer.contentImage();

    // Scrolled down 600: the page image's last 40 rows, then white, then the
    // placeholder of the missing picture from y 100.
    board.redraw(false, 600);
    content = board.layer.contentImage();
    QCOMPARE(content.pixelColor(500, 20), QColor(Qt::green));
    QCOMPARE(content.pixelColor(500, 60), QColor(Qt::white));
    const QImage placeholder = TQDrawBackgroundElementLayout::placeholderImage();
    QVERIFY(!placeholder.isNull());
    const QColor expected = placeholder.pixelColor(2, placeholder.height() / 2);
    const QColor drawn = content.pixelColor(4, 250);
    QVERIFY2(qAbs(drawn.red() - expected.red()) < 8 && qAbs(drawn.blue() - expected.blue()) < 8,
             qPrintable(drawn.name()));
    QFile::remove(local);
}

void TestBackgroundLayout::relayoutKeepsViews()
{
    Board board;
    board.source.addBackground(1, TQDrawingElement::PlacedImage, QRect(100, 100, 400, 200), 1000, QString());
    board.redraw();
    TQDrawBackgroundElementLayout *view = board.view(1);
    board.layer.relayoutViews(0, 1.0f, &board.source, QSize(500, 320));
    QCOMPARE(board.layer.viewCount(), 1);
    QCOMPARE(board.view(1), view);
    QCOMPARE(view->elementRect(), QRect(50, 50, 200, 100));
    QCOMPARE(board.layer.contentImage().size(), QSize(500, 320));

    // Neither canvas nor width: left out, never divided by.
    board.source.addBackground(2, TQDrawingElement::PlacedImage, QRect(10, 10, 0, 10), 0, QString());
    board.redraw(false);
    QVERIFY(!board.view(2));
}

void TestBackgroundLayout::pictureIsDecodedOnceOffTheGuiThread()
{
    const QString url = QStringLiteral("http://127.0.0.1/course/large.png");
    QImage large(2000, 1000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QVERIFY(large.save(local, "PNG"));
    Board board;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 1000, 500), 1000, url);
    board.source.filesAtHand << url;
    board.redraw();

    // The layer does not wait for the picture: the placeholder shows until
    // the worker thread has decoded it.
    TQVirtualImageView *image = board.view(1)->imageView();
    QCOMPARE(image->imagePath(), local);
    QVERIFY(image->image()->isNull());
    QTRY_COMPARE(board.layer.contentImage().pixelColor(500, 250), QColor(Qt::darkCyan));

    // Decoded once: the page built again shows it at once.
    board.redraw();
    QVERIFY(!board.view(1)->imageView()->image()->isNull());
    QCOMPARE(board.layer.contentImage().pixelColor(500, 250), QColor(Qt::darkCyan));
    QVERIFY(board.downloader->asked.isEmpty());

    // A large file cut short is refused, and the teacher told: fetching it
    // again brings the same.
    const QString brokenUrl = QStringLiteral("http://127.0.0.1/course/large-broken.png");
    const QString broken = FileUtils::getResourceFileFromUrl(brokenUrl);
    QFile::remove(broken);
    QVERIFY(QFile::copy(local, broken));
    QVERIFY(QFile::resize(broken, QFileInfo(local).size() / 2));
    board.source.addBackground(2, TQDrawingElement::PageImage, QRect(0, 500, 1000, 500), 1000, brokenUrl);
    board.source.filesAtHand << brokenUrl;
    clearAllToasts();
    board.redraw(false);
    QTRY_COMPARE(allToastTexts(), QStringList{QStringLiteral("图片无法打开")});
    QVERIFY(board.downloader->asked.isEmpty());
    QVERIFY(board.view(2)->imageView()->image()->isNull());
    QFile::remove(local);
    QFile::remove(broken);
}

void TestBackgroundLayout::noRoomKeepsTheFile_data()
{
    QTest::addColumn<QSize>("size");
    // Whether the room frees while the refusal is on its way to the board,
    // rather than after the board has read it.
    QTest::addColumn<bool>("freedOnTheWay");
    QTest::newRow("small page") << QSize(64, 32) << false;
    QTest::newRow("large page") << QSize(2000, 1000) << false;
    QTest::newRow("room freed while the refusal is on its way") << QSize(2000, 1000) << true;
}

void TestBackgroundLayout::noRoomKeepsTheFile()
{
    // The loader refuses for want of room: the file is no broken file. It
    // stays, its page shows the placeholder, and is drawn once room frees.
    QFETCH(QSize, size);
    QFETCH(bool, freedOnTheWay);
    const QString url = QStringLiteral("http://127.0.0.1/course/no-room-%1-%2.png").arg(size.width()).arg(freedOnTheWay);
    const QString local = cachePicture(url, Qt::darkMagenta, size);
    QVERIFY(!local.isEmpty());
    Board board;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 1000, 500), 1000, url);
    board.source.filesAtHand << url;
    FullBudget budget;
    TestLogCapture log;

    // Until the refusal is told or the file asked for again, as a broken one would be.
    const auto refusedOrAsked = [&](int refusals) {
        return log.messages().filter(QStringLiteral("waits for room")).size() == refusals
               || !board.downloader->asked.isEmpty();
    };
    board.redraw();
    if (freedOnTheWay) {
        // The refusal is made on the decoding thread and not read yet when
        // the room frees: the page is drawn all the same, whatever the
        // loader held when the board read it.
        CPictureLoader::waitForDone();
        budget.release();
        QTRY_COMPARE(board.layer.contentImage().pixelColor(500, 250), QColor(Qt::darkMagenta));
        QCOMPARE(log.messages().filter(QStringLiteral("waits for room")).size(), 1);
        QVERIFY(board.downloader->asked.isEmpty());
        QFile::remove(local);
        return;
    }
    QTRY_VERIFY(refusedOrAsked(1));
    QVERIFY(board.downloader->asked.isEmpty());
    // Built again while there is still no room: the same.
    board.redraw();
    QTRY_VERIFY(refusedOrAsked(2));
    QCOMPARE(board.view(1)->imageView()->imagePath(), local);
    QVERIFY(board.view(1)->imageView()->image()->isNull());
    QVERIFY(QFile::exists(local));
    QVERIFY(board.downloader->asked.isEmpty());

    budget.release();
    QTRY_COMPARE(board.layer.contentImage().pixelColor(500, 250), QColor(Qt::darkMagenta));
    QVERIFY(board.downloader->asked.isEmpty());
    QFile::remove(local);
}

void TestBackgroundLayout::timedOutPage_data()
{
    // Whether the decodes after the first have the time a decode takes.
    QTest::addColumn<bool>("timeToDecode");
    QTest::newRow("drawn once its lane is free") << true;
    QTest::newRow("given up after a few, with the notice") << false;
}

void TestBackgroundLayout::timedOutPage()
{
    // A page whose decode runs out of time at a busy moment is decoded again
    // by itself once a thread of its lane is free, and drawn; one that keeps
    // running out of time is given up after a few tries, the teacher told as
    // the notes window tells her. Either way the file stays.
    QFETCH(bool, timeToDecode);
    const QString url = QStringLiteral("http://127.0.0.1/course/slow-%1.jpg").arg(timeToDecode);
    // A real progressive JPEG, and a limit a quarter of what its decode
    // takes this build on this machine.
    const QByteArray slow = progressiveJpeg(QSize(1400, 1400), 250);
    const int limitMs = std::max(1, int(leastDecodeProcessorMs(slow) / 4));
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QVERIFY(FileUtils::putFileContent(local, slow));
    const QColor colour = QImage::fromData(slow).pixelColor(700, 700);
    Board board;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 1000, 1000), 1000, url);
    board.source.filesAtHand << url;
    TestLogCapture log;
    clearAllToasts();
    const auto triedAgain = [&] { return log.messages().filter(QStringLiteral("not shown this time")).size(); };

    CPictureLoader::setTimeLimitForTesting(limitMs);
    board.redraw();
    // Behind the page's first decode, other work holds every thread of the
    // lane until the test lets it go: the page's next decode waits for it.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    QObject context;
    for (int i = 0; i < CPictureLoader::kTeacherPageThreads; ++i)
        CPictureLoader::runLater([opened] { opened.wait(); }, &context, [] {}, CPictureLoader::Lane::TeacherPages);
    QTRY_COMPARE(triedAgain(), 1);
    QVERIFY(board.view(1)->imageView()->image()->isNull());
    if (timeToDecode)
        CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    gate.set_value();

    if (timeToDecode) {
        const auto drawn = [&] {
            const QColor at = board.layer.contentImage().pixelColor(500, 500);
            return qAbs(at.red() - colour.red()) <= 2 && qAbs(at.green() - colour.green()) <= 2
                   && qAbs(at.blue() - colour.blue()) <= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 60000);
        QCOMPARE(triedAgain(), 1);
        QCOMPARE(allToastTexts(), QStringList());
    } else {
        QTRY_COMPARE(allToastTexts(), QStringList{QStringLiteral("图片打开超时，无法显示")});
        QCOMPARE(triedAgain(), CPictureRoomWait::kMostTimeOuts - 1);
        QCOMPARE(log.messages().filter(QStringLiteral("given up")).size(), 1);
        QVERIFY(board.view(1)->imageView()->image()->isNull());
        CPictureLoader::waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(triedAgain(), CPictureRoomWait::kMostTimeOuts - 1);
    }
    QVERIFY(board.downloader->asked.isEmpty());
    QVERIFY(QFile::exists(local));
    CPictureLoader::setTimeLimitForTesting(0);
    CPictureLoader::waitForDone();
    QFile::remove(local);
}

void TestBackgroundLayout::unreadablePictureIsTold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fetches"); // whether the download manager fetches it again
    QTest::addColumn<bool>("picture"); // a JPEG or PNG: never fetched again
    QTest::addColumn<bool>("told");

    QByteArray damaged = solidPng(QSize(64, 32), Qt::red);
    damaged[damaged.indexOf("IDAT") + 10] = '\x55';
    // A JPEG or PNG its reader cannot read is the same when fetched again.
    QTest::newRow("12-bit jpeg") << twelveBitJpeg(QSize(64, 32)) << true << true << true;
    QTest::newRow("png cut short") << solidPng(QSize(64, 32), Qt::red).left(60) << true << true << true;
    QTest::newRow("png whose image data is damaged") << damaged << true << true << true;
    // A body that is no picture is fetched again while that may bring the
    // picture, and told once it no longer may.
    QTest::newRow("an error page, fetched again")
        << QByteArray("<html>502 Bad Gateway</html>") << true << false << false;
    QTest::newRow("an error page, no longer fetched")
        << QByteArray("<html>502 Bad Gateway</html>") << false << false << true;
}

void TestBackgroundLayout::unreadablePictureIsTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fetches);
    QFETCH(bool, picture);
    QFETCH(bool, told);
    const int downloads = picture ? 0 : 1;
    const QString url = QStringLiteral("http://127.0.0.1/course/unreadable-%1.png").arg(QTest::currentDataTag());
    const QString local = FileUtils::getResourceFileFromUrl(url);
    QVERIFY(FileUtils::putFileContent(local, bytes));
    Board board;
    board.downloader->fetches = fetches;
    board.source.addBackground(1, TQDrawingElement::PageImage, QRect(0, 0, 1000, 640), 1000, url);
    board.source.filesAtHand << url;
    clearAllToasts();
    TestLogCapture log;

    board.redraw();
    if (told)
        QTRY_COMPARE(allToastTexts(), QStringList{QStringLiteral("图片无法打开")});
    else
        QTRY_COMPARE(board.downloader->asked.size(), downloads);
    // Built again, the page asks for nothing more and tells no more.
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    board.redraw();
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(board.downloader->asked.size(), 2 * downloads);
    QCOMPARE(allToastTexts().size(), told ? 1 : 0);
    QVERIFY(board.view(1)->imageView()->image()->isNull());
    QFile::remove(local);
}

void TestBackgroundLayout::laneFollowsWhosePictureItIs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("studentsWork");
    QTest::addColumn<bool>("copiedPage"); // the same address is a course page too
    QTest::addColumn<bool>("teachers");

    QTest::newRow("course page on the class board") << int(TQDrawingElement::PageImage) << false << false << true;
    QTest::newRow("board region") << int(TQDrawingElement::BoardRegion) << false << false << true;
    QTest::newRow("photo placed on the class board") << int(TQDrawingElement::PlacedImage) << false << false << false;
    QTest::newRow("course page copied onto the board") << int(TQDrawingElement::PlacedImage) << false << true << true;
    QTest::newRow("homework on the review's board") << int(TQDrawingElement::PageImage) << true << false << false;
}

void TestBackgroundLayout::laneFollowsWhosePictureItIs()
{
    QFETCH(int, kind);
    QFETCH(bool, studentsWork);
    QFETCH(bool, copiedPage);
    QFETCH(bool, teachers);

    const QString url = QStringLiteral("http://127.0.0.1/lane/%1.png").arg(QTest::currentDataTag()).replace(' ', '-');
    QVERIFY(!cachePicture(url, Qt::darkCyan, QSize(400, 200)).isEmpty());
    // The students' lane held by other work.
    HeldPictureLane students;
    QVERIFY(students.held());

    Board board;
    board.layer.setShowsStudentsWork(studentsWork);
    board.source.addBackground(1, TQDrawingElement::Kind(kind), QRect(0, 0, 1000, 500), 1000, url);
    if (copiedPage)
        board.source.addBackground(2, TQDrawingElement::PageImage, QRect(0, 500, 1000, 500), 1000, url);
    board.source.filesAtHand << url;
    board.redraw();
    // What the teacher's lane had when the picture was asked for is done,
    // and answered, by the time this is.
    QVERIFY(HeldPictureLane::passedThrough(CPictureLoader::Lane::TeacherPages));
    QCOMPARE(!board.view(1)->imageView()->image()->isNull(), teachers);

    students.release();
    QTRY_VERIFY(!board.view(1)->imageView()->image()->isNull());
    QFile::remove(FileUtils::getResourceFileFromUrl(url));
}

QTEST_MAIN(TestBackgroundLayout)
#include "tst_backgroundlayout.moc"

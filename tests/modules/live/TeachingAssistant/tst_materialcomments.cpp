// The notes window of a course material, shown offscreen over a course whose
// material (an id beyond 2^31) has pages with notes between pages without.
// Its note images are real downloads from the stand-in service's HTTP server
// into the download cache, each note a picture of its own colour and shape.
// The arrows are clicked with QTest on the window's own CClickLabel children;
// what is checked is the note on screen (the picture's colour), the title and
// the toast. Where the window opens beside a board is checked for screens a
// teacher has.
#include "DecodeCost.h"
#include "StandInService.h"
#include "TestPictures.h"
#include "ToastTexts.h"

#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/pictures/CPictureLoader.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kMaterial = 3000000005LL;
const char kNoMore[] = "本讲义没有更多备注了";

// Notes per page: three, none, one, none, none, two, none.
const QList<int> kNotes = {3, 0, 1, 0, 0, 2, 0};

QColor noteColour(int page, int note)
{
    return QColor(QColor::fromHsv((page * 47 + note * 97) % 360, 200, 220).rgb());
}

// A note image: landscape or portrait, its own colour.
QByteArray notePng(int page, int note)
{
    QImage image(note % 2 ? QSize(300, 400) : QSize(480, 270), QImage::Format_RGB32);
    image.fill(noteColour(page, note));
    QPainter(&image).drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1-%2").arg(page).arg(note));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestMaterialComments : public QObject
{
    Q_OBJECT

    StandInService m_service;
    std::unique_ptr<CourseDetailBean> m_course;
    // Every test names its images under a folder of its own, so that no
    // test finds another's in the download cache.
    int m_round = 0;

    QString noteUrl(int page, int note) const
    {
        return QStringLiteral("%1/notes%2/%3_%4.png").arg(m_service.baseUrl()).arg(m_round).arg(page).arg(note);
    }

    // A fresh course whose note images the service serves.
    void newCourse()
    {
        ++m_round;
        QJsonArray pages;
        for (int p = 0; p < kNotes.size(); ++p) {
            QJsonArray notes;
            for (int n = 0; n < kNotes[p]; ++n) {
                notes.append(QJsonObject{{"type", 2}, {"data", QJsonObject{{"file_url", noteUrl(p, n)}}}});
                m_service.setReply(QStringLiteral("/notes%1/%2_%3.png").arg(m_round).arg(p).arg(n),
                                   StandInService::Reply::raw(notePng(p, n), 200, "image/png"));
            }
            pages.append(QJsonObject{{"file_url", m_service.baseUrl() + "/files/pages/page1.png"},
                                     {"correlations", notes}});
        }
        const QJsonObject material{{"material_id", QString::number(kMaterial)},
                                   {"material_name", QStringLiteral("函数讲义")},
                                   {"material_type", 1},
                                   {"file_items", pages}};
        TQDataModelBean::m_pOngoingCourse = nullptr;
        m_course = std::make_unique<CourseDetailBean>(QJsonObject{{"course_materials", QJsonArray{material}}});
        TQDataModelBean::m_pOngoingCourse = m_course.get();
    }

    // The colour in the middle of the picture on screen; none without one.
    static QColor shown(const TQMaterialComments &window)
    {
        const QPixmap *picture = window.picture();
        return picture ? picture->toImage().pixelColor(10, 10) : QColor();
    }
    static QString title(int page)
    {
        return QStringLiteral("函数讲义-第%1页的备注").arg(page + 1);
    }
    // Opens note (page, note) as the assistant does and waits for it.
    bool open(TQMaterialComments &window, int page, int note)
    {
        window.showComments(kMaterial, page, note, 0, 0);
        window.showNormal();
        return QTest::qWaitFor([&] { return shown(window) == noteColour(page, note); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.listen());
        m_service.setFixtureRoot(StandInService::defaultFixtureRoot());
    }
    void init() { newCourse(); }
    void cleanupTestCase()
    {
        TQDataModelBean::m_pOngoingCourse = nullptr;
        m_course.reset();
    }

    void arrowsStepThroughTheNotes_data();
    void arrowsStepThroughTheNotes();
    void notesThatAreNotThereChangeNothing_data();
    void notesThatAreNotThereChangeNothing();
    void lateDownloadOfALeftNoteIsIgnored();
    void closingOnlyHides();
    void placedBesideTheBoard_data();
    void placedBesideTheBoard();
    void picture();
    void noteWaitsForRoom();
    void noteThatKeepsRunningOutOfTimeIsGivenUp();
};

void TestMaterialComments::arrowsStepThroughTheNotes_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("note");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<int>("toPage"); // -1: nothing to show
    QTest::addColumn<int>("toNote");

    QTest::newRow("right within a page") << 0 << 0 << "goToRight" << 0 << 1;
    QTest::newRow("right skips a page without notes") << 0 << 2 << "goToRight" << 2 << 0;
    QTest::newRow("right skips two pages") << 2 << 0 << "goToRight" << 5 << 0;
    QTest::newRow("right on the last note") << 5 << 1 << "goToRight" << -1 << 0;
    QTest::newRow("left within a page") << 0 << 2 << "goToLeft" << 0 << 1;
    QTest::newRow("left on the first note") << 0 << 0 << "goToLeft" << -1 << 0;
    QTest::newRow("left skips a page to its last note") << 2 << 0 << "goToLeft" << 0 << 2;
    QTest::newRow("left skips two pages") << 5 << 0 << "goToLeft" << 2 << 0;
}

void TestMaterialComments::arrowsStepThroughTheNotes()
{
    QFETCH(int, page);
    QFETCH(int, note);
    QFETCH(QString, arrow);
    QFETCH(int, toPage);
    QFETCH(int, toNote);

    TQMaterialComments window;
    QVERIFY(open(window, page, note));
    QCOMPARE(window.windowTitle(), title(page));
    CClickLabel *button = window.findChild<CClickLabel *>(arrow);
    QVERIFY(button && button->isVisible());

    // Clicked twice where the first click finds nothing: the second search
    // starts from the same note, so the window truly stayed.
    for (int click = 0; click < (toPage < 0 ? 2 : 1); ++click) {
        clearAllToasts();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        if (toPage < 0) {
            QTRY_COMPARE(toastTextsOf(&window), QStringList{QString::fromUtf8(kNoMore)});
            QCOMPARE(shown(window), noteColour(page, note));
            QCOMPARE(window.windowTitle(), title(page));
            QCOMPARE(window.currentPage(), page);
            QCOMPARE(window.currentNoteIndex(), note);
        }
    }
    if (toPage >= 0) {
        QTRY_COMPARE(shown(window), noteColour(toPage, toNote));
        QCOMPARE(window.windowTitle(), title(toPage));
        QCOMPARE(window.currentUrl(), noteUrl(toPage, toNote));
        QVERIFY(toastTextsOf(&window).isEmpty());
    }
}

void TestMaterialComments::notesThatAreNotThereChangeNothing_data()
{
    QTest::addColumn<qint64>("material");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("note");
    QTest::newRow("note index equal to the page's count") << kMaterial << 0 << 3;
    QTest::newRow("a page without notes") << kMaterial << 1 << 0;
    QTest::newRow("a negative note index") << kMaterial << 0 << -1;
    QTest::newRow("a page past the end") << kMaterial << 7 << 0;
    // The id cut to 32 bits names no material of the course.
    QTest::newRow("the id cut to 32 bits") << qint64(qint32(kMaterial)) << 0 << 0;
}

void TestMaterialComments::notesThatAreNotThereChangeNothing()
{
    QFETCH(qint64, material);
    QFETCH(int, page);
    QFETCH(int, note);

    TQMaterialComments window;
    QVERIFY(open(window, 0, 1));
    QSignalSpy downloads(window.downloadManager(), &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal);
    window.showComments(material, page, note, 0, 0);
    QCOMPARE(shown(window), noteColour(0, 1));
    QCOMPARE(window.windowTitle(), title(0));
    QVERIFY(downloads.isEmpty());
}

void TestMaterialComments::lateDownloadOfALeftNoteIsIgnored()
{
    // Note A's image is held back by the service; note B comes at once.
    StandInService::Reply held = StandInService::Reply::raw(notePng(0, 0), 200, "image/png");
    held.delayMs = 1500;
    m_service.setReply(QStringLiteral("/notes%1/0_0.png").arg(m_round), held);
    TQMaterialComments window;
    window.show();
    QSignalSpy downloads(window.downloadManager(), &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal);
    window.showComments(kMaterial, 0, 0, 0, 0);
    QCOMPARE(window.currentUrl(), noteUrl(0, 0));
    QVERIFY(!window.picture());

    QTest::mouseClick(window.rightArrow(), Qt::LeftButton);
    QTRY_COMPARE(shown(window), noteColour(0, 1));
    // A arrives later and is kept in the cache, but B stays on screen.
    QTRY_VERIFY_WITH_TIMEOUT(downloads.contains(QVariantList{noteUrl(0, 0)}), 10000);
    QCOMPARE(shown(window), noteColour(0, 1));
    QCOMPARE(window.currentUrl(), noteUrl(0, 1));
    QCOMPARE(window.windowTitle(), title(0));
}

void TestMaterialComments::closingOnlyHides()
{
    auto window = std::make_unique<TQMaterialComments>();
    QPointer<TQMaterialComments> alive(window.get());
    QVERIFY(open(*window, 2, 0));
    window->close();
    QVERIFY(!window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    // Opened again, it steps on from where the teacher now asks.
    QVERIFY(open(*window, 5, 1));
    QCOMPARE(window->windowTitle(), title(5));
}

void TestMaterialComments::placedBesideTheBoard_data()
{
    QTest::addColumn<QRect>("board");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("toolBarBottom"); // global y
    QTest::addColumn<QPoint>("at");
    // A class filling a 1920 x 1080 screen: its board's top-right corner,
    // below the tool bar, by the assistant.
    QTest::newRow("full HD, class maximised") << QRect(250, 96, 1280, 812) << QRect(0, 0, 1920, 1040) << 94
                                              << QPoint(730, 96);
    QTest::newRow("1366 x 768") << QRect(210, 80, 800, 508) << QRect(0, 0, 1366, 728) << 78 << QPoint(210, 80);
    // A board narrower than the window: it reaches left of the board, never
    // off the screen.
    QTest::newRow("narrow board near the left edge") << QRect(150, 80, 600, 380) << QRect(0, 0, 1366, 728) << 78
                                                     << QPoint(0, 80);
    // Too short below the tool bar: the window stays whole on the screen.
    QTest::newRow("short screen") << QRect(200, 70, 700, 444) << QRect(0, 0, 1024, 600) << 68 << QPoint(100, 0);
    // A second screen right of the first.
    QTest::newRow("second screen") << QRect(2170, 96, 1280, 812) << QRect(1920, 0, 1920, 1040) << 94
                                   << QPoint(2650, 96);
}

void TestMaterialComments::placedBesideTheBoard()
{
    QFETCH(QRect, board);
    QFETCH(QRect, workArea);
    QFETCH(int, toolBarBottom);
    QFETCH(QPoint, at);
    const QSize size(800, 600); // the window's least size
    const QPoint placed = TQMaterialComments::placeBeside(size, board, workArea);
    QCOMPARE(placed, at);
    QVERIFY(workArea.contains(QRect(placed, size)));
    if (workArea.bottom() - toolBarBottom >= size.height())
        QVERIFY(placed.y() > toolBarBottom);
}

void TestMaterialComments::picture()
{
    TQMaterialComments window;
    QVERIFY(open(window, 5, 0));
    // The 16:9 note is wider than the window: the width decides, and the
    // picture is centred between top and bottom.
    QLabel *label = window.imageLabel();
    QSize picture = window.picture()->size();
    QCOMPARE(label->width(), window.width());
    QCOMPARE(label->height(), window.width() * picture.height() / picture.width());
    QCOMPARE(label->y(), (window.height() - label->height()) / 2);
    const int side = window.leftArrow()->width();
    QVERIFY(side >= 30);
    QCOMPARE(window.leftArrow()->pos(), QPoint(side / 2, (window.height() - side) / 2));
    QCOMPARE(window.rightArrow()->x(), window.width() - side * 3 / 2);
    // It opens at 800 x 600 at least; smaller only to fit a small board.
    QVERIFY(window.width() >= 800 && window.height() >= 600);
    QVERIFY(window.minimumWidth() >= 400 && window.minimumHeight() >= 300);

    // A portrait note: the height decides, centred between the arrows.
    QTest::mouseClick(window.rightArrow(), Qt::LeftButton);
    QTRY_COMPARE(shown(window), noteColour(5, 1));
    picture = window.picture()->size();
    QCOMPARE(label->height(), window.height());
    QCOMPARE(label->width(), window.height() * picture.width() / picture.height());
    QCOMPARE(label->x(), (window.width() - label->width()) / 2);
    QVERIFY(!saveTestPicture(window.grab().toImage(), QStringLiteral("material_comments")).isEmpty());
}

// The picture loader has no room when the teacher steps to the next note
// (other pictures hold its budget): the placeholder shows, not "too large",
// and the note shows once room frees.
void TestMaterialComments::noteWaitsForRoom()
{
    TQMaterialComments window;
    QVERIFY(open(window, 0, 0));
    // Pictures of falling sizes until not even a small one fits.
    std::vector<QImage> held;
    for (int side : {2048, 1024, 512, 256}) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        for (;;) {
            const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, QSize());
            if (!result.decoded())
                break;
            held.push_back(result.picture);
        }
    }
    clearAllToasts();
    QTest::mouseClick(window.rightArrow(), Qt::LeftButton);
    QTRY_VERIFY(window.waitingForRoom());
    QVERIFY(!window.picture());
    QVERIFY(window.imageLabel()->pixmap() && !window.imageLabel()->pixmap()->isNull());
    QVERIFY(!saveTestPicture(window.grab().toImage(), QStringLiteral("material_comments_waiting")).isEmpty());
    held.clear();
    QTRY_COMPARE(shown(window), noteColour(0, 1));
    QVERIFY(!window.waitingForRoom());
    QCOMPARE(allToastTexts(), QStringList());
}

// A note whose decode runs out of time (a time limit far below what its
// real decode takes) is decoded again a few times, the placeholder shown
// meanwhile, and then given up with the notice.
void TestMaterialComments::noteThatKeepsRunningOutOfTimeIsGivenUp()
{
    const QByteArray slow = progressiveJpeg(QSize(1400, 1400), 250);
    m_service.setReply(QStringLiteral("/notes%1/0_1.png").arg(m_round),
                       StandInService::Reply::raw(slow, 200, "image/jpeg"));
    // A quarter of what its decode takes this build on this machine.
    const int limitMs = std::max(1, int(leastDecodeProcessorMs(slow) / 4));
    TQMaterialComments window;
    QVERIFY(open(window, 0, 0));
    clearAllToasts();
    CPictureLoader::setTimeLimitForTesting(limitMs);
    QTest::mouseClick(window.rightArrow(), Qt::LeftButton);
    QTRY_VERIFY(window.waitingForRoom());
    QVERIFY(!window.picture());
    QTRY_COMPARE(toastTextsOf(&window), QStringList{QStringLiteral("备注图片打开超时，无法显示")});
    QVERIFY(!window.waitingForRoom());
    CPictureLoader::setTimeLimitForTesting(0);
    CPictureLoader::waitForDone();
}

QTEST_MAIN(TestMaterialComments)
#include "tst_materialcomments.moc"

// The video card in a class: a class window opened through the class
// harness (the stand-in service on 127.0.0.1 serves the index files, the
// stand-in SDK carries the class's actions to a simulated student), whose
// own TeacherVideoPlayer plays generated MP4s (FFmpeg's testsrc2) with Qt
// Multimedia; the teacher pauses by a click on the card's play button, and
// the test drives the status ticks. Checked on the student's side: while a
// second card loads, the statuses still name the card that plays, and the
// new card is named only once it plays; a card whose index fails or is
// malformed is named in no status at all, and the board stops grabbing
// frames for it (counted on the board's captures, as the recorder takes
// them) without the player keeping a record of it.
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestMedia.h"

#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "utils/network/CFileDownloader.h"
#include "CachedBytes.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A student who is no participant of the course: he receives what the class
// sends without counting as somebody online.
constexpr qint64 kWatcher = 29999;
constexpr int kPlayMs = 20000;

// A video-card status as the student reads it.
struct CardStatus
{
    int playState = -1;
    int playId = 0;
    int position = 0;
    QString url;
};

// Elements: -1, 164, play state, layer, play id, board size (2), player
// place (2) and size (2), position, index address, title.
QList<CardStatus> cardStatuses(const SimStudent &student)
{
    QList<CardStatus> out;
    for (const QString &text : student.receivedRecords(164)) {
        QStringList fields = text.split(QLatin1Char(','));
        for (QString &field : fields)
            field.remove(QLatin1Char('"'));
        CardStatus status;
        if (fields.size() >= 14) {
            status.playState = fields.at(2).toInt();
            status.playId = fields.at(4).toInt();
            status.position = fields.at(11).toInt();
            status.url = fields.at(12);
        }
        out << status;
    }
    return out;
}

// A video material whose first file names the index file.
std::unique_ptr<MaterialDetailBean> videoMaterial(const QString &indexUrl)
{
    const QJsonObject page{{"file_url", "http://127.0.0.1:9/cover.png"},
                           {"attribute", QJsonObject{{"index_url", indexUrl}}}};
    return std::make_unique<MaterialDetailBean>(QJsonObject{
        {"material_id", "9002"}, {"material_type", 3}, {"file_items", QJsonArray{page}}});
}

// A live class that teaches, with a watching student and its status timer
// stopped so that the test drives the ticks.
struct CardClass
{
    CardClass()
    {
        if (!harness.isReady())
            return;
        student = harness.addStudent(kWatcher);
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        if (!student || !harness.waitForTeaching() || !window->getDrawLayout())
            return;
        window->stopStatusTimer();
        layout = window->getVideoCardPlayerLayout();
        card = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("teacherVideoPlayer"));
        ready = layout && card;
    }

    // Status ticks as the window's timer gives them (past the first half
    // minute, none of them owes a session snapshot).
    void tick(int n)
    {
        window->setStatusTickCount(n - 1);
        window->timedStatusCheck();
    }

    // Waits until everything the class sent so far has reached the student:
    // a session snapshot sent now arrives after it.
    bool allArrived()
    {
        const int marks = student->receivedRecords(109).size();
        window->composeSessionStatusAndSend();
        return SimStudent::waitUntil([&] { return student->receivedRecords(109).size() > marks; });
    }

    // One capture of the board as the recorder takes it: true when it had
    // the board grabbed again (and then waits for that grab).
    bool captureGrabbed()
    {
        TQDrawLayout *board = window->getDrawLayout();
        board->getContentBitmap(1280, 720, ++frameId);
        if (!board->isGrabPending())
            return false;
        // A grab that never ends counts, and every later capture too.
        return QTest::qWaitFor([board] { return !board->isGrabPending(); }, 5000) || true;
    }

    QQuickItem *pageItem(const char *name) const
    {
        return window->quickView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }

    void click(const char *name)
    {
        QQuickItem *item = pageItem(name);
        QTest::mouseClick(window->quickView(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // The card's player plays the cached file of `clipUrl`.
    bool plays(const QString &clipUrl) const
    {
        QObject *player = card->property("player").value<QObject *>();
        const QString path = CFileDownloader::getDownloadedFile(clipUrl);
        return player && !path.isEmpty() && player->property("source").toUrl() == QUrl::fromLocalFile(path)
            && player->property("playbackState").toInt() == 1;
    }

    ClassHarness harness;
    QPointer<TQLiveBroadCastActivity> window;
    SimStudent *student = nullptr;
    TQVideoCardPlayerLayout *layout = nullptr;
    QQuickItem *card = nullptr;
    qlonglong frameId = 0;
    bool ready = false;
};

} // namespace

class TestClassVideoCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondCardIsToldOnlyOnceItPlays();
    void failedCardTellsNothing_data();
    void failedCardTellsNothing();

private:
    QTemporaryDir m_dir;
};

void TestClassVideoCard::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestClassVideoCard::secondCardIsToldOnlyOnceItPlays()
{
    if (!TestMedia::toolsAvailable())
        QSKIP("ffmpeg is not installed");
    CardClass c;
    QVERIFY(c.ready);
    const QString base = c.harness.service().baseUrl();
    const QString indexA = base + QStringLiteral("/cards/a/index.csv");
    const QString indexB = base + QStringLiteral("/cards/b/index.csv");
    const QString clipA = base + QStringLiteral("/cards/a/a.mp4");
    const QString clipB = base + QStringLiteral("/cards/b/b.mp4");
    for (const QString &clip : {clipA, clipB}) {
        const QString path = m_dir.filePath(QUrl(clip).fileName());
        QVERIFY(TestMedia::writeTestVideo(path, 4000, 320, 180));
        QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(path, clip));
    }
    QVERIFY(cacheBytes(indexA, "/cards/a/a.mp4,0,4\n"));
    // The second card's index file comes from the service once the test
    // lets it go.
    QSemaphore release;
    c.harness.service().setHandler(QStringLiteral("/cards/b/index.csv"), [&release](const StandInService::Request &) {
        release.acquire();
        return StandInService::Reply::raw("/cards/b/b.mp4,0,4\n");
    });
    // However the test ends, the held reply goes before the class closes.
    const std::unique_ptr<QSemaphore, void (*)(QSemaphore *)> letGo(&release, [](QSemaphore *gate) { gate->release(); });

    // The first card plays and is paused by the teacher.
    auto materialA = videoMaterial(indexA);
    c.layout->initWithMaterialDetail(materialA.get());
    QTRY_VERIFY_WITH_TIMEOUT(c.card->isVisible() && c.plays(clipA) && c.layout->cardPosition() > 300, kPlayMs);
    c.click("videoCardPlayButton");
    QTRY_COMPARE(c.card->property("player").value<QObject *>()->property("playbackState").toInt(), 2);
    c.tick(31);
    QVERIFY(c.allArrived());
    QList<CardStatus> told = cardStatuses(*c.student);
    QCOMPARE(told.size(), 1);
    const CardStatus paused = told.constLast();
    QCOMPARE(paused.url, indexA);
    QCOMPARE(paused.playState, 2);
    QVERIFY(paused.position > 300);

    // A malformed index address, then the second card while its index file
    // downloads: the students still hear of the paused first card.
    auto malformed = videoMaterial(QStringLiteral("cards/c/index.csv"));
    c.layout->initWithMaterialDetail(malformed.get());
    auto materialB = videoMaterial(indexB);
    c.layout->initWithMaterialDetail(materialB.get());
    QTRY_COMPARE(c.harness.service().requestsTo(QStringLiteral("/cards/b/index.csv")).size(), 1);
    c.tick(32);
    c.tick(33);
    QVERIFY(c.allArrived());
    told = cardStatuses(*c.student);
    QCOMPARE(told.size(), 3);
    for (const CardStatus &status : told.mid(1)) {
        QCOMPARE(status.url, indexA);
        QCOMPARE(status.playId, paused.playId);
        QCOMPARE(status.playState, 2);
        QCOMPARE(status.position, paused.position);
    }

    // A tick while the second card is handed to the player (the first one
    // stops) sends nothing: the new card does not play yet.
    int ticksAtHandOver = 0;
    connect(c.layout, &TQVideoCardPlayerLayout::showVideoPlayer_signal, this, [&] {
        c.tick(34);
        ++ticksAtHandOver;
    });
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(c.plays(clipB), kPlayMs);
    QCOMPARE(ticksAtHandOver, 1);
    QTRY_VERIFY_WITH_TIMEOUT(c.layout->cardPosition() > 100, kPlayMs);
    c.tick(35);
    QVERIFY(c.allArrived());
    told = cardStatuses(*c.student);
    QCOMPARE(told.size(), 4);
    const CardStatus playing = told.constLast();
    QCOMPARE(playing.url, indexB);
    QCOMPARE(playing.playState, 1);
    QVERIFY(playing.playId != paused.playId);
    QVERIFY(playing.position < 4000);
    c.harness.service().clearReplies();
}

void TestClassVideoCard::failedCardTellsNothing_data()
{
    QTest::addColumn<QString>("path");  // where the service answers; "" none
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("indexUrl"); // "" for the service's path

    QTest::newRow("index download fails") << "/cards/f/index.csv" << 404 << QByteArray("gone") << "";
    QTest::newRow("empty index file") << "/cards/f/index.csv" << 200 << QByteArray() << "";
    QTest::newRow("index without a clip")
        << "/cards/f/index.csv" << 200 << QByteArray("no clip in this line\n/cards/f/a.mp4,3,1\nf/a.mp4,0,1\n") << "";
    QTest::newRow("address no download takes") << "" << 0 << QByteArray() << "ftp://127.0.0.1/cards/f/index.csv";
}

void TestClassVideoCard::failedCardTellsNothing()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, indexUrl);
    CardClass c;
    QVERIFY(c.ready);
    if (!path.isEmpty()) {
        c.harness.service().setReply(path, StandInService::Reply::raw(body, status));
        indexUrl = c.harness.service().baseUrl() + path;
    }
    // The board settled: a capture takes the last frame again.
    QTRY_VERIFY(!c.captureGrabbed());

    // Opened twice: no card record either time, and after the failure the
    // recorder's captures grab nothing.
    auto material = videoMaterial(indexUrl);
    for (int open = 0; open < 2; ++open) {
        c.layout->initWithMaterialDetail(material.get());
        QVERIFY(ClassHarness::waitForReplies());
        QTRY_VERIFY_WITH_TIMEOUT(!c.captureGrabbed(), 10000);
        int grabs = 0;
        for (int capture = 0; capture < 10; ++capture)
            grabs += c.captureGrabbed() ? 1 : 0;
        QCOMPARE(grabs, 0);
        QCOMPARE(int(c.layout->cards().size()), 0);
    }
    QVERIFY(!c.card->isVisible());

    // The students hear nothing of it.
    for (int n = 31; n < 34; ++n)
        c.tick(n);
    QVERIFY(c.allArrived());
    QCOMPARE(c.student->receivedRecords(164), QStringList());
}

QTEST_MAIN(TestClassVideoCard)
#include "tst_classvideocard.moc"

// The video card: index lines and index files read into clips (a table of
// lines, files in the download cache), the card's JSON for QML; the player
// layout opening a material whose index file and clips the stand-in service
// serves on 127.0.0.1, the students' wait, the reports from QML and the
// close; and two generated MP4 clips (FFmpeg's testsrc2) played as one time
// line by the real QML card in a QQuickView, driven by clicks on its
// buttons, its time line, its title bar and its resize handle, with
// pictures of what it shows.
#include "QmlScene.h"
#include "ShownNotices.h"
#include "StandInService.h"
#include "TestMedia.h"
#include "TestPictures.h"

#include "QmlTypes.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/videocard/TQVideoCardItem.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "utils/network/CFileDownloader.h"
#include "CachedBytes.h"

#include <QJsonArray>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// What the class hears from the card player.
class RecordingCardInterface : public TQVideoCardPlayerInterface
{
public:
    virtual ~RecordingCardInterface() = default;
    int onVideosInCsvFileDownloaded(TQVideoCardItem *item) override
    {
        calls << QStringLiteral("announce %1 clips").arg(item->fragments.size());
        return waitSeconds;
    }
    void onVideoCardShow() override { calls << QStringLiteral("show"); }
    void onVideoCardDismiss() override { calls << QStringLiteral("dismiss"); }

    int waitSeconds = 0;
    QStringList calls;
};

QString clipText(const TQVideoFragment &clip)
{
    return QStringLiteral("%1 %2-%3").arg(clip.url).arg(clip.start).arg(clip.end);
}

QStringList clipTexts(const QVector<TQVideoFragment> &clips)
{
    QStringList texts;
    for (const TQVideoFragment &clip : clips)
        texts << clipText(clip);
    return texts;
}

// A video material whose first file names the index file.
std::unique_ptr<MaterialDetailBean> videoMaterial(const QString &indexUrl)
{
    const QJsonObject page{{"file_url", "http://127.0.0.1:9/cover.png"},
                           {"attribute", QJsonObject{{"index_url", indexUrl}}}};
    return std::make_unique<MaterialDetailBean>(QJsonObject{
        {"material_id", "9001"}, {"material_type", 3}, {"file_items", QJsonArray{page}}});
}

void clickAt(QQuickView *view, QQuickItem *item, QPointF at)
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

void clickItem(QQuickView *view, QQuickItem *item)
{
    clickAt(view, item, QPointF(item->width() / 2, item->height() / 2));
}

// A press, moves in small steps and a release, as a hand drags.
void dragItem(QQuickView *view, QQuickItem *item, QPointF from, QPoint by)
{
    const QPoint start = item->mapToScene(from).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(view, start + by * i / 10, 10);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start + by, 10);
}

constexpr int kPlayMs = 20000;

} // namespace

class TestVideoCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indexLines_data();
    void indexLines();
    void indexFiles_data();
    void indexFiles();
    void clipJsonPlaysCachedFiles();
    void cardFromTheService();
    void cardWaitsForTheStudents();
    void reportsAndClose();
    void timeLineSeeks_data();
    void timeLineSeeks();
    void timeLineEndStandsAtTheStart();
    void cardPlaysAsOneTimeLine();

private:
    QTemporaryDir m_dir;
};

void TestVideoCard::initTestCase()
{
    registerClassQmlTypes();
    QVERIFY(m_dir.isValid());
}

void TestVideoCard::indexLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("clip"); // "" for none

    const QString base = QStringLiteral("http://files.test:8080/cards/index.csv");
    QTest::newRow("absolute, scheme in capitals")
        << "HTTP://CDN.test/a.mp4,0,12.5" << "HTTP://CDN.test/a.mp4 0-12500";
    // The clip stays on the index file's server, port included.
    QTest::newRow("server path, blanks") << " /v/b.mp4 , 1.25 , 3 " << "http://files.test:8080/v/b.mp4 1250-3000";
    QTest::newRow("relative path") << "v/b.mp4,0,1" << "";
    QTest::newRow("start equals end") << "/v/b.mp4,2,2" << "";
    QTest::newRow("start after end") << "/v/b.mp4,3,2" << "";
    QTest::newRow("two fields") << "/v/b.mp4,2" << "";
    QTest::newRow("truncated to ms") << "/v/b.mp4,0.0004,1" << "http://files.test:8080/v/b.mp4 0-1000";
    QTest::newRow("negative start") << "/v/b.mp4,-1,1" << "http://files.test:8080/v/b.mp4 -1000-1000";
    QTest::newRow("no number reads 0") << "/v/b.mp4,start,1" << "http://files.test:8080/v/b.mp4 0-1000";
    QTest::newRow("fields past the third") << "/v/b.mp4,1,2,x,y" << "http://files.test:8080/v/b.mp4 1000-2000";
    QTest::newRow("carriage return") << "/v/b.mp4,1,2\r" << "http://files.test:8080/v/b.mp4 1000-2000";
    // Beyond what 32 bits of milliseconds hold: no clip, no overflow.
    QTest::newRow("huge times") << "/v/b.mp4,1e300,2e300" << "";
    // Two slashes are still a path on the index file's server.
    QTest::newRow("double slash") << "//elsewhere.test/x.mp4,0,1" << "http://files.test:8080//elsewhere.test/x.mp4 0-1000";
    Q_UNUSED(base)
}

void TestVideoCard::indexLines()
{
    QFETCH(QString, line);
    QFETCH(QString, clip);
    const TQVideoFragment parsed =
        TQVideoCardItem::parseFragmentLine(line, QStringLiteral("http://user:pw@files.test:8080/cards/index.csv?x=1"));
    QCOMPARE(parsed.url.isEmpty() ? QString() : clipText(parsed), clip);
}

void TestVideoCard::indexFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file cached
    QTest::addColumn<QStringList>("clips");
    QTest::addColumn<bool>("hasIndexUrl");

    QTest::newRow("crlf lines") << QByteArray("/c/one.mp4,0,2\r\n/c/two.mp4,2,4.5\r\n")
                                << QStringList{"%1/c/one.mp4 0-2000", "%1/c/two.mp4 2000-4500"} << true;
    // Ten characters exactly: skipped, although the line would parse.
    QTest::newRow("short line") << QByteArray("/abcde,0,1\n/abcdef,0,1\n") << QStringList{"%1/abcdef 0-1000"} << true;
    QTest::newRow("blank and bad lines") << QByteArray("\n   \nnot a clip line\n/c/one.mp4,0,2\n")
                                         << QStringList{"%1/c/one.mp4 0-2000"} << true;
    QTest::newRow("empty file") << QByteArray("") << QStringList() << false;
    QTest::newRow("no file") << QByteArray() << QStringList() << false;
}

void TestVideoCard::indexFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, clips);
    QFETCH(bool, hasIndexUrl);
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    const QString indexUrl = origin + QStringLiteral("/index/%1.csv").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    if (!content.isNull())
        QVERIFY(cacheBytes(indexUrl, content));

    const TQVideoCardItem card(indexUrl);
    QStringList expected;
    for (const QString &clip : clips)
        expected << clip.arg(origin);
    QCOMPARE(clipTexts(card.fragments), expected);
    QCOMPARE(card.indexUrl, hasIndexUrl ? indexUrl : QString());
    QCOMPARE(card.toJson().value(QStringLiteral("fragments")).toArray().size(), clips.size());
    QVERIFY(!card.studentsNotified && !card.clipsDownloaded);
}

void TestVideoCard::clipJsonPlaysCachedFiles()
{
    TQVideoCardItem card;
    card.indexUrl = QStringLiteral("http://127.0.0.1:9/json/index.csv");
    card.timeLine = {300, 900};
    TQVideoFragment cached;
    cached.url = QStringLiteral("http://127.0.0.1:9/json/cached clip.mp4");
    cached.end = 2000;
    TQVideoFragment remote;
    remote.url = QStringLiteral("http://127.0.0.1:9/json/remote.mp4");
    remote.start = 2000;
    remote.end = 3000;
    card.fragments = {cached, remote};
    QVERIFY(cacheBytes(cached.url, "clip"));

    const QJsonObject json = card.toJson();
    QCOMPARE(json.value("indexUrl").toString(), card.indexUrl);
    QCOMPARE(json.value("title").toString(), QString());
    QCOMPARE(json.value("timeLine").toArray(), QJsonArray({300, 900}));
    const QJsonArray clips = json.value("fragments").toArray();
    // A local file as a URL a player takes, blanks and all.
    QCOMPARE(clips.at(0).toObject().value("url").toString(),
             QUrl::fromLocalFile(CFileDownloader::getDownloadedFile(cached.url)).toString());
    QVERIFY(QUrl(clips.at(0).toObject().value("url").toString()).isLocalFile());
    QCOMPARE(clips.at(1).toObject(), QJsonObject({{"url", remote.url}, {"start", 2000}, {"end", 3000}}));
}

void TestVideoCard::cardFromTheService()
{
    StandInService service;
    QVERIFY(service.listen());
    service.setReply(QStringLiteral("/cards/one/index.csv"),
                     StandInService::Reply::raw("/cards/one/a.mp4,0,2\n/cards/one/b.mp4,2,3.5\n"));
    service.setReply(QStringLiteral("/cards/one/a.mp4"), StandInService::Reply::raw("clip a", 200, "video/mp4"));
    service.setReply(QStringLiteral("/cards/one/b.mp4"), StandInService::Reply::raw("clip b", 200, "video/mp4"));
    const QString indexUrl = service.baseUrl() + QStringLiteral("/cards/one/index.csv");

    RecordingCardInterface recorder;
    TQVideoCardPlayerLayout layout(nullptr, nullptr, &recorder);
    QSignalSpy shown(&layout, &TQVideoCardPlayerLayout::showVideoPlayer_signal);
    auto material = videoMaterial(indexUrl);
    layout.initWithMaterialDetail(material.get());
    QCOMPARE(layout.currentIndexUrl(), indexUrl);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    QCOMPARE(shown.at(0).at(1).toInt(), 3);
    QCOMPARE(layout.getPlayState(), 1);
    QCOMPARE(recorder.calls, QStringList({"show", "announce 2 clips"}));
    // The clips come from the index file's own server and port, and play
    // from the cache.
    const QJsonArray clips = shown.at(0).at(0).toJsonObject().value("fragments").toArray();
    QCOMPARE(clips.size(), 2);
    QCOMPARE(service.requestsTo(QStringLiteral("/cards/one/b.mp4")).size(), 1);
    QVERIFY(QUrl(clips.at(1).toObject().value("url").toString()).isLocalFile());
    QCOMPARE(clips.at(1).toObject().value("end").toInt(), 3500);

    // Opened again in the same class: no download, no announcement.
    service.clearRequests();
    recorder.calls.clear();
    const int firstPlay = layout.playId();
    layout.initWithMaterialDetail(material.get());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(recorder.calls, QStringList({"show"}));
    QCOMPARE(service.requests().size(), 0);
    QCOMPARE(int(layout.cards().size()), 1);
    QVERIFY(layout.playId() != firstPlay);

    // A material without files cannot play, and the teacher is told so.
    MaterialDetailBean empty;
    layout.initWithMaterialDetail(&empty);
    layout.initWithMaterialDetail(nullptr);
    QCOMPARE(layout.currentIndexUrl(), indexUrl);
    QCOMPARE(shownNoticesAndToasts(), QStringList{QStringLiteral("toast:该视频暂不可播放")});
}

void TestVideoCard::cardWaitsForTheStudents()
{
    const QString indexUrl = QStringLiteral("http://127.0.0.1:9/wait/index.csv");
    QVERIFY(cacheBytes(indexUrl, "/wait/a.mp4,0,2\n"));
    QVERIFY(cacheBytes(QStringLiteral("http://127.0.0.1:9/wait/a.mp4"), "clip"));
    RecordingCardInterface recorder;
    recorder.waitSeconds = 2;
    TQVideoCardPlayerLayout layout(nullptr, nullptr, &recorder);
    QSignalSpy paused(&layout, &TQVideoCardPlayerLayout::pausePlay_signal);
    QSignalSpy shown(&layout, &TQVideoCardPlayerLayout::showVideoPlayer_signal);
    auto material = videoMaterial(indexUrl);
    layout.initWithMaterialDetail(material.get());
    // The clips are cached: the dialog reports at once, and the card waits.
    QTRY_COMPARE(paused.size(), 1);
    QCOMPARE(layout.getPlayState(), 2);
    QCOMPARE(layout.waitSeconds(), 2);
    QCOMPARE(shown.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    QCOMPARE(layout.getPlayState(), 1);
    QCOMPARE(layout.waitSeconds(), 0);
    QCOMPARE(recorder.calls.count(QStringLiteral("announce 1 clips")), 1);
}

void TestVideoCard::reportsAndClose()
{
    RecordingCardInterface recorder;
    TQVideoCardPlayerLayout layout(nullptr, nullptr, &recorder);
    // Nothing opened: only a play revives the card.
    layout.updatePlayProgress(500);
    QCOMPARE(layout.getPlayState(), 0);
    layout.startPlay();
    layout.updatePlayProgress(1200);
    QCOMPARE(layout.getPlayState(), 1);
    QCOMPARE(layout.currentPositionMs(), 1200);
    layout.pause(1300);
    QCOMPARE(layout.getPlayState(), 2);
    QCOMPARE(layout.currentPositionMs(), 1300);

    // A rectangle dragged over its corner.
    layout.positionOrSizeChanged(300, 50, -100, 80);
    QCOMPARE(layout.getPlayerRect(), QRect(200, 50, 100, 80));
    layout.positionOrSizeChanged(300, 50, 100, -80);
    QCOMPARE(layout.getPlayerRect(), QRect(300, -30, 100, 80));

    layout.dismiss();
    QCOMPARE(layout.getPlayState(), 0);
    QCOMPARE(layout.mStatusSendsOwed, 3);
    QCOMPARE(recorder.calls, QStringList({"dismiss"}));
    layout.pause(5000);
    layout.updatePlayProgress(6000);
    layout.stopPlay();
    QCOMPARE(layout.getPlayState(), 0);
    QCOMPARE(layout.currentPositionMs(), 1300);
    layout.startPlay();
    QCOMPARE(layout.getPlayState(), 1);
}

// A card of two clips (0-2 s, 2-4 s) in the player, as the layout hands it
// over, with what it asks of the player written down.
struct TimeLineRig
{
    TimeLineRig()
    {
        const QString origin = QStringLiteral("http://127.0.0.1:9/rig/");
        const QList<QPair<QString, QByteArray>> files{
            {"index.csv", "/rig/a.mp4,0,2\n/rig/b.mp4,2,4\n"}, {"a.mp4", "a"}, {"b.mp4", "b"}};
        for (const auto &file : files) {
            if (CFileDownloader::getDownloadedFile(origin + file.first).isEmpty()
                && !cacheBytes(origin + file.first, file.second))
                return;
        }
        auto note = [this](const QString &what) { requests << what; };
        QObject::connect(&layout, &TQVideoCardPlayerLayout::playRequested, [note] { note("play"); });
        QObject::connect(&layout, &TQVideoCardPlayerLayout::pauseRequested, [note] { note("pause"); });
        QObject::connect(&layout, &TQVideoCardPlayerLayout::stopRequested, [note] { note("stop"); });
        QObject::connect(&layout, &TQVideoCardPlayerLayout::seekRequested,
                         [note](int ms) { note(QStringLiteral("seek %1").arg(ms)); });
        QObject::connect(&layout, &TQVideoCardPlayerLayout::sourceRequested,
                         [note, origin](const QString &url) {
                             // A cached clip plays from its file: named by its address.
                             QString name = url;
                             for (const QString &clip : {QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}) {
                                 const QString path = CFileDownloader::getDownloadedFile(origin + clip);
                                 if (url == QUrl::fromLocalFile(path).toString())
                                     name = clip;
                             }
                             note(QStringLiteral("source %1").arg(name));
                         });
        QObject::connect(&layout, &TQVideoCardPlayerLayout::knobRequested,
                         [note](int ms) { note(QStringLiteral("knob %1").arg(ms)); });
        material = videoMaterial(origin + "index.csv");
        layout.initWithMaterialDetail(material.get());
        ready = QTest::qWaitFor([this] { return requests.contains(QStringLiteral("play")); });
    }

    // The player plays clip `index` at `position` (ms in the clip).
    void playAt(int index, int position)
    {
        if (layout.fragmentIndex() != index)
            layout.seekCard(index * 2000 + 1);
        layout.playerStateChanged(0, 0, 2000);
        layout.playerStateChanged(1, 0, 2000);
        layout.playerPositionChanged(position, 2000);
        requests.clear();
    }

    RecordingCardInterface recorder;
    TQVideoCardPlayerLayout layout{nullptr, nullptr, &recorder};
    std::unique_ptr<MaterialDetailBean> material;
    QStringList requests;
    bool ready = false;
};

void TestVideoCard::timeLineSeeks_data()
{
    QTest::addColumn<int>("playerState"); // 1 playing, 2 paused
    QTest::addColumn<int>("to");          // ms on the card
    QTest::addColumn<QStringList>("asked");
    // What is asked once the player reported stopped and then playing.
    QTest::addColumn<QStringList>("thenAsked");
    QTest::addColumn<int>("clip");

    QTest::newRow("other clip") << 1 << 2500 << QStringList{"stop"} << QStringList{"source b.mp4", "play", "seek 500"} << 1;
    QTest::newRow("same clip, playing") << 1 << 1500 << QStringList{"seek 1500"} << QStringList() << 0;
    QTest::newRow("same clip, paused") << 2 << 1500 << QStringList{"play"} << QStringList{"seek 1500"} << 0;
    // A clip's end belongs to it; the card's start and past its end to none.
    QTest::newRow("end of a clip") << 1 << 2000 << QStringList{"seek 2000"} << QStringList() << 0;
    QTest::newRow("card start") << 1 << 0 << QStringList() << QStringList() << 0;
    QTest::newRow("past the end") << 1 << 4001 << QStringList() << QStringList() << 0;
}

void TestVideoCard::timeLineSeeks()
{
    QFETCH(int, playerState);
    QFETCH(int, to);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, thenAsked);
    QFETCH(int, clip);
    TimeLineRig rig;
    QVERIFY(rig.ready);
    QCOMPARE(rig.layout.realDuration(), 4000);
    rig.playAt(0, 700);
    if (playerState == 2) {
        rig.layout.playerStateChanged(2, 700, 2000);
        QCOMPARE(rig.layout.currentPositionMs(), 700);
    }
    rig.layout.seekCard(to);
    QCOMPARE(rig.requests, asked);
    rig.requests.clear();
    if (asked.contains(QStringLiteral("stop")))
        rig.layout.playerStateChanged(0, 0, 2000);
    if (!asked.isEmpty() && !asked.contains(QStringLiteral("seek %1").arg(to)))
        rig.layout.playerStateChanged(1, 0, 2000);
    QCOMPARE(rig.requests, thenAsked);
    QCOMPARE(rig.layout.fragmentIndex(), clip);
}

void TestVideoCard::timeLineEndStandsAtTheStart()
{
    TimeLineRig rig;
    QVERIFY(rig.ready);
    // The first clip runs past its end time: the player stops and the next
    // clip plays on the card's time line.
    rig.playAt(0, 1900);
    QCOMPARE(rig.layout.cardPosition(), 1900);
    rig.layout.playerPositionChanged(2011, 2500);
    QCOMPARE(rig.requests, QStringList({"knob 2011", "stop"}));
    rig.requests.clear();
    rig.layout.playerStateChanged(0, 2011, 2500);
    QCOMPARE(rig.requests, QStringList({"source b.mp4", "play"}));
    rig.layout.playerStateChanged(1, 0, 2000);
    rig.layout.playerPositionChanged(1500, 2000);
    QCOMPARE(rig.layout.cardPosition(), 3500);
    QCOMPARE(rig.layout.currentPositionMs(), 3500);
    QCOMPARE(rig.layout.getPlayState(), 1);
    // The last clip ends: back to the first clip's start, standing.
    rig.requests.clear();
    rig.layout.playerStateChanged(0, 2000, 2000);
    QCOMPARE(rig.requests, QStringList({"source a.mp4", "knob 0"}));
    QCOMPARE(rig.layout.fragmentIndex(), 0);
    QCOMPARE(rig.layout.getPlayState(), 2);
    // A stop the teacher asked for (the card is closed) goes nowhere.
    rig.requests.clear();
    rig.layout.playerStateChanged(1, 0, 2000);
    rig.layout.closeCard();
    rig.layout.playerStateChanged(0, 0, 2000);
    QCOMPARE(rig.requests, QStringList({"stop"}));
    QCOMPARE(rig.layout.getPlayState(), 0);
    QCOMPARE(rig.layout.statusPlayState(), 0);
}

void TestVideoCard::cardPlaysAsOneTimeLine()
{
    if (!TestMedia::toolsAvailable())
        QSKIP("ffmpeg is not installed");
    const QString origin = QStringLiteral("http://127.0.0.1:9");
    const QString indexUrl = origin + QStringLiteral("/play/index.csv");
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QString path = m_dir.filePath(name + QStringLiteral(".mp4"));
        QVERIFY(TestMedia::writeTestVideo(path, 2000, 320, 180));
        QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(path, origin + QStringLiteral("/play/%1.mp4").arg(name)));
    }
    QVERIFY(cacheBytes(indexUrl, "/play/a.mp4,0,2\n/play/b.mp4,2,4\n"));

    RecordingCardInterface recorder;
    TQVideoCardPlayerLayout layout(nullptr, nullptr, &recorder);
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("videoCardPlayerLayout"), &layout);
    view.rootContext()->setContextProperty(QStringLiteral("normalTextHeight"), 14);
    QVERIFY(loadQmlScene(view, R"(
import QtQuick 2.12
import "qrc:/Qml"
Rectangle {
    width: 820; height: 520; color: "#f4f4f4"
    Item { id: layer3; objectName: "layer3"; anchors.fill: parent }
    TeacherVideoPlayer { objectName: "teacherVideoPlayer"; visible: false; width: 820; height: 520; boardLayer: layer3 }
}
)"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    auto item = [root](const char *name) { return root->findChild<QQuickItem *>(QLatin1String(name)); };
    QQuickItem *card = item("teacherVideoPlayer");

    auto material = videoMaterial(indexUrl);
    layout.initWithMaterialDetail(material.get());
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(card->parentItem(), item("layer3"));
    // Half the board, in its middle, reported to the layout.
    QCOMPARE(layout.getPlayerRect(), QRect(205, 130, 410, 260));

    // The first clip plays into the second on one time line.
    QTRY_VERIFY_WITH_TIMEOUT(layout.currentPositionMs() > 2300, kPlayMs);
    QCOMPARE(layout.fragmentIndex(), 1);
    QCOMPARE(layout.getPlayState(), 1);
    QCOMPARE(card->property("realDuration").toInt(), 4000);

    // Pause: the card stands, the students hear where.
    clickItem(&view, item("videoCardPlayButton"));
    QTRY_COMPARE(layout.getPlayState(), 2);
    const int pausedAt = layout.currentPositionMs();
    QVERIFY(pausedAt > 2000);
    saveTestPicture(grabQuickView(&view), QStringLiteral("videocard_paused_second_clip"));

    // A click on the first quarter of the time line goes back into the
    // first clip and plays on from there.
    QQuickItem *bar = item("videoCardProgress");
    clickAt(&view, bar, QPointF(bar->width() / 4, bar->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(layout.fragmentIndex(), 0, kPlayMs);
    QTRY_VERIFY_WITH_TIMEOUT(layout.getPlayState() == 1 && layout.currentPositionMs() >= 1000
                                 && layout.currentPositionMs() < 2000,
                             kPlayMs);
    clickItem(&view, item("videoCardPlayButton"));
    QTRY_COMPARE(layout.getPlayState(), 2);

    // Maximised it fills the board; restored it goes back.
    const QRect before = layout.getPlayerRect();
    clickItem(&view, item("videoCardMaxButton"));
    QCOMPARE(layout.getPlayerRect(), QRect(0, 0, 820, 520));
    QVERIFY(!item("videoCardResizeHandle")->isVisible());
    QTRY_VERIFY(item("videoFrames")->property("hasFrame").toBool());
    saveTestPicture(grabQuickView(&view), QStringLiteral("videocard_maximised"));
    clickItem(&view, item("videoCardMaxButton"));
    QCOMPARE(layout.getPlayerRect(), before);

    // Dragged by its body and resized by its handle, within the board.
    dragItem(&view, card, QPointF(card->width() / 2, card->height() / 3), QPoint(-100, -60));
    // (The drag starts after a few pixels of movement.)
    QTRY_VERIFY(layout.getPlayerRect().left() < before.left() - 70 && layout.getPlayerRect().top() < before.top() - 30);
    QCOMPARE(layout.getPlayerRect().size(), before.size());
    QQuickItem *handle = item("videoCardResizeHandle");
    dragItem(&view, handle, QPointF(handle->width() / 2, handle->height() / 2), QPoint(120, 40));
    QTRY_VERIFY(qAbs(layout.getPlayerRect().width() - before.width() - 120) <= 2
                && qAbs(layout.getPlayerRect().height() - before.height() - 40) <= 2);
    dragItem(&view, card, QPointF(card->width() / 2, card->height() / 3), QPoint(2000, 2000));
    const QRect moved = layout.getPlayerRect();
    QCOMPARE(moved.bottomRight() + QPoint(1, 1), QPoint(820, 520));
    saveTestPicture(grabQuickView(&view), QStringLiteral("videocard_moved_resized"));

    // Closed: hidden, and the students hear it three more times.
    clickItem(&view, item("videoCardCloseButton"));
    QVERIFY(!card->isVisible());
    QCOMPARE(layout.getPlayState(), 0);
    QCOMPARE(layout.mStatusSendsOwed, 3);
    QCOMPARE(recorder.calls.constLast(), QStringLiteral("dismiss"));
}

QTEST_MAIN(TestVideoCard)
#include "tst_videocard.moc"

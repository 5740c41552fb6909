// The class window's adapters to its media players and its own size, in a
// live class of the class harness (stand-in service and real-time SDK):
// the video-card adapter pushing a card's files to the students with the
// wait estimated from the cached clips (real files in the resource cache,
// the real binary transporter), the RTMP adapter called from a thread of
// its own as the publisher calls it, the PPT adapter sizing the board's
// animation area, the window's first sizing against an injected work area,
// and the award panel in a Qt Quick view of its own (picture saved).
#include "ClassHarness.h"
#include "QmlScene.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastPPTPlayerInterface.h"
#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"
#include "modules/live/broadcast/TQBroadCastVideoCardPlayerInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/videocard/TQVideoCardItem.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/live/broadcast/tempView.h"
#include "utils/storage/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QQuickView>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kSending = QStringLiteral("正在发送视频给学生");
constexpr qint64 kMiB = 1024 * 1024;

// A file of `bytes` bytes in the resource cache under `url`.
bool cacheFile(const QString &url, qint64 bytes)
{
    const QString path = FileUtils::getResourceFileFromUrl(url);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

// Emits what the class window emits to the award panel.
class AwardSource : public QObject
{
    Q_OBJECT
signals:
    void showAward_signal(long userID, QString userName);
};

} // namespace

class TestClassAdapters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void estimate_data();
    void estimate();
    void videoCardSend_data();
    void videoCardSend();
    void clipsTheStudentsHoldDoNotCount();
    void videoCardAreaShowsAndGoes();
    void rtmpDisconnectFromThePublishersThread();
    void pptSizeSetsTheAnimationArea();
    void sizeReportsSetTheMinimumOnce();
    void fileChooser_data();
    void fileChooser();
    void shownWindowKeepsItsPlace();
    void firstSizing_data();
    void firstSizing();
    void drawAreaBeforeTeachingWaits();
    void awardPanelFades();

private:
    // One teaching class for the adapters' cases; the sizing cases reopen
    // it unshown.
    TQLiveBroadCastActivity *teachingWindow();

    std::unique_ptr<ClassHarness> m_harness;
    TQLiveBroadCastActivity *m_window = nullptr;
};

void TestClassAdapters::initTestCase()
{
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_harness = std::make_unique<ClassHarness>();
}

void TestClassAdapters::cleanupTestCase()
{
    m_harness.reset();
}

TQLiveBroadCastActivity *TestClassAdapters::teachingWindow()
{
    if (!m_window) {
        m_window = m_harness->open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        if (m_window && !m_harness->waitForTeaching())
            m_window = nullptr;
    }
    return m_window;
}

void TestClassAdapters::estimate_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("seconds");
    QTest::newRow("nothing") << qint64(0) << 0;
    QTest::newRow("just under a second") << qint64(204799) << 0;
    QTest::newRow("one second") << qint64(204800) << 1;
    QTest::newRow("three MiB") << 3 * kMiB << 15;
    QTest::newRow("10 MB") << qint64(10000000) << 48;
    // Beyond 32 bits: no wrap to a short or negative wait.
    QTest::newRow("5 GiB") << 5 * 1024 * kMiB << 26214;
}

void TestClassAdapters::estimate()
{
    QFETCH(qint64, bytes);
    QFETCH(int, seconds);
    QCOMPARE(TQBroadCastVideoCardPlayerInterface::estimateSeconds(bytes), seconds);
}

void TestClassAdapters::videoCardSend_data()
{
    QTest::addColumn<QString>("indexUrl");
    // Clip sizes in the cache; -1: a clip not cached; -2: a clip whose
    // address is too short.
    QTest::addColumn<QList<qint64>>("clips");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("shadeSeconds");

    const QString index = QStringLiteral("/files/card/index.csv");
    QTest::newRow("three 1 MiB clips") << index << QList<qint64>{kMiB, kMiB, kMiB} << 15 << 15;
    QTest::newRow("one 1 MiB clip") << index << QList<qint64>{kMiB} << 5 << 5;
    // 51 s: the player waits 20 s, the board's shade is capped at 20 s.
    QTest::newRow("10 MB clip") << index << QList<qint64>{10485760} << 20 << 20;
    QTest::newRow("small clips") << index << QList<qint64>{1000, 2000} << 0 << 0;
    QTest::newRow("uncached and short addresses skipped")
        << index << QList<qint64>{-1, -2, kMiB} << 5 << 5;
    QTest::newRow("index address too short") << QStringLiteral("x") << QList<qint64>{kMiB} << 0 << 0;
    QTest::newRow("no index address") << QString() << QList<qint64>{kMiB} << 0 << 0;
}

void TestClassAdapters::videoCardSend()
{
    QFETCH(QString, indexUrl);
    QFETCH(QList<qint64>, clips);
    QFETCH(int, result);
    QFETCH(int, shadeSeconds);

    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    // Each row's files at addresses of their own.
    const QString base = m_harness->service().baseUrl() + QLatin1Char('/') + QTest::currentDataTag();
    TQVideoCardItem card;
    card.indexUrl = indexUrl.startsWith(QLatin1Char('/')) ? base + indexUrl : indexUrl;
    if (indexUrl.startsWith(QLatin1Char('/')))
        QVERIFY(cacheFile(card.indexUrl, 64));
    for (int i = 0; i < clips.size(); ++i) {
        TQVideoFragment clip;
        clip.url = clips[i] == -2 ? QStringLiteral("y") : base + QStringLiteral("/files/card/clip%1.mp4").arg(i);
        clip.end = 3000;
        if (clips[i] >= 0)
            QVERIFY(cacheFile(clip.url, clips[i]));
        card.fragments.append(clip);
    }

    TQRealTimeManager *realTime = window->context()->m_pRealTimeManager;
    TQBinaryTransporterManager *transporter = window->context()->m_pBinaryTransporter;
    const int pauseBefore = realTime->getDrawingPauseSeconds();
    const int queuedBefore = transporter->queuedPartitionCount();
    const int toastsBefore = toastTextsOf(window).count(kSending);
    window->drawManager()->showWaitingShade(false, 0, std::string(), 0);
    TQVideoCardPlayerInterface *adapter = window->getVideoCardPlayerLayout()->videoCardInterface();
    QCOMPARE(adapter->onVideosInCsvFileDownloaded(&card), result);

    // A card with an index goes to the students through the transporter:
    // queued, or handed to the channel at once when the last batch went long
    // enough ago (as on a slow machine, where rows take longer).
    const bool queued = transporter->queuedPartitionCount() > queuedBefore;
    const bool sent = card.indexUrl.size() >= 2 && transporter->isUrlTransported(card.indexUrl.toStdString());
    QCOMPARE(queued || sent, card.indexUrl.size() >= 2);
    const auto *shadeView =
        window->quickView()->rootObject()->findChild<TQDrawShadeView *>(QStringLiteral("mTemporalShade0"));
    QVERIFY(shadeView);
    QCOMPARE(shadeView->isVisible(), shadeSeconds > 0);
    if (shadeSeconds > 0) {
        QCOMPARE(shadeView->seconds(), shadeSeconds);
        QCOMPARE(toastTextsOf(window).count(kSending), toastsBefore + 1);
        // The drawing send stands back as long as it may.
        QCOMPARE(realTime->getDrawingPauseSeconds(),
                 qMax(pauseBefore, qMin(result, int(TQRealTimeManager::kMaxDrawingPauseSeconds))));
    } else {
        QCOMPARE(toastTextsOf(window).count(kSending), toastsBefore);
        QCOMPARE(realTime->getDrawingPauseSeconds(), pauseBefore);
    }
}

void TestClassAdapters::clipsTheStudentsHoldDoNotCount()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    const QString base = m_harness->service().baseUrl();
    TQVideoCardItem card;
    card.indexUrl = base + QStringLiteral("/files/held/index.csv");
    TQVideoFragment clip;
    clip.url = base + QStringLiteral("/files/held/clip.mp4");
    card.fragments.append(clip);
    QVERIFY(cacheFile(card.indexUrl, 64));
    QVERIFY(cacheFile(clip.url, 1000));

    TQVideoCardPlayerInterface *adapter = window->getVideoCardPlayerLayout()->videoCardInterface();
    window->drawManager()->showWaitingShade(false, 0, std::string(), 0);
    QCOMPARE(adapter->onVideosInCsvFileDownloaded(&card), 0);
    // The transporter sends a batch per status tick, at most one per half
    // second of the product clock, and only once the class's channel has
    // joined, which a loaded machine may not have done yet: the ticks are
    // given with the event loop running between them.
    TQBinaryTransporterManager *transporter = window->context()->m_pBinaryTransporter;
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_harness->clock().advance(TQBinaryTransporterManager::kBatchGapMs + 1);
            transporter->sendPendingPartitions();
            return transporter->isUrlTransported(clip.url.toStdString());
        },
        60000));

    // The clip has grown since: the students hold it, so it adds no wait.
    QVERIFY(cacheFile(clip.url, 3 * kMiB));
    const int toastsBefore = toastTextsOf(window).count(kSending);
    QCOMPARE(adapter->onVideosInCsvFileDownloaded(&card), 0);
    QCOMPARE(toastTextsOf(window).count(kSending), toastsBefore);
}

void TestClassAdapters::videoCardAreaShowsAndGoes()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    TQVideoCardPlayerInterface *adapter = window->getVideoCardPlayerLayout()->videoCardInterface();
    TestLogCapture log;
    adapter->onVideoCardShow();
    adapter->onVideoCardDismiss();
    QCOMPARE(log.messages().filter(QStringLiteral("video card player visible")).size(), 2);
    QVERIFY(log.messages().filter(QStringLiteral("video card player visible")).first().endsWith(
        QStringLiteral("visible 1")));
    QVERIFY(log.messages().filter(QStringLiteral("video card player visible")).last().endsWith(
        QStringLiteral("visible 0")));

    // Without a window the adapter does nothing.
    TQBroadCastVideoCardPlayerInterface alone(nullptr, nullptr);
    TQVideoCardItem card;
    card.indexUrl = QStringLiteral("http://127.0.0.1:1/index.csv");
    QCOMPARE(alone.onVideosInCsvFileDownloaded(&card), 0);
    alone.onVideoCardShow();
}

void TestClassAdapters::rtmpDisconnectFromThePublishersThread()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    RtmpPublisherInterface *adapter = window->getRtmpPublisherInterface();
    QVERIFY(adapter);

    // Where the window hears of each request.
    std::vector<QThread *> heardOn;
    QObject::connect(window, &TQLiveBroadCastActivity::rtmpPublisherDisconnect_signal, window,
                     [&heardOn] { heardOn.push_back(QThread::currentThread()); });
    TestLogCapture log;
    std::atomic<int> calls{0};
    std::thread publisher([adapter, &calls] {
        for (int i = 0; i < 3; ++i) {
            adapter->handleRtmpDisconnect();
            ++calls;
        }
    });
    publisher.join();
    QCOMPARE(calls.load(), 3);
    QTRY_COMPARE(int(heardOn.size()), 3);
    for (QThread *thread : heardOn)
        QCOMPARE(thread, QCoreApplication::instance()->thread());
    QCOMPARE(log.messages().filter(QStringLiteral("handle rtmp disconnected for activity:0x")).size(), 3);

    // A publisher whose owner has no window only logs.
    TQBroadCastRtmpPublisherInterface orphan(nullptr);
    std::thread other([&orphan] { orphan.handleRtmpDisconnect(); });
    other.join();
    QTest::qWait(50);
    QCOMPARE(int(heardOn.size()), 3);
}

void TestClassAdapters::pptSizeSetsTheAnimationArea()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    TQDrawLayout *layout = window->getDrawLayout();
    TQPPTPlayerInterface *adapter = window->getPPTPlayerLayout()->pptInterface();

    // The board's height per visible pixel of the player's height.
    const int visible = layout->drawManager()->visibleSize().height();
    QVERIFY(visible > 0);
    const int expected = int(qint64(300) * layout->boardSize().height() / visible);
    adapter->pptPlayerSizeChanged(1280, 300);
    QCOMPARE(layout->pptPlayerHeight(), expected);
    adapter->pptPlayerSizeChanged(10, 300);
    QCOMPARE(layout->pptPlayerHeight(), expected);

    // Without a window nothing happens.
    TQBroadCastPPTPlayerInterface alone(nullptr, nullptr);
    alone.pptPlayerSizeChanged(1280, 100);
    alone.pptPlayerTimeChanged(10, 20);
    alone.pptPlayerPaused(10);
    QCOMPARE(layout->pptPlayerHeight(), expected);
}

void TestClassAdapters::sizeReportsSetTheMinimumOnce()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    window->setMinimumSize(0, 0);
    QQuickItem *board = window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("drawLayout"));
    QVERIFY(board);
    // Until all three sizes are known nothing is derived.
    window->topMenuHeightChanged(50);
    window->userListWidthChanged(200);
    window->drawAreaSizeChanged();
    QCOMPARE(window->minimumSize(), QSize(0, 0));
    window->teachingAssistaneWidthChanged(300);
    window->drawAreaSizeChanged();
    const QSize derived(int(board->width()) + 200 + 300 + 4, int(board->height()) + 50 + 4);
    QCOMPARE(window->minimumSize(), derived);
    // Once per window.
    window->userListWidthChanged(400);
    window->drawAreaSizeChanged();
    QCOMPARE(window->minimumSize(), derived);
    window->setMinimumSize(0, 0);
}

void TestClassAdapters::fileChooser_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a video") << true;
    QTest::newRow("cancelled") << false;
}

void TestClassAdapters::fileChooser()
{
    QFETCH(bool, chosen);
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("lesson.mp4"));
    QFile file(video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QSignalSpy spy(window, &TQLiveBroadCastActivity::setFile_signal);
    m_harness->answerDialogs(ModalAnswerer::PressFirst);
    m_harness->answerFileChoosers(chosen ? video : QString());
    window->getFile();
    QStringList files;
    for (const QList<QVariant> &args : spy)
        files << args.first().toString();
    QCOMPARE(files, chosen ? QStringList{video} : QStringList());
    QVERIFY(m_harness->dialogTexts().last().startsWith(QStringLiteral("选择文件|视频 (*.mp4)")));
}

void TestClassAdapters::shownWindowKeepsItsPlace()
{
    TQLiveBroadCastActivity *window = teachingWindow();
    QVERIFY(window);
    window->setMinimumSize(0, 0);
    window->setGeometry(40, 30, 1350, 800);
    const QRect placed = window->geometry();
    // The top menu grew: only the minimum follows.
    window->setWorkArea(QRect(0, 0, 1920, 1040));
    window->contentSizeChange(400, 100, 16);
    QCOMPARE(window->minimumSize(), QSize(1360, 740));
    QCOMPARE(window->geometry(), QRect(placed.topLeft(), QSize(1360, 800)));
}

void TestClassAdapters::firstSizing_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("content"); // width and height beside the board
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("1920 x 1040") << QRect(0, 0, 1920, 1040) << QSize(400, 100) << 16 << QSize(1360, 740)
                                 << QRect(192, 104, 1536, 832);
    // A panel over the top: the window is centred below it.
    QTest::newRow("top panel") << QRect(0, 40, 1920, 1000) << QSize(400, 100) << 16 << QSize(1360, 740)
                               << QRect(192, 140, 1536, 800);
    // A second screen right of the first, narrower than the minimum.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(400, 100) << 16 << QSize(1280, 740)
                                   << QRect(1920, 102, 1280, 819);
    QTest::newRow("small screen") << QRect(0, 0, 1024, 600) << QSize(400, 100) << 16 << QSize(1024, 600)
                                  << QRect(0, 0, 1024, 600);
}

void TestClassAdapters::firstSizing()
{
    QFETCH(QRect, workArea);
    QFETCH(QSize, content);
    QFETCH(int, fontHeight);
    QFETCH(QSize, minimum);
    QFETCH(QRect, geometry);

    // Never shown: no window manager frame, so the sizes are exact.
    if (!m_window || m_window->isVisible())
        m_window = m_harness->open(TQLiveBroadCastActivity::kLiveClass, QSize(), false);
    TQLiveBroadCastActivity *window = m_window;
    QVERIFY(window);
    window->setMinimumSize(0, 0);
    window->setWorkArea(workArea);
    window->contentSizeChange(content.width(), content.height(), fontHeight);
    QCOMPARE(window->contentMinimumSize(), QSize(content.width() + 60 * fontHeight, content.height() + 40 * fontHeight));
    QCOMPARE(window->minimumSize(), minimum);
    QCOMPARE(window->geometry(), geometry);
}

void TestClassAdapters::drawAreaBeforeTeachingWaits()
{
    // The unshown class of the sizing cases has no board yet.
    QVERIFY(m_window && !m_window->isVisible() && !m_window->getDrawLayout());
    QSignalSpy resizes(m_window, &TQLiveBroadCastActivity::resize_signal);
    m_window->drawAreaSizeChanged();
    QCOMPARE(resizes.size(), 0);
    QVERIFY(m_window->isPostDelayTimerActive());
}

void TestClassAdapters::awardPanelFades()
{
    AwardSource source;
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("videoWindow"), &source);
    view.resize(480, 360);
    QVERIFY(loadQmlScene(view, "import QtQuick 2.12\nimport \"qrc:/Qml/Panel\"\n"
                               "Rectangle { width: 480; height: 360; color: \"#98A4AF\"\n"
                               "  AwardPanel { objectName: \"awardPanel\"; textHeight: 16 } }\n"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *panel = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("awardPanel"));
    auto *text = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("awardText"));
    auto *card = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("awardCard"));
    QVERIFY(panel && text && card);
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->size(), QSizeF(480, 360));
    QCOMPARE(card->width(), 320.0);

    // The fade's ticks are driven here, one by one: a loaded machine fires a
    // late timer once, not as often as it fell behind, so counting on the
    // real timer would measure the machine. Thirty ticks of 100 ms fade the
    // panel out over its three seconds.
    QObject *fadeTick = view.rootObject()->findChild<QObject *>(QStringLiteral("awardFadeTick"));
    QVERIFY(fadeTick);
    QCOMPARE(fadeTick->property("interval").toInt(), 100);
    const auto tick = [fadeTick](int times) {
        fadeTick->setProperty("running", false);
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(fadeTick, "triggered");
    };

    emit source.showAward_signal(20001, QStringLiteral("李明"));
    QVERIFY(fadeTick->property("running").toBool());
    tick(0);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->opacity(), 1.0);
    QCOMPARE(text->property("text").toString(), QStringLiteral("恭喜李明\n    获得火箭奖励一枚"));
    const QImage picture = grabQuickView(&view);
    QVERIFY(!saveTestPicture(picture, QStringLiteral("award_panel")).isEmpty());

    tick(3);
    QVERIFY(qAbs(panel->opacity() - 0.9) < 1e-6);
    // A second award restarts the fade with the new name.
    emit source.showAward_signal(20002, QStringLiteral("王芳"));
    tick(0);
    QCOMPARE(panel->opacity(), 1.0);
    QCOMPARE(text->property("text").toString(), QStringLiteral("恭喜王芳\n    获得火箭奖励一枚"));
    tick(29);
    QVERIFY(panel->isVisible());
    QVERIFY(panel->opacity() > 0 && panel->opacity() < 0.05);
    tick(1);
    QVERIFY(!panel->isVisible());
    QVERIFY(!fadeTick->property("running").toBool());
    // Its own timer alone fades it too.
    emit source.showAward_signal(20003, QStringLiteral("李明"));
    QVERIFY(fadeTick->property("running").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 60000);
}

QTEST_MAIN(TestClassAdapters)
#include "tst_classadapters.moc"

// The audio material player. The refusals before anything is mixed (no
// file, no sound output through the system seam) and the ".mp3" copy rule on
// real files; then a class window as a teacher has it, opening an audio
// material (a WAV file written here, served by the stand-in service and
// fetched through the download window) and mixing it through the stand-in
// engine, whose mixer opens the file with FFmpeg on its own thread and
// reports its states back through the class's real-time adapter. What the
// engine really received is read from the stand-in's call log. The panel is
// clicked on the class page itself and, for the controls that need a clock
// (counter, seek bar, minimise), in a QQuickView of its own.
#include "ClassHarness.h"
#include "QmlScene.h"
#include "TestMedia.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

#include "modules/live/audioplayer/TQBroadCastLiveAudioPlayerViewInterface.h"
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "rtsdk/StandInControl.h"
#include "utils/network/CFileDownloader.h"
#include "utils/startup/SystemInfo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// A WAV of `ms` milliseconds, as bytes.
QByteArray wavBytes(int ms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    if (!TestMedia::writeTestWav(path, ms) || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The media engine's calls (stand-in call log) that contain `name`.
QStringList engineCalls(const QString &name)
{
    QStringList out;
    for (const auto &record : rtsdk::StandInControl::calls()) {
        const QString call = QString::fromStdString(record.call);
        if (QString::fromStdString(record.object).contains(QLatin1String(".rtc")) && call.contains(name))
            out << call;
    }
    return out;
}

// An audio material whose one file is at `url`.
MaterialDetailBean *audioMaterial(qint64 id, const QString &name, const QString &url)
{
    const QJsonObject file{{"file_id", QStringLiteral("f-%1").arg(id)}, {"file_name", name + ".wav"}, {"file_url", url}};
    return new MaterialDetailBean(QJsonObject{{"material_id", QString::number(id)},
                                              {"raw_material_id", QString::number(id - 1000)},
                                              {"material_name", name},
                                              {"material_type", 6},
                                              {"material_file_process_state", 4},
                                              {"file_items", QJsonArray{file}}});
}

void clickItem(QQuickWindow *view, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(item));
}

// Sets the sound output the product sees for the life of the object.
class AudioOutput
{
public:
    explicit AudioOutput(bool present) { setTestAudioOutputDevice(present ? 1 : 0); }
    ~AudioOutput() { setTestAudioOutputDevice(-1); }
};

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearAllToasts(); }
    void refusals_data();
    void refusals();
    void mp3CopyIsMadeOnce();
    void materialPlaysThroughEngine();
    void panelControls();
};

void TestAudioPlayer::refusals_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("toast");

    QTest::newRow("no file") << false << true << "下载文件出错";
    QTest::newRow("no sound output") << true << false << "请先连接耳机或者音箱设备";
}

void TestAudioPlayer::refusals()
{
    QFETCH(bool, fileThere);
    QFETCH(bool, output);
    QFETCH(QString, toast);

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("lesson"));
    if (fileThere)
        QVERIFY(writeFile(local, wavBytes(500)));
    AudioOutput sound(output);
    ModalAnswerer boxes(ModalAnswerer::PressSecond);
    // Nothing is mixed on these paths: no class is needed.
    TQBroadCastLiveAudioPlayerViewInterface opener(nullptr, nullptr);
    opener.playAudioFile(local, QStringLiteral("听力"));
    QCOMPARE(allToastTexts(), QStringList{toast});
    QCOMPARE(boxes.boxesSeen(), 0);
}

void TestAudioPlayer::mp3CopyIsMadeOnce()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("lesson"));
    const QByteArray audio = wavBytes(500);
    QVERIFY(writeFile(local, audio));
    AudioOutput sound(true);
    ModalAnswerer boxes(ModalAnswerer::PressSecond);
    TQBroadCastLiveAudioPlayerViewInterface opener(nullptr, nullptr);

    opener.playAudioFile(local, QStringLiteral("听力一"));
    QCOMPARE(boxes.boxesSeen(), 1);
    QCOMPARE(boxes.lastTitle(), QString());
    QCOMPARE(boxes.lastText(), QStringLiteral("播放听力一"));
    QCOMPARE(boxes.lastButtons(), (QStringList{QStringLiteral("现在播放"), QStringLiteral("不播放了")}));
    QFile copy(local + QStringLiteral(".mp3"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), audio);
    copy.close();
    QVERIFY(!QFile::exists(local + QStringLiteral(".mp3.part")));

    // A copy that is there is used as it is.
    QVERIFY(writeFile(local + QStringLiteral(".mp3"), "kept"));
    opener.playAudioFile(local, QStringLiteral("听力一"));
    QCOMPARE(boxes.boxesSeen(), 2);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("kept"));
    QVERIFY(allToastTexts().isEmpty());
}

void TestAudioPlayer::materialPlaysThroughEngine()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    AudioOutput sound(true);
    harness.service().setReply(QStringLiteral("/files/audio/lesson.wav"),
                               StandInService::Reply::raw(wavBytes(60000), 200, "audio/wav"));
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    TQLiveBroadCastContext *context = window->context();
    TQLiveAudioPlayerLayout *player = context->m_pLiveAudioPlayer;
    QVERIFY(player);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QVERIFY(course);
    QQuickView *page = window->quickView();
    QQuickItem *panel = page->rootObject()->findChild<QQuickItem *>(QStringLiteral("audioPlayPanel"));
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    QSignalSpy shows(player, &TQLiveAudioPlayerLayout::showAudioPlayerLayout_signal);

    const QString url = harness.service().baseUrl() + QStringLiteral("/files/audio/lesson.wav");
    course->course_materials.append(audioMaterial(7901, QStringLiteral("听力第一段"), url));
    course->mTeacherAudioMuted = true;

    // "不播放了": fetched, asked, and nothing else. (The class's own start
    // switched the local audio on already.)
    const int localAudioOn = engineCalls(QStringLiteral("enableLocalAudio(true)")).size();
    harness.answerDialogs(ModalAnswerer::PressSecond);
    window->changeMaterial(7901, 6901, 0);
    QTRY_VERIFY(harness.dialogTexts().contains(QStringLiteral("|播放听力第一段|现在播放,不播放了")));
    QVERIFY(!CFileDownloader::getDownloadedFile(url).isEmpty());
    QVERIFY(engineCalls(QStringLiteral("startAudioMixing")).isEmpty());
    QCOMPARE(engineCalls(QStringLiteral("enableLocalAudio(true)")).size(), localAudioOn);
    QVERIFY(course->mTeacherAudioMuted);
    QCOMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingUnset));

    // "现在播放": the engine opens the file and reports playing; the panel
    // shows with the length FFmpeg read.
    harness.answerDialogs(ModalAnswerer::PressFirst);
    window->changeMaterial(7901, 6901, 0);
    QTRY_COMPARE(shows.count(), 1);
    QCOMPARE(shows.at(0), (QList<QVariant>{QStringLiteral("听力第一段"), 60000}));
    QCOMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingPlaying));
    QCOMPARE(player->filePath(), CFileDownloader::getDownloadedFile(url) + QStringLiteral(".mp3"));
    QCOMPARE(engineCalls(QStringLiteral("startAudioMixing")).size(), 1);
    QVERIFY(engineCalls(QStringLiteral("enableLocalAudio(true)")).size() > localAudioOn);
    QVERIFY(!course->mTeacherAudioMuted);
    QTRY_VERIFY(panel->isVisible());

    // Resuming while it plays asks the engine nothing.
    player->resumePlayAudio();
    QVERIFY(engineCalls(QStringLiteral("resumeAudioMixing")).isEmpty());
    QCOMPARE(engineCalls(QStringLiteral("startAudioMixing")).size(), 1);

    // The panel's play/pause button, clicked on the class page: paused (711),
    // then resumed where it stood (710).
    clickItem(page, visibleQuickItem(panel, QStringLiteral("audioPlayPause")));
    QTRY_COMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingPaused));
    clickItem(page, visibleQuickItem(panel, QStringLiteral("audioPlayPause")));
    QTRY_COMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingPlaying));
    QCOMPARE(engineCalls(QStringLiteral("resumeAudioMixing")).size(), 1);
    QCOMPARE(engineCalls(QStringLiteral("startAudioMixing")).size(), 1);
    QCOMPARE(shows.count(), 1);
    const QImage shown = grabQuickView(page);
    QVERIFY(!saveTestPicture(shown, QStringLiteral("audioplayer_class_page")).isEmpty());

    // A seek goes to the engine in milliseconds.
    player->seekTo(75);
    QCOMPARE(engineCalls(QStringLiteral("setAudioMixingPosition(75000)")),
             QStringList{QStringLiteral("setAudioMixingPosition(75000) = 0")});

    // "关闭" stops the mixing (713); resuming after a stop starts the file
    // again from its beginning, without showing the panel again.
    clickItem(page, visibleQuickItem(panel, QStringLiteral("audioClose")));
    QTRY_COMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingStopped));
    QVERIFY(!panel->isVisible());
    player->resumePlayAudio();
    QTRY_COMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingPlaying));
    QCOMPARE(engineCalls(QStringLiteral("startAudioMixing")).size(), 2);
    QCOMPARE(shows.count(), 1);

    // A second, cached, shorter file shows the panel again with its own
    // title and length, and its end stops the mixing by itself.
    QTemporaryDir dir;
    const QString second = dir.filePath(QStringLiteral("second"));
    QVERIFY(writeFile(second, wavBytes(1200)));
    const QString secondUrl = harness.service().baseUrl() + QStringLiteral("/files/audio/second.wav");
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(second, secondUrl));
    course->course_materials.append(audioMaterial(7902, QStringLiteral("听力第二段"), secondUrl));
    window->changeMaterial(7902, 6902, 0);
    QTRY_COMPARE(shows.count(), 2);
    QCOMPARE(shows.at(1), (QList<QVariant>{QStringLiteral("听力第二段"), 1200}));
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingStopped));

    // A file the engine cannot read is reported (714) and told.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("broken")), QByteArray(4096, 'x')));
    const QString brokenUrl = harness.service().baseUrl() + QStringLiteral("/files/audio/broken.wav");
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(dir.filePath(QStringLiteral("broken")), brokenUrl));
    course->course_materials.append(audioMaterial(7903, QStringLiteral("坏文件"), brokenUrl));
    window->changeMaterial(7903, 6903, 0);
    QTRY_VERIFY(allToastTexts().contains(QStringLiteral("播放音频失败")));
    QCOMPARE(player->mixingState(), int(TQLiveAudioPlayerLayout::kMixingStopped));
    QCOMPARE(shows.count(), 2);
}

void TestAudioPlayer::panelControls()
{
    TQLiveAudioPlayerLayout layout;
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("liveAudioPlayerLayout"), &layout);
    view.rootContext()->setContextProperty(QStringLiteral("normalTextHeight"), 14);
    QVERIFY(loadQmlScene(view, R"(
import QtQuick 2.12
import "qrc:/Qml/Panel"
Rectangle {
    width: 900; height: 560; color: "#f4f4f4"
    AudioPlayPanel { objectName: "audioPlayPanel"; leftBound: 120; topBound: 40; rightBound: 780 }
}
)"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *panel = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("audioPlayPanel"));
    QVERIFY(panel);
    auto text = [panel](const char *name) {
        QQuickItem *item = panel->findChild<QQuickItem *>(QLatin1String(name));
        return item ? item->property("text").toString() : QString();
    };
    TestLogCapture log;

    emit layout.showAudioPlayerLayout_signal(QStringLiteral("英语听力"), 65400);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(text("audioTitle"), QStringLiteral("英语听力"));
    QCOMPARE(text("audioStateText"), QStringLiteral("播放中"));
    QCOMPARE(text("audioElapsed"), QStringLiteral("00:00"));
    QCOMPARE(text("audioRemaining"), QStringLiteral("01:05"));
    // Centred on the page.
    QCOMPARE(panel->x() + panel->width() / 2, 450.0);
    QTRY_COMPARE(text("audioElapsed"), QStringLiteral("00:01"));
    QCOMPARE(text("audioRemaining"), QStringLiteral("01:04"));
    QVERIFY(!saveTestPicture(grabQuickView(&view), QStringLiteral("audioplayer_panel")).isEmpty());

    // Pause and play again.
    clickItem(&view, visibleQuickItem(panel, QStringLiteral("audioPlayPause")));
    QCOMPARE(text("audioStateText"), QStringLiteral("暂停播放"));
    QVERIFY(log.messages().filter(QStringLiteral("pause audio play")).size() == 1);
    clickItem(&view, visibleQuickItem(panel, QStringLiteral("audioPlayPause")));
    QCOMPARE(text("audioStateText"), QStringLiteral("播放中"));
    QVERIFY(!log.messages().filter(QStringLiteral("video path is:")).isEmpty());

    // Dragging the knob to the bar's middle seeks there and plays on.
    QQuickItem *bar = visibleQuickItem(panel, QStringLiteral("audioSeekArea"));
    QVERIFY(bar);
    const QPoint from = bar->mapToScene(QPointF(1, bar->height() / 2)).toPoint();
    const QPoint to = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(&view, from + (to - from) * i / 8, 10);
    QCOMPARE(text("audioStateText"), QStringLiteral("准备播放"));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to, 10);
    QCOMPARE(text("audioStateText"), QStringLiteral("播放中"));
    const QStringList seeks = log.messages().filter(QStringLiteral("seek to second "));
    QCOMPARE(seeks.size(), 1);
    const int second = seeks.first().section(QStringLiteral("seek to second "), 1).section(' ', 0, 0).toInt();
    QVERIFY2(qAbs(second - 32) <= 1, qPrintable(seeks.first()));

    // Minimised to a small icon beside the list, below the menu; a click
    // brings the panel back where it was.
    const QPointF place(panel->x(), panel->y());
    clickItem(&view, visibleQuickItem(panel, QStringLiteral("audioMinimise")));
    QQuickItem *icon = visibleQuickItem(panel, QStringLiteral("audioPanelMin"));
    QVERIFY(icon);
    QCOMPARE(QPointF(panel->x(), panel->y()),
             QPointF(panel->property("minX").toReal(), panel->property("minY").toReal()));
    QVERIFY(panel->width() < 200);
    QVERIFY(!saveTestPicture(grabQuickView(&view), QStringLiteral("audioplayer_minimised")).isEmpty());
    clickItem(&view, icon);
    QCOMPARE(QPointF(panel->x(), panel->y()), place);
    QVERIFY(visibleQuickItem(panel, QStringLiteral("audioPanelFull")));

    // "关闭" stops the mixing and hides the panel.
    clickItem(&view, visibleQuickItem(panel, QStringLiteral("audioClose")));
    QVERIFY(!panel->isVisible());
    QCOMPARE(log.messages().filter(QStringLiteral("stop audio play")).size(), 1);

    // A short file: the counter stops at its length and says it is done.
    emit layout.showAudioPlayerLayout_signal(QStringLiteral("短音频"), 1500);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(text("audioRemaining"), QStringLiteral("00:01"));
    QTRY_COMPARE(text("audioStateText"), QStringLiteral("播放完成"));
    QCOMPARE(text("audioElapsed"), QStringLiteral("00:01"));
    QCOMPARE(text("audioRemaining"), QStringLiteral("00:00"));
}

QTEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"

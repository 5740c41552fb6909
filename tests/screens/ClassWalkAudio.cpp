// The audio material and the live-stream monitor: the teacher opens the
// audio material "听力练习" (a generated WAV) from the material list and
// agrees to play it; the stand-in engine mixes it and the player panel
// shows; she pauses and plays it with the panel's button, minimises the
// panel, brings it back and closes it. Then the schedule's live stream (a
// generated video) is shown over the board as the students see it, and its
// end. The walk's course gets the audio material from
// serveWalkAudio, called where the walk's course is served.
#include "ClassWalk.h"

#include "ModalAnswerer.h"
#include "PlayerMaterials.h"
#include "ScreensWalk.h"
#include "StandInService.h"
#include "TestMedia.h"

#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"
#include "utils/startup/SystemInfo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace ScreensWalk;

namespace {

const QString kAudio = QStringLiteral("/files/walk/listening.wav");
const int kAudioMaterial = PlayerMaterials::kAudioMaterial;

QTemporaryDir &mediaDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

QString serveWalkAudio(StandInService &service)
{
    const QString path = mediaDir().filePath(QStringLiteral("listening.wav"));
    QFile file(path);
    if (!TestMedia::writeTestWav(path, 40000) || !file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("no WAV for the audio material"));
        return QString();
    }
    service.setReply(kAudio, StandInService::Reply::raw(file.readAll(), 200, "audio/wav"));
    return service.baseUrl() + kAudio;
}

void walkAudioAndLiveStream(ClassWalk &walk)
{
    TQLiveAudioPlayerLayout *player = walk.live->context()->m_pLiveAudioPlayer;
    QQuickItem *panel = walk.item(QStringLiteral("audioPlayPanel"));
    QQuickItem *assistant = walk.item(QStringLiteral("teachingAssistant"));
    if (!player || !panel || !assistant) {
        fail(QStringLiteral("no audio player on the class page"));
        return;
    }
    // The virtual screen has no sound card; the engine mixes all the same.
    setTestAudioOutputDevice(1);
    const ModalAnswerer::Answer before = walk.boxes->answer();
    walk.boxes->setAnswer(ModalAnswerer::PressFirst);
    if (assistant->width() < 1) {
        walk.click(QStringLiteral("nailButton"));
        waitFor([&] { return assistant->width() > 0; }, "the teaching assistant");
        QTest::qWait(500);
    }
    clickIn(walk.view(), find(assistant, QStringLiteral("tab_3")));
    QTest::qWait(300);
    const QString row = QStringLiteral("materialRow%1").arg(kAudioMaterial);
    if (walk.click(row)
        && waitFor([&] { return panel->isVisible() && player->mixingState() == 0; }, "the audio panel", 30000)) {
        QTest::qWait(2500);
        walk.savePage(QStringLiteral("class_audio_player"));
        walk.click(QStringLiteral("audioPlayPause"));
        waitFor([&] { return player->mixingState() == TQLiveAudioPlayerLayout::kMixingPaused; }, "the audio paused");
        walk.savePage(QStringLiteral("class_audio_player_paused"));
        walk.click(QStringLiteral("audioPlayPause"));
        waitFor([&] { return player->mixingState() == TQLiveAudioPlayerLayout::kMixingPlaying; }, "the audio again");
        walk.click(QStringLiteral("audioMinimise"));
        walk.settle();
        walk.savePage(QStringLiteral("class_audio_player_minimised"));
        walk.click(QStringLiteral("audioPanelMin"));
        walk.click(QStringLiteral("audioClose"));
        waitFor([&] { return !panel->isVisible() && player->mixingState() == TQLiveAudioPlayerLayout::kMixingStopped; },
                "the audio panel to close");
    }
    walk.boxes->setAnswer(before);
    setTestAudioOutputDevice(-1);

    // The schedule's live stream as the server tells it, over the board.
    auto *monitor = qobject_cast<TQRecordVideoPlayerLayout *>(
        walk.view()->rootContext()->contextProperty(QStringLiteral("recordVideoPlayer")).value<QObject *>());
    QQuickItem *live = walk.item(QStringLiteral("studentLivePlayer"));
    const QString video = mediaDir().filePath(QStringLiteral("stream.mp4"));
    if (!monitor || !live || !TestMedia::writeTestVideo(video, 20000, 640, 360)) {
        fail(QStringLiteral("no live-stream monitor"));
        return;
    }
    TQLiveStreamInfo info;
    info.course_schedule_status = 2;
    info.stream = QUrl::fromLocalFile(video).toString();
    info.duration = 2700;
    walk.live->onCourseLiveStreamInfoGet(info);
    QQuickItem *frames = find(live, QStringLiteral("liveMediaPlayer"));
    if (waitFor([&] { return live->isVisible() && frames && frames->property("frameCount").toInt() > 10; },
                "the live stream playing", 30000))
        walk.savePage(QStringLiteral("class_live_stream"));
    monitor->playLiveStream(QString(), TQRecordVideoPlayerLayout::kEnded);
    waitFor([&] { return live->property("shadeText").toString() == QStringLiteral("直播已结束"); }, "the stream's end");
    walk.settle();
    walk.savePage(QStringLiteral("class_live_stream_ended"));
    monitor->playLiveStream(QString(), TQRecordVideoPlayerLayout::kHidden);
    waitFor([&] { return !live->isVisible(); }, "the live stream to go");
}

// The media players: the handout's third page carries a PPT animation (a
// generated video with stop points at 1 s and 2.5 s); the teacher turns to
// it, steps to the first stop point with "下一步" and back with "上一步",
// and turns back. Then she opens the video material "课堂视频" from the
// material list: its two generated clips are fetched, sent to the students
// and played as one video; she maximises the card, restores it and closes it.
// The walk's course gets the animation and the video material from
// serveWalkMedia, so that no other user of the service fixtures sees them.
#include "ClassWalk.h"

#include "PlayerMaterials.h"
#include "ScreensWalk.h"
#include "StandInService.h"
#include "TestMedia.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace ScreensWalk;

namespace {

const QString kAnimation = QStringLiteral("/files/walk/animation.mp4");
const QString kCardIndex = QStringLiteral("/files/walk/card/index.csv");

QByteArray generated(const QString &name, int durationMs)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!TestMedia::writeTestVideo(path, durationMs, 640, 360)) {
        fail(QStringLiteral("ffmpeg made no %1").arg(name));
        return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void serveWalkMedia(StandInService &service)
{
    using Reply = StandInService::Reply;
    service.setReply(kAnimation, Reply::raw(generated(QStringLiteral("animation.mp4"), 4000), 200, "video/mp4"));
    service.setReply(QStringLiteral("/files/walk/card/one.mp4"),
                     Reply::raw(generated(QStringLiteral("one.mp4"), 3000), 200, "video/mp4"));
    service.setReply(QStringLiteral("/files/walk/card/two.mp4"),
                     Reply::raw(generated(QStringLiteral("two.mp4"), 3000), 200, "video/mp4"));
    service.setReply(kCardIndex, Reply::raw(PlayerMaterials::cardIndexText(QStringLiteral("/files/walk/card/one.mp4"),
                                                                          QStringLiteral("/files/walk/card/two.mp4"), 3)));

    // The fixture course, with an animation on the handout's third page
    // and a video material.
    const QString path = QDir(StandInService::defaultFixtureRoot())
                             .filePath(QStringLiteral("biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("no course fixture at %1").arg(path));
        return;
    }
    QJsonObject reply = QJsonDocument::fromJson(StandInService::expandFixture(file.readAll(), service.baseUrl())).object();
    QJsonObject result = reply.value(QStringLiteral("returnResult")).toObject();
    QJsonArray materials = result.value(QStringLiteral("course_materials")).toArray();
    PlayerMaterials players;
    players.animation = service.baseUrl() + kAnimation;
    players.cardIndex = service.baseUrl() + kCardIndex;
    players.cardCover = service.baseUrl() + QStringLiteral("/files/course/page3.png");
    players.audio = serveWalkAudio(service);
    players.addTo(materials);
    result.insert(QStringLiteral("course_materials"), materials);
    reply.insert(QStringLiteral("returnResult"), result);
    service.setReply(QStringLiteral("/biz_mv/edu/v3/courses/getCourseScheduleDetailForLecturer"),
                     Reply::json(reply));
}

void walkMediaPlayers(ClassWalk &walk)
{
    TQPPTPlayerLayout *ppt = walk.live->getPPTPlayerLayout();
    QQuickItem *animation = walk.item(QStringLiteral("teacherPPTPlayer"));
    if (!ppt || !animation) {
        fail(QStringLiteral("no PPT animation player"));
        return;
    }
    // To the third page, where the animation is.
    int turns = 0;
    while (turns < 3 && !ppt->videoUrl().endsWith(kAnimation)) {
        walk.click(QStringLiteral("nextPageButton"));
        ++turns;
        QTest::qWait(800);
    }
    if (waitFor([&] { return animation->isVisible() && ppt->playState() == 2; }, "the animation's first stop", 30000)) {
        QTest::qWait(500);
        walk.savePage(QStringLiteral("class_ppt_animation"));
        walk.click(QStringLiteral("pptNextButton"));
        waitFor([&] { return ppt->playState() == 2 && ppt->position() == 1000; }, "the animation's stop at 1 s", 20000);
        QTest::qWait(800);
        walk.savePage(QStringLiteral("class_ppt_animation_step"));
        walk.click(QStringLiteral("pptPreviousButton"));
        waitFor([&] { return ppt->playState() == 2 && ppt->position() == 0; }, "the animation back at 0", 20000);
    }
    for (int back = 0; back < turns; ++back) {
        walk.click(QStringLiteral("previousPageButton"));
        QTest::qWait(800);
    }
    waitFor([&] { return !animation->isVisible(); }, "the animation to go with its page");

    // The video material from the material list.
    TQVideoCardPlayerLayout *cardLayout = walk.live->getVideoCardPlayerLayout();
    QQuickItem *card = walk.item(QStringLiteral("teacherVideoPlayer"));
    QQuickItem *assistant = walk.item(QStringLiteral("teachingAssistant"));
    if (assistant && assistant->width() < 1) {
        // The teaching assistant was pinned away: opened by its nail.
        walk.click(QStringLiteral("nailButton"));
        waitFor([&] { return assistant->width() > 0; }, "the teaching assistant");
        QTest::qWait(500);
    }
    // The material list is the assistant's "课件" tab.
    clickIn(walk.view(), find(assistant, QStringLiteral("tab_3")));
    QTest::qWait(300);
    if (!cardLayout || !card || !walk.click(QStringLiteral("materialRow%1").arg(PlayerMaterials::kVideoMaterial)))
        return;
    if (!waitFor([&] { return card->isVisible() && cardLayout->currentPositionMs() > 1500; }, "the video card playing",
                 60000))
        return;
    walk.savePage(QStringLiteral("class_video_card"));
    walk.click(QStringLiteral("videoCardMaxButton"));
    QTest::qWait(800);
    walk.savePage(QStringLiteral("class_video_card_maximised"));
    walk.click(QStringLiteral("videoCardMaxButton"));
    walk.click(QStringLiteral("videoCardCloseButton"));
    waitFor([&] { return !card->isVisible() && cardLayout->getPlayState() == 0; }, "the video card to close");
}

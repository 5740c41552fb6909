// The teacher's own popover from her camera tile: the panel over the class,
// a filter chosen (the generated camera's picture changes colour), beauty
// and mirror switched off and on again, the next camera, the male head image
// shown instead of the camera and the camera chosen again; a click beside
// the panel closes it. The virtual screen has no camera device: the walk
// lists two, both the generated pictures the settings choose.
#include "ClassWalk.h"

#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace ScreensWalk;

namespace {

// A few camera frames: what the last click changed reaches the preview.
void letTheCameraCatchUp()
{
    QTest::qWait(800);
}

void walkTeacherPanel(ClassWalk &walk, QQuickItem *panel)
{
    walk.click(QStringLiteral("videoPreview"));
    if (!waitFor([&] { return panel->isVisible(); }, "the teacher's panel"))
        return;
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_panel"));

    // A colour filter: the preview shows it from the next frames.
    walk.click(QStringLiteral("filter4"));
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_panel_filter"));
    walk.click(QStringLiteral("filter0"));

    // Beauty and mirror off, then on again.
    walk.click(QStringLiteral("beautySwitch"));
    walk.click(QStringLiteral("mirrorSwitch"));
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_panel_mirror_off"));
    walk.click(QStringLiteral("beautySwitch"));
    walk.click(QStringLiteral("mirrorSwitch"));

    // The next camera: capture starts again on it.
    TQCameraPlayer *camera = walk.live->context()->m_pCameraPlayer;
    const int before = camera ? camera->videoProcess()->nextCameraIndex() : -1;
    walk.click(QStringLiteral("cameraButton"));
    waitFor([&] { return camera && camera->videoProcess()->nextCameraIndex() != before; }, "the next camera");
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_next_camera"));

    // The male head image instead of the camera, then the camera again.
    walk.click(QStringLiteral("headMale"));
    waitFor([&] { return camera && !camera->isPreviewing(); }, "the camera to stop for the head image");
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_head_image"));
    walk.click(QStringLiteral("headCamera"));
    waitFor([&] { return camera && camera->isPreviewing(); }, "the camera to come back");

    // A click on the layer beside the card closes the panel.
    if (QQuickItem *card = walk.item(QStringLiteral("teacherControlCard"))) {
        const QPointF beside = card->mapToScene(QPointF(card->width() + 40, card->height() / 2));
        QTest::mouseClick(walk.view(), Qt::LeftButton, Qt::NoModifier, beside.toPoint());
    }
    waitFor([&] { return !panel->isVisible(); }, "the teacher's panel to close");
    letTheCameraCatchUp();
    walk.savePage(QStringLiteral("class_teacher_camera_back"));
}

} // namespace

void walkCameraControls(ClassWalk &walk)
{
    QQuickItem *panel = walk.item(QStringLiteral("teacherControlPanel"));
    if (!panel) {
        fail(QStringLiteral("no teacher panel on the class page"));
        return;
    }
    TQCamera::setCameraListProvider([] { return QStringList{QStringLiteral("front"), QStringLiteral("back")}; });
    walkTeacherPanel(walk, panel);
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

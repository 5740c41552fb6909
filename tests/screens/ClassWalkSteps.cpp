#include "ClassWalk.h"

#include "ScreensWalk.h"
#include "TestPictures.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QPushButton>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

const std::vector<ClassWalkStep> &classWalkSteps()
{
    static const std::vector<ClassWalkStep> steps = {
        {"the students", walkStudents},
        {"the pens", walkWritingTools},
        {"the brush card", walkBrushMenu},
        {"the shape menu", walkShapeMenu},
        {"typing", walkTyping},
        {"the screenshot", walkScreenShot},
        {"screen sharing", walkShareScreen},
        {"recording", walkRecord},
        {"the relay restarted", walkRelayRestart},
        {"the classroom controls", walkClassroomControls},
        {"the teacher's camera controls", walkCameraControls},
        {"the onsite homework", walkHomework},
        {"the photo answer", walkPhotoAnswer},
        {"stage and seating", walkSeating},
        {"count-down, sign-in and choice questions", walkTimedDialogs},
    };
    return steps;
}

QQuickView *ClassWalk::view() const
{
    return live ? live->quickView() : nullptr;
}

QQuickItem *ClassWalk::page() const
{
    return view() ? view()->rootObject() : nullptr;
}

QQuickItem *ClassWalk::item(const QString &name) const
{
    return ScreensWalk::find(page(), name);
}

bool ClassWalk::click(const QString &name) const
{
    QQuickItem *target = item(name);
    if (!target)
        ScreensWalk::fail(QStringLiteral("no %1 on the class page").arg(name));
    return target && ScreensWalk::clickIn(view(), target);
}

void ClassWalk::savePage(const QString &name) const
{
    if (!view()) {
        ScreensWalk::fail(QStringLiteral("no class page for %1").arg(name));
        return;
    }
    ScreensWalk::save(grabQuickView(view()), name);
}

void ClassWalk::saveScreen(const QString &name) const
{
    // Grabbing the page waits for its next frame.
    if (view())
        grabQuickView(view());
    ScreensWalk::save(ScreensWalk::grabScreen(), name);
}

bool ClassWalk::pictureBox(const QString &name, const std::function<void()> &open) const
{
    // The class's answerer waits while the box is pictured, and the box's
    // own first button answers it.
    const ModalAnswerer::Answer answer = boxes->answer();
    boxes->setAnswer(ModalAnswerer::Wait);
    bool pictured = false;
    QTimer boxWatch;
    boxWatch.setInterval(100);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        boxWatch.stop();
        QTest::qWait(300);
        ScreensWalk::save(box->grab().toImage(), name);
        pictured = true;
        if (auto *first = box->findChild<QPushButton *>(QStringLiteral("firstButton")))
            ModalAnswerer::pressButton(first);
    });
    boxWatch.start();
    open();
    ScreensWalk::waitFor([&] { return pictured; }, qPrintable(QStringLiteral("the box %1 to be pictured").arg(name)));
    boxWatch.stop();
    boxes->setAnswer(answer);
    return pictured;
}

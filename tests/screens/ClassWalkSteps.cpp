#include "ClassWalk.h"

#include "ScreensWalk.h"
#include "TestPictures.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"

#include <QQuickItem>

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

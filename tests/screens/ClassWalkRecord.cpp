// Recording from the class group's record button: the button shows the
// running time and "停止录像" while the class records, and "开始录像" alone
// once the teacher stops it.
#include "ClassWalk.h"

#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include <QQuickItem>

using namespace ScreensWalk;

namespace {

QString recordText(const ClassWalk &walk)
{
    QQuickItem *text = walk.item(QStringLiteral("recordText"));
    return text ? text->property("text").toString() : QString();
}

} // namespace

void walkRecord(ClassWalk &walk)
{
    TQLiveBroadCastActivity *live = walk.live;
    walk.click(QStringLiteral("recordButton"));
    // Two counted seconds, so the time on the button has moved.
    if (!waitFor([&] {
            const QString text = recordText(walk);
            return live->isRecording() && text.endsWith(QStringLiteral("停止录像"))
                   && text.left(5) >= QStringLiteral("00:02");
        },
                 "the recording to run for two seconds", 30000))
        return;
    walk.savePage(QStringLiteral("class_recording"));

    walk.click(QStringLiteral("recordButton"));
    waitFor([&] { return recordText(walk) == QStringLiteral("开始录像"); }, "the recording to stop");
    walk.savePage(QStringLiteral("class_record_stopped"));
}

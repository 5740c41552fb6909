// The students in class: their tiles, a student's strokes on the board once
// given the pen, and their chat in the teaching assistant.
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "ScreensWalk.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/userlist/TQUserListManager.h"

#include <QTest>

using namespace ScreensWalk;

void walkStudents(ClassWalk &walk)
{
    TQLiveBroadCastActivity *live = walk.live;
    int chats = 0;
    QObject guard;
    QObject::connect(live->getTeachingAssistant(), &TQTeachingAssistant::addPublicMessage_signal, &guard,
                     [&chats] { ++chats; });
    waitFor([&] { return live->userListManager()->getRemoteUserCount() == ClassWalk::kStudents; },
            "the students' tiles");
    // The class has no control of its own for the pen yet (the student card
    // is not shown): the window's service object decides it.
    TQBroadCastMethodService service(live, live->context());
    service.assignWritingRight(ClassWalk::kFirstStudent);
    waitFor([&] { return walk.students->count(QStringLiteral("student %1 drew").arg(ClassWalk::kFirstStudent)) == 1; },
            "the student's strokes");
    waitFor([&] { return chats >= ClassWalk::kStudents; }, "the students' chat");
    walk.click(QStringLiteral("tab_1"));
    waitFor([&] { return live->drawManager() && live->drawManager()->queuedActionCount() == 0; },
            "the board to draw the strokes");
    // The tiles show the students' moving pictures by now.
    QTest::qWait(1500);
    walk.savePage(QStringLiteral("live_class"));
}

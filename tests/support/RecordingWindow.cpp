/*
 * Lets a recording window answer requests for board data found among the actions it receives. The
 * answer is installed as the inspect callback, replacing an earlier one, and runs before the
 * window deletes the actions. It keeps plain pointers, so the manager and the course must outlive
 * its use.
 */
#include "RecordingWindow.h"

#include "actions/control/TQControlRequestBulkData.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQRealTimeManager.h"

void RecordingWindow::serveBoardRequests(TQRealTimeManager *manager, CourseDetailBean *course)
{
    inspect = [manager, course](TQActionsFromNet &actions) {
        for (TQAction *action : actions.mActionArray) {
            const auto *request = dynamic_cast<TQControlRequestBulkData *>(action);
            if (!request)
                continue;
            const int first = request->mRequestStart;
            // A request of 0 to 0 leaves the start to the course. If that is 40 of 100 drawings,
            // 40 to 99 are registered first and 0 to 39 after them; a request from 20 registers
            // just 20 to 99.
            const int start = first == 0 && request->mRequestEnd == 0 ? course->getProperStartIndex(0, 0) : first;
            manager->registerUserIDForBulkSending(
                {actions.from, start, course->getDrawingActionCount() - 1, start, true});
            if (start > first)
                manager->registerUserIDForBulkSending({actions.from, first, start - 1, start, false});
            const QList<TQInClassMessage *> recent = course->getRecentPublicMessages();
            if (recent.isEmpty())
                continue;
            auto *chat = new TQPublicMessageAction;
            chat->mMessages.assign(recent.begin(), recent.end());
            chat->receiver = actions.from;
            manager->sendPublicMessage(chat);
        }
    };
}

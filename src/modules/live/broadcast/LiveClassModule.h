#pragma once

#include "modules/live/broadcast/TQInteractionEnds.h"
#include "modules/main/ClassModule.h"

// The class library's side of ClassModule: class windows from
// LiveWindowFactory, uploads by TQVideoUploder. It keeps, for the windows it
// opens, when each class's last interaction ended, so that a class entered
// again goes on from it.
class LiveClassModule final : public ClassModule
{
public:
    // The one instance, made on the first call; it lives to the end of the process.
    static LiveClassModule *instance();

    QWidget *openClassWindow(int courseID, int courseScheduleID, int type, QObject *context,
                             std::function<void()> closed) override;
    void uploadWaitingRecordings() override;
    void releaseUploads() override;

private:
    LiveClassModule() = default;
    ~LiveClassModule() override = default;

    TQInteractionEnds mInteractionEnds;
};

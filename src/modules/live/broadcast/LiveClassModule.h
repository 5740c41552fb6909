#pragma once

#include "modules/main/ClassModule.h"

// The class library's side of ClassModule: class windows from
// LiveWindowFactory, uploads by TQVideoUploder.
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
};

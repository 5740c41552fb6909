#include "modules/live/broadcast/LiveClassModule.h"

#include "QmlTypes.h"
#include "modules/live/broadcast/LiveWindowFactory.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/record/TQRecordingHandOver.h"
#include "modules/record/TQVideoUploder.h"

LiveClassModule *LiveClassModule::instance()
{
    // Deliberately never deleted: the program may end while a class's
    // objects still point at it.
    static LiveClassModule *module = new LiveClassModule();
    return module;
}

QWidget *LiveClassModule::openClassWindow(int courseID, int courseScheduleID, int type, QObject *context,
                                          std::function<void()> closed)
{
    TQLiveBroadCastActivity *window = LiveWindowFactory::create(courseID, courseScheduleID, &mInteractionEnds);
    window->start(type);
    QObject::connect(window, &TQLiveBroadCastActivity::closed, context, std::move(closed));
    return window;
}

void LiveClassModule::uploadWaitingRecordings()
{
    TQRecordingHandOver::instance()->recoverLeftovers();
}

void LiveClassModule::releaseUploads()
{
    TQVideoUploder::instance()->release();
}

// The one entry the program resolves by name when it loads this library.
extern "C" Q_DECL_EXPORT ClassModule *veltroClassModule()
{
    registerClassQmlTypes();
    return LiveClassModule::instance();
}

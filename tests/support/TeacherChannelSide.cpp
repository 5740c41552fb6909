/*
 * Builds and drops a real-time manager with its transporter chain; start() can be repeated, since
 * it runs stop() first, as the destructor does.
 */
#include "TeacherChannelSide.h"

#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/communications/binary/TQBroadCastBinaryTransporterInterface.h"

TeacherChannelSide::TeacherChannelSide() = default;

TeacherChannelSide::~TeacherChannelSide()
{
    stop();
}

void TeacherChannelSide::start()
{
    // Dropping the old manager first means it no longer has window as its delegate while window is
    // replaced.
    stop();
    window = RecordingWindow();
    manager = std::make_unique<TQRealTimeManager>();
    transporterInterface = std::make_unique<TQBroadCastBinaryTransporterInterface>(manager.get());
    transporter = std::make_unique<TQBinaryTransporterManager>();
    transporter->setTransporterInterface(transporterInterface.get());
    manager->setDelegate(&window);
}

void TeacherChannelSide::stop()
{
    transporter.reset();
    transporterInterface.reset();
    manager.reset();
}

#pragma once

#include "RecordingWindow.h"

#include <memory>

class TQBinaryTransporterManager;
class TQBroadCastBinaryTransporterInterface;
class TQRealTimeManager;

// The teacher's side of a class as the class window wires it, for tests over
// the stand-in SDK: the real real-time manager (not yet initialised), the
// window's transporter interface and the picture transporter behind it, and
// a recording window as the manager's delegate. Everything goes, in reverse
// order, with stop() or the object.
class TeacherChannelSide
{
public:
    TeacherChannelSide();
    ~TeacherChannelSide();
    TeacherChannelSide(const TeacherChannelSide &) = delete;
    TeacherChannelSide &operator=(const TeacherChannelSide &) = delete;

    // Makes the objects anew, with a fresh recording window.
    void start();
    void stop();

    std::unique_ptr<TQRealTimeManager> manager;
    std::unique_ptr<TQBroadCastBinaryTransporterInterface> transporterInterface;
    std::unique_ptr<TQBinaryTransporterManager> transporter;
    RecordingWindow window;
};

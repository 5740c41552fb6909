#pragma once

#include "modules/live/popover/TQPopoverRequestData.h"

// The classroom-setting popover's record: the three switches it shows.
class TQPopoverRequestDataClassroomSetting : public TQPopoverRequestData
{
public:
    bool isFreeAudio = false;
    bool isRecording = false;
    bool isFullScreenVideo = false;
};

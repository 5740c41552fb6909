#pragma once

#include "modules/live/broadcast/TQMediaQualityInfo.h"
#include "modules/live/popover/TQPopoverRequestData.h"

#include <string>

// What the teacher's own popover shows, taken when the teacher clicks her
// icon. The panel reads the user id, the muted flag and the stage flag; the
// rest travels along for the panel's refreshes.
class TQPopoverRequestDataTeacherIcon : public TQPopoverRequestData
{
public:
    TQPopoverRequestDataTeacherIcon() = default;

    int userId = 0;
    bool isTeacherMuted = false;
    // The course's flag for a teacher showing a picture instead of her camera.
    bool isCameraOff = false;
    bool isTeacherOnStage = false;
    // The class window's status ticks when the popover opened.
    int statusTickCount = 0;
    int reservedInt = 0;
    bool reservedFlag = false;
    TQMediaQualityInfo quality;
    bool contextFlag = false;
    std::string text;
    bool courseFlag = false;
};

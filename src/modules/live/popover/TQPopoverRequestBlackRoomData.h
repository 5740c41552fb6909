#pragma once

#include "modules/live/popover/TQPopoverRequestParticipantsData.h"

// The black-room popover's record: the students inside, online first.
class TQPopoverRequestBlackRoomData : public TQPopoverRequestParticipantsData
{
public:
    using TQPopoverRequestParticipantsData::TQPopoverRequestParticipantsData;
};

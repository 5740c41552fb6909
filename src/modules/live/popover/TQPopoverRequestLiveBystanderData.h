#pragma once

#include "modules/live/popover/TQPopoverRequestParticipantsData.h"

// The bystander popover's record: the course's bystanders, offline first.
class TQPopoverRequestLiveBystanderData : public TQPopoverRequestParticipantsData
{
public:
    using TQPopoverRequestParticipantsData::TQPopoverRequestParticipantsData;
};

#pragma once

#include "modules/live/popover/TQPopoverRequestData.h"

#include <string>
#include <vector>

class CParticipantBean;

// What a list popover shows: the course's category text and the people it
// lists, in the order shown. The participants are the course's; the record
// only points at them and must not outlive the course.
class TQPopoverRequestParticipantsData : public TQPopoverRequestData
{
public:
    TQPopoverRequestParticipantsData(std::string classType, std::vector<CParticipantBean *> participants)
        : classType(std::move(classType))
        , participants(std::move(participants))
    {
    }

    std::string classType;
    std::vector<CParticipantBean *> participants;
};

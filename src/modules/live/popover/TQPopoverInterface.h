#pragma once

#include <string>

class TQPopoverResponseData;

// How a popover panel hands the teacher's choice back to the class.
class TQPopoverInterface
{
public:
    virtual ~TQPopoverInterface() = default;

    // The choice of a popover opened under `popoverType`; the record is the
    // sender's and lives only for the call.
    virtual void responseFromPopover(TQPopoverResponseData *response, int popoverType)
    {
        (void)response;
        (void)popoverType;
    }

    // Sends the teacher's private message (UTF-8) to one student of the class.
    virtual void sendPrivateMessage(std::string text, int userId)
    {
        (void)text;
        (void)userId;
    }

    // The teacher's camera or head picture: 30 camera on, 31 to 33 the
    // picture at `profileImage` instead of the camera, 34 upload a picture.
    virtual void teacherHeadClicked(int code, std::string profileImage)
    {
        (void)code;
        (void)profileImage;
    }
};

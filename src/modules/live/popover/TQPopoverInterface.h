#pragma once

#include "modules/live/popover/TQPopoverResponseData.h"

#include <string>

class QWidget;

// How the popovers, the classroom dialogs and the top menu hand the teacher's
// choices back to the class. Texts are UTF-8. The bodies here do nothing; the
// class's popover adapter carries the choices out.
class TQPopoverInterface
{
public:
    virtual ~TQPopoverInterface() = default;

    // How every sender answers: the record {popoverType, code, userId}, on
    // the stack for the length of the call.
    void respond(int popoverType, int code, int userId)
    {
        TQPopoverResponseData response;
        response.popoverType = popoverType;
        response.responseCode = code;
        response.userId = userId;
        responseFromPopover(&response, popoverType);
    }

    // The choice of a popover opened under `popoverType`; the record is the
    // sender's and lives only for the call.
    virtual void responseFromPopover(TQPopoverResponseData *response, int popoverType)
    {
        (void)response;
        (void)popoverType;
    }

    // The parent of the boxes a popover shows (the class window); the
    // argument is not used.
    virtual QWidget *getActivityWidget(int unused)
    {
        (void)unused;
        return nullptr;
    }

    // The teacher's camera or head picture: 30 camera on, 31 to 33 the
    // picture at `profileImage` instead of the camera, 34 upload a picture.
    virtual void teacherHeadClicked(int code, std::string profileImage)
    {
        (void)code;
        (void)profileImage;
    }

    // Sends the teacher's private message to one student of the class.
    virtual void sendPrivateMessage(std::string text, int userId)
    {
        (void)text;
        (void)userId;
    }

    // Sends the teacher's message to the whole class; the second argument is
    // not used.
    virtual void sendPublicMessage(std::string text, int unused)
    {
        (void)text;
        (void)unused;
    }

    // Opens the private conversation with a student; `kind` is not used.
    virtual void privateMessageClicked(int kind, int userId)
    {
        (void)kind;
        (void)userId;
    }

    // A message notice of a student was clicked.
    virtual void messagePromptClicked(int userId) { (void)userId; }

    // A student's icon was clicked somewhere else than in the student list.
    virtual void studentIconClicked(int userId) { (void)userId; }

    // Switches the teacher's camera to the next one.
    virtual void changeCamera() = 0;
};

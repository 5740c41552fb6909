#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;
class TQPopoverInterface;
class TQPopoverRequestData;

// What the student card (a dialog) and the student popover of the class page
// share, so that both refuse and answer alike: the refusals the class's state
// imposes on a control, the response a control sends and the student object
// both publish. Reads the ongoing course. GUI thread only.
class TQStudentControlActions
{
public:
    // What may refuse a control.
    enum class Guard { SpeedMode, CameraFullScreen, ScreenSharing };

    // False, with the refusal shown, when one of `guards` refuses; they are
    // checked in the order given. Speed mode shows a notice and a shared
    // screen a toast, both over `noticeParent` (null: a box of its own);
    // the camera full screen is silent, but a refused switch flip is put
    // back by calling `putBack` with the opposite of `requested`. Without a
    // course everything passes.
    static bool passes(std::initializer_list<Guard> guards, QWidget *noticeParent,
                       const std::function<void(bool)> &putBack = {}, bool requested = false);

    // Sends {popoverType, code, the student's id} when `record` is a
    // student's; any other record (or none) is logged as a bad record under
    // `operation` (the class and method, for the log) and sends nothing.
    static void send(const TQPopoverRequestData *record, TQPopoverInterface *popovers, int popoverType, int code,
                     const QString &operation);

    // The student object the card and the popover publish, with the ongoing
    // course's price type; false, `json` untouched, when `record` is not a
    // student's.
    static bool studentJson(const TQPopoverRequestData *record, QJsonObject &json);
};

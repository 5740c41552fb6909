#pragma once

#include <QRect>

// A window whose dialogs open centred over one area of it (the class window:
// its board) instead of where the window system puts a new window.
class CDialogArea
{
public:
    virtual ~CDialogArea();

    // The area in global coordinates; an empty one while there is none.
    virtual QRect dialogArea() const = 0;
};

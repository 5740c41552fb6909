#pragma once

#include <QPoint>
#include <QStringList>

// Input as a person's mouse and keyboard give it on X11: xdotool (XTest)
// presses and types on the display of this program's X connection, and the
// X server routes it, to the window under the pointer or with the keyboard
// focus. X11 only.

// Waits until the X server has handled every request this program made (a
// window shown, shaped or given the focus just now is so before input comes).
void syncWithXServer();
// xdotool with these arguments, after a sync; false, with its complaint
// printed, when it did not run or failed.
bool xdotool(const QStringList &arguments);
// The arguments that move the pointer to a global position and wait until
// it is there.
QStringList xdoMoveTo(const QPoint &global);
// A left click at a global position.
bool xdoClick(const QPoint &global);
// The text typed key by key, then Return when asked.
bool xdoType(const QString &text, bool thenReturn = false);

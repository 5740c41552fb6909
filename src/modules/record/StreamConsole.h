#pragma once

#include <QString>

// The live stream's start steps, its encoder and its output write their
// diagnostics to the standard output, not to the log file.
namespace StreamConsole {

void say(const char *text);
// FFmpeg's text for an error code.
QString errorText(int code);
// The error's text followed by `end`.
void sayError(int code, const char *end = "\n");

} // namespace StreamConsole

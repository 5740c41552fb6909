#pragma once

#include <QString>

// On the screenshot "截图" opened: drags a selection of 200 x 160 through
// the middle of it and clicks the tool's paste named `paste` ("贴到讲义区"
// or "贴到小黑板"). False when no screenshot is open, or it has no such
// paste; the screenshot closes by itself afterwards.
bool pasteScreenshotSelection(const QString &paste);

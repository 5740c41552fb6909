#pragma once

#include <QByteArray>
#include <QSize>

// The processor time, in ms, that decoding `picture` for `shown` takes this
// thread on the loader, the least of `decodes` whole decodes (the first of
// them also touches memory of its own for the first time): what a test
// sizes a time limit or a race by, so that it holds on this machine and
// build as on any, faster or slower. Under a limit long enough for any
// build; the loader's limit is as it was after.
double leastDecodeProcessorMs(const QByteArray &picture, QSize shown = QSize(), int decodes = 3);

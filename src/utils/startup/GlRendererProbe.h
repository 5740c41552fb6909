#pragma once

#include <QString>
#include <QStringList>

// The OpenGL question itself, in Qt GUI alone: the client's probe program
// (src/glprobe) is built from this and nothing else of the client.

// GL_RENDERER of a context made current on an offscreen surface; empty when
// no OpenGL context can be made. `driverFiles`, when given, gets the shared
// objects that making the context loaded: the driver the answer came from.
QString probeGlRenderer(QStringList *driverFiles = nullptr);

// In a program started as the probe (VELTRO_GL_PROBE set): prints the
// renderer on the first line and the driver's files on the lines after it,
// and returns the exit code. Elsewhere returns -1 and the program goes on.
int runGlProbeIfAsked(int &argc, char **argv);

#pragma once

#include "utils/startup/GlProbeProcess.h"
#include "utils/startup/GlRendererProbe.h"

#include <QString>

// Which scene graph the Qt Quick windows draw with. Decided once, after the
// application object exists and before the first Qt Quick window.

// True for the renderer names of software OpenGL rasterizers (Mesa's
// llvmpipe, softpipe and swrast).
bool isSoftwareGlRenderer(const QString &renderer);

// Starts the probe program (`program`; when empty, VeltroGlProbe beside this
// program as installed, else the one of the build tree) without waiting: it
// runs while the program starts. An OpenGL driver once loaded stays mapped
// for the life of the process (Mesa's llvmpipe some 50 MiB, and its
// libraries), too much to pay for a question whose answer may be not to use
// it. Callable before the application object exists; a probe already running
// is ended first.
void startGlProbe(const QString &program = QString(), int timeoutMs = kGlProbeTimeoutMs);

// The first thing main does: starts the probe unless the environment already
// chose the backend, there can be no OpenGL, or the answer kept from an
// earlier start was made on this machine as it is now.
void startGlProbeEarly(const QString &program = QString(), int timeoutMs = kGlProbeTimeoutMs);

// The answer of the probe started last (started now when none is), waiting
// for it within its time.
GlProbeAnswer finishGlProbe();

// Starts `program` (the probe program by default) and returns its renderer;
// empty when it gives no answer.
QString probeGlRendererInChild(const QString &program = QString());

// Leaves a backend the user chose (QT_QUICK_BACKEND, or its older name
// QMLSCENE_DEVICE) alone; otherwise picks Qt Quick's software renderer when
// OpenGL is missing or only rasterized on the processor. The answer comes
// from the probe started early when there is one, else from the answer kept
// from an earlier start on this machine (the same driver files and display
// devices, Qt version and platform), used at once; with neither, the probe
// is started and waited for. A probe's answer is kept for later starts, a
// failed one (crashed, hung) too: software drawing then. Whenever software
// drawing is chosen, the user's choice included, the X11 platform is kept
// from loading OpenGL at all, unless QT_XCB_GL_INTEGRATION says otherwise.
// Logs the choice and returns the logged line.
QString chooseQuickBackend();

// Whether chooseQuickBackend took a kept answer: the probe is then asked
// again after the first frame (GlProbeRecheck).
bool glProbeAnswerWasKept();

// Runs the probe in `process` and keeps its answer for later starts when it
// differs from the kept one. Blocks until it answers: for a worker thread.
GlProbeAnswer probeAndKeep(GlProbeProcess &process, const QString &program = QString(),
                           int timeoutMs = kGlProbeTimeoutMs);

#pragma once

#include "utils/GlRendererProbe.h"

#include <QString>

// Which scene graph the Qt Quick windows draw with. Decided once, after the
// application object exists and before the first Qt Quick window.

// True for the renderer names of software OpenGL rasterizers (Mesa's
// llvmpipe, softpipe and swrast).
bool isSoftwareGlRenderer(const QString &renderer);

// What a probe program answered.
struct GlProbeAnswer
{
    enum Outcome {
        Answered, // ended normally; renderer may be empty (no OpenGL)
        Failed,   // crashed, hung past its time or ended with an error
        NotRun,   // could not be started (missing program)
    };
    Outcome outcome = NotRun;
    QString renderer;
};

// Starts the probe program (VeltroGlProbe beside this program, or `program`)
// with VELTRO_GL_PROBE set, without waiting: it runs while the program
// starts. An OpenGL driver once loaded stays mapped for the life of the
// process (Mesa's llvmpipe some 50 MiB, and its libraries), too much to pay
// for a question whose answer may be not to use it. Callable before the
// application object exists; a probe already running is ended first. It is
// ended when it has not answered within timeoutMs of its start.
void startGlProbe(const QString &program = QString(), int timeoutMs = 10000);

// Starts the probe unless the environment already chose the backend: the
// first thing main does, before the settings are read.
void startGlProbeEarly();

// The answer of the probe started last (started now when none is), waiting
// for it within its time.
GlProbeAnswer finishGlProbe();

// Starts `program` (the probe program by default) and returns its renderer;
// empty when it gives no answer.
QString probeGlRendererInChild(const QString &program = QString());

// Leaves a backend the user chose (QT_QUICK_BACKEND, or its older name
// QMLSCENE_DEVICE) alone; otherwise picks Qt Quick's software renderer when
// OpenGL is missing or only rasterized on the processor (the probe's answer),
// and then keeps the X11 platform from loading OpenGL at all, unless
// QT_XCB_GL_INTEGRATION says otherwise. A probe that failed (crashed, hung)
// is remembered in the settings ("gl_probe": "failed"): later starts take
// the software renderer at once and end a probe started early unheard. Logs
// the choice and returns the logged line.
QString chooseQuickBackend();

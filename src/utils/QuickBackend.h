#pragma once

#include <QString>

// Which scene graph the Qt Quick windows draw with. Decided once, after the
// application object exists and before the first Qt Quick window.

// True for the renderer names of software OpenGL rasterizers (Mesa's
// llvmpipe, softpipe and swrast).
bool isSoftwareGlRenderer(const QString &renderer);

// GL_RENDERER of a context made current on an offscreen surface; empty when
// no OpenGL context can be made.
QString probeGlRenderer();

// The same, asked of a child process: `program` (this program by default)
// started with VELTRO_GL_PROBE set, which must call runGlProbeIfAsked first
// thing in main(). An OpenGL driver once loaded stays mapped for the life of
// the process (Mesa's llvmpipe some 50 MiB), too much to pay for a question
// whose answer may be not to use it. Empty when the child gives no answer.
QString probeGlRendererInChild(const QString &program = QString());

// In a child started by probeGlRendererInChild: prints the renderer and
// returns the exit code. Elsewhere returns -1 and the program goes on.
int runGlProbeIfAsked(int &argc, char **argv);

// Leaves a backend the user chose (QT_QUICK_BACKEND, or its older name
// QMLSCENE_DEVICE) alone; otherwise picks Qt Quick's software renderer when
// OpenGL is missing or only rasterized on the processor (probed in a child),
// and then keeps the X11 platform from loading OpenGL at all, unless
// QT_XCB_GL_INTEGRATION says otherwise. Logs the choice and returns the
// logged line.
QString chooseQuickBackend();

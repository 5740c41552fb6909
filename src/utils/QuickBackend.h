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

// Leaves a backend the user chose (QT_QUICK_BACKEND, or its older name
// QMLSCENE_DEVICE) alone; otherwise picks Qt Quick's software renderer when
// OpenGL is missing or only rasterized on the processor. Logs the choice and
// returns the logged line.
QString chooseQuickBackend();

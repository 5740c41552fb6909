#pragma once

// Module names under which the native items are visible to QML.
inline constexpr const char *kControlsModule = "com.morvane.veltro.controls";
inline constexpr const char *kVideoWidgetModule = "AVideoWidget";

// Registers every native item type the QML files create, and the text
// helper singletons TextCut and StudentName (version 1.0). The
// windows outside a class create none: all of them live in veltro_class,
// which registers them when it is loaded. Registers once per process,
// whoever asks first.
void registerClassQmlTypes();

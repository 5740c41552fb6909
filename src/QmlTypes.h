#pragma once

// Module names under which the native items are visible to QML.
inline constexpr const char *kControlsModule = "com.morvane.veltro.controls";
inline constexpr const char *kVideoWidgetModule = "AVideoWidget";

// Registers every native item type the QML files create (version 1.0): the
// start-up windows' and the class's. Each of the two parts registers once
// per process, whoever asks first.
void registerQmlTypes();
// Those the windows outside a class create (in veltro_core; main calls it).
void registerStartupQmlTypes();
// Those only a class creates (in veltro_class, which calls it when loaded).
void registerClassQmlTypes();

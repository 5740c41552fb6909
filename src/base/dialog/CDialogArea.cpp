#include "base/dialog/CDialogArea.h"

// Defined here so that the type is one and the same in every library that
// asks a window for it.
CDialogArea::~CDialogArea() = default;

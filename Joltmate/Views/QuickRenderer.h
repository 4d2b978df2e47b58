#pragma once

// The scene graph backend of every Joltmate window, chosen once, before the first of them
// exists (Qt reads the choice when it creates its first Qt Quick window).
namespace QuickRenderer {

// Flat rectangles and text need no GPU: the software renderer spares the OpenGL context
// (tens of MB, and hundreds of milliseconds of shader compiling under llvmpipe before a
// window's first frame). QT_QUICK_BACKEND, when set, wins.
void chooseBeforeFirstWindow();

} // namespace QuickRenderer

// Rescaling of the windows from the density their layouts were made for
// (MyDPI) to the screen's density: positions, sizes, size limits, fonts
// and grid cell sizes, through every control a window holds.
#pragma once

#include <cstdint>

class QWidget;

namespace tavo::ui {

struct Density {
  int layout = 96;   // MyDPI
  int screenX = 96;  // the screen's horizontal and vertical dots per inch
  int screenY = 96;
  bool Same() const { return layout == screenX && layout == screenY; }
};

// Rounded to the nearest integer, halves away from zero, with a 64-bit
// product. A layout density of 0 or below is not used (the value is
// returned unchanged), so a broken MyDPI keeps the windows usable.
int ScaleValue(int v, int screen, int layout);

// The density of the screen the program runs on, and MyDPI as read.
Density CurrentDensity();
int ScaleX(int v);
int ScaleY(int v);

// Rescales one window and everything it holds; nothing changes when the
// densities are equal.
void RescaleWindow(QWidget* window, const Density& d);

}  // namespace tavo::ui

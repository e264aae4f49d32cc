// A screen for tests: the monitors and the pixel density the test sets. Starts as one
// 1920 x 1080 primary monitor at 96 pixels per inch with a 40-pixel panel at the bottom.
#pragma once

#include <vector>

#include "platform/desktop/screen.h"

namespace sim {

class SimScreen : public desktop::Screen {
 public:
  SimScreen();

  std::vector<desktop::Monitor> Monitors() const override { return monitors_; }
  std::int32_t PixelsPerInch() const override { return pixels_per_inch_; }

  std::optional<desktop::Point> PointerPosition() const override { return pointer_; }

  void SetMonitors(std::vector<desktop::Monitor> monitors) { monitors_ = std::move(monitors); }
  void SetPointerPosition(std::optional<desktop::Point> pointer) { pointer_ = pointer; }
  void SetPixelsPerInch(std::int32_t pixels_per_inch) { pixels_per_inch_ = pixels_per_inch; }

 private:
  std::vector<desktop::Monitor> monitors_;
  std::int32_t pixels_per_inch_ = 96;
  std::optional<desktop::Point> pointer_;
};

}  // namespace sim

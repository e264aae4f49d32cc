// The simulated desktop's program icons: one flat colour per program the test names, and a
// grey generic icon for every other program. GUI thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/desktop/program_icons.h"

namespace sim {

struct IconColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

class SimProgramIcons final : public desktop::ProgramIcons {
 public:
  void SetIcon(const std::string& program_path, IconColor color) { colors_[program_path] = color; }

  desktop::IconPicture IconOf(const std::string& program_path, std::int32_t pixels) override {
    desktop::IconPicture picture;
    if (pixels <= 0) return picture;
    const auto found = colors_.find(program_path);
    const IconColor color = found == colors_.end() ? kGeneric : found->second;
    picture.pixels = pixels;
    for (std::int32_t i = 0; i < pixels * pixels; ++i) {
      picture.rgba.insert(picture.rgba.end(), {color.red, color.green, color.blue, 255});
    }
    return picture;
  }

  static constexpr IconColor kGeneric{128, 128, 128};

 private:
  std::map<std::string, IconColor> colors_;
};

}  // namespace sim

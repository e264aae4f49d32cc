// A form's placement on the desktop as property savers keep it: position, outer size and
// window state. A plain value.
#pragma once

#include <cstdint>

namespace classlib {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TFormPlacement {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TWindowState WindowState = wsNormal;

  friend bool operator==(const TFormPlacement&, const TFormPlacement&) = default;
};

}  // namespace classlib

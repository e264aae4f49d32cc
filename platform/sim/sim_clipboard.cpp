#include "sim_clipboard.h"

#include <stdexcept>

namespace sim {

bool SimClipboard::Open(desktop::WindowHandle) {
  if (refuse_open_ || open_) return false;
  open_ = true;
  ++open_count_;
  return true;
}

bool SimClipboard::Empty() {
  if (!open_) throw std::logic_error("clipboard emptied while not open");
  formats_.clear();
  return true;
}

bool SimClipboard::SetData(desktop::ClipboardFormat format, std::vector<std::uint8_t> data) {
  if (!open_) throw std::logic_error("clipboard written while not open");
  if (refuse_data_) return false;
  formats_[format] = std::move(data);
  return true;
}

}  // namespace sim

// THexEditor, a read-only hex viewer as a model: the bytes it shows, and the text lines a view
// draws them as (offset, hex bytes, printable characters). GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/control.h"
#include "platform/classlib/view.h"

namespace classlib {

class THexEditor : public TControl {
 public:
  explicit THexEditor(std::string name) : TControl(std::move(name)) {}

  void LoadFromBytes(std::string bytes);
  void Clear() { LoadFromBytes({}); }
  const std::string& Bytes() const { return bytes_; }

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  std::string bytes_;
  std::unique_ptr<TView> view_;
};

// "00000010  48 65 6C 6C 6F 00 ..  Hello." lines, bytes_per_row (at least 1) bytes each; the
// character column shows bytes 0x20..0x7E as themselves and any other as '.'.
std::vector<std::string> HexDumpLines(const std::string& bytes, std::size_t bytes_per_row);

}  // namespace classlib

// libFuzzer entry: the view preset's grid companion file.
#include <cstddef>
#include <cstdint>

#include "view_layout_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mainwindow::testing::LayoutFileKind;
  if (!mainwindow::testing::FuzzViewLayoutOnce(LayoutFileKind::kGrid, data, size)) {
    __builtin_trap();
  }
  return 0;
}

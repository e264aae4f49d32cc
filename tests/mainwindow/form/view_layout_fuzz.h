// One fuzz step over the readers of the view preset companions, shared by the libFuzzer entry
// points and the deterministic GoogleTest run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mainwindow::testing {

enum class LayoutFileKind { kDock, kGrid, kGroupNodes };

// Reads the bytes as a companion of the kind; what was read, written out and read again, must
// come back unchanged, and the group-node lines must all be of their forms. False when that
// breaks.
bool FuzzViewLayoutOnce(LayoutFileKind kind, const std::uint8_t* data, std::size_t size);

}  // namespace mainwindow::testing

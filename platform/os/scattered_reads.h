// Positioned reads of one descriptor at many offsets at once, for readers that know which
// parts of a file they need next: one ring submission where the system offers rings, else one
// pread each (same bytes, same results). Not thread-safe: one owner at a time.
#pragma once

#include <memory>
#include <span>

#include "read_ring.h"

namespace os {

class ScatteredReader {
 public:
  enum class Mode { kRingWhereOffered, kOneByOne };

  explicit ScatteredReader(Mode mode = Mode::kRingWhereOffered);
  ~ScatteredReader();
  ScatteredReader(const ScatteredReader&) = delete;
  ScatteredReader& operator=(const ScatteredReader&) = delete;

  // True while reads go through a ring (false once the ring failed or was never offered).
  bool Batched() const { return ring_ != nullptr; }
  // Reads every request in full (fewer bytes only at the end of the file), setting got; -1 on
  // failure, errno in os::LastErrorCode().
  void Read(int fd, std::span<PositionedRead> reads);

 private:
  std::unique_ptr<ReadRing> ring_;
};

}  // namespace os

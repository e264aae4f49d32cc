// Which buffers of a file's read area still wait there, unloaded: the runs of consecutive
// numbers a read placed one after another in the area (one run for a read-ahead, several for a
// batch of scattered reads). A later miss on one of them is served from there instead of read
// again. A loaded image may have been decrypted where it lies, so each one is handed out once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dbe {

class TReadWindow {
 public:
  // The area holds count buffers from first on, none handed out yet.
  void Set(std::int32_t first, std::int32_t count) {
    Drop();
    Add(first, count, 0);
  }
  // The area holds count buffers from first on as well, from position at on (counted in
  // buffers), none handed out yet.
  void Add(std::int32_t first, std::int32_t count, std::int32_t at) {
    if (first <= 0 || count <= 0 || at < 0) return;
    runs_.push_back({first, count, at});
    const auto end = static_cast<std::size_t>(at) + static_cast<std::size_t>(count);
    if (taken_.size() < end) taken_.resize(end, 0);
  }
  // The area no longer holds the file's bytes (a write, a cut, a cleared cache).
  void Drop() {
    runs_.clear();
    // Kept at its size, all clear: a batch adds a run at a time, and growing it each time
    // cost more than the marks. Mostly nothing was handed out.
    if (taken_count_ > 0) std::fill(taken_.begin(), taken_.end(), std::uint8_t{0});
    taken_count_ = 0;
    hint_ = 0;
  }
  // The position of the number's image in the area, counted in buffers, which it hands out;
  // -1 when the area does not hold it or handed it out already.
  std::int32_t Take(std::int32_t number) {
    const std::int32_t at = Position(number);
    if (at < 0 || taken_[static_cast<std::size_t>(at)]) return -1;
    taken_[static_cast<std::size_t>(at)] = 1;
    ++taken_count_;
    return at;
  }
  // True when the area holds the number's image, not handed out yet.
  bool Holds(std::int32_t number) const {
    const std::int32_t at = Position(number);
    return at >= 0 && !Taken(at);
  }
  // Whether the image at a position Position gave was handed out.
  bool Taken(std::int32_t at) const { return taken_[static_cast<std::size_t>(at)] != 0; }
  // The position of the number's image in the area, counted in buffers, handed out or not;
  // -1 when the area does not hold it.
  std::int32_t Position(std::int32_t number) const {
    // Runs are mostly asked for in the order they were read: the search starts at the last hit.
    const std::size_t runs = runs_.size();
    std::size_t i = hint_ < runs ? hint_ : 0;
    for (std::size_t tried = 0; tried < runs; ++tried) {
      const TRun& run = runs_[i];
      if (number >= run.First && number - run.First < run.Count) {
        hint_ = i;
        return run.At + (number - run.First);
      }
      if (++i == runs) i = 0;
    }
    return -1;
  }
  // How many buffers right behind the number's image, in the number's run, the area holds, up to
  // most: with unloaded_only, only up to the first one handed out already; 0 when the area does
  // not hold the number. at: the position Position(number) gave last (it keeps the run it
  // found), which spares looking the number up again.
  std::int32_t FollowingAt(std::int32_t at, std::int32_t number, std::int32_t most,
                           bool unloaded_only) const {
    if (at < 0 || most <= 0) return 0;
    const TRun& run = runs_[hint_];
    const std::int32_t held = std::min(most, run.First + run.Count - 1 - number);
    if (!unloaded_only || taken_count_ == 0) return held;
    for (std::int32_t i = 1; i <= held; ++i) {
      if (taken_[static_cast<std::size_t>(at + i)]) return i - 1;
    }
    return held;
  }
  bool Empty() const { return runs_.empty(); }

 private:
  struct TRun {
    std::int32_t First = 0;
    std::int32_t Count = 0;
    std::int32_t At = 0;  // its first buffer's position in the area
  };
  std::vector<TRun> runs_;
  // By position, a byte each: a batch adds many runs, and growing a vector<bool> run by run
  // costs more than the bytes.
  std::vector<std::uint8_t> taken_;
  std::int32_t taken_count_ = 0;
  mutable std::size_t hint_ = 0;
};

}  // namespace dbe

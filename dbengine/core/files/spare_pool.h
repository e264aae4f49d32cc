// Spare objects of one kind kept with their room for reuse, up to a bound. A take tries the last
// one given first, so that a caller who gives spares back in the order it will next ask for
// them is served without a search; otherwise it gets the one with the least room that still
// holds what is asked for among the latest few given, so that a take costs the same however
// many are kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dbe {

template <typename T>
class TSparePool {
 public:
  // Spares a take looks through when the last one given is too small.
  static constexpr std::size_t kSearchDepth = 16;

  // min_kept: the bound, and the least MakeRoomFor lowers it to.
  explicit TSparePool(std::size_t min_kept) : min_kept_(min_kept), max_kept_(min_kept) {}

  // A spare of room at least needed; nullptr when none has room enough.
  std::unique_ptr<T> Take(std::int32_t needed) {
    if (kept_.empty()) return nullptr;
    auto fit = kept_.end() - 1;
    if (fit->Room < needed) {
      fit = kept_.end();
      const auto depth = static_cast<std::ptrdiff_t>(std::min(kept_.size(), kSearchDepth));
      for (auto k = kept_.end() - depth; k != kept_.end(); ++k) {
        if (k->Room >= needed && (fit == kept_.end() || k->Room < fit->Room)) fit = k;
      }
      if (fit == kept_.end()) return nullptr;
    }
    std::unique_ptr<T> taken = std::move(fit->Spare);
    *fit = std::move(kept_.back());
    kept_.pop_back();
    return taken;
  }

  // Keeps the spare as the next one tried; a full pool frees the one kept longest.
  void Give(std::int32_t room, std::unique_ptr<T> spare) {
    if (spare == nullptr || max_kept_ == 0) return;
    if (kept_.size() >= max_kept_) kept_.erase(kept_.begin());
    kept_.push_back({room, std::move(spare)});
  }

  // Before count spares are given at once: the bound becomes the larger of count and min_kept,
  // and the spares kept longest are freed so that all count fit under it. The pool so keeps
  // no more than one hand-over needs, and a smaller one gives the rest back.
  void MakeRoomFor(std::size_t count) {
    // Most hand-overs are of no spare at all (a row write that only added a buffer) to a pool
    // at its least bound: nothing below would change.
    if (count == 0 && AtLeastBound()) return;
    max_kept_ = std::max(min_kept_, count);
    const std::size_t older = max_kept_ - std::min(count, max_kept_);
    if (kept_.size() > older) {
      kept_.erase(kept_.begin(), kept_.end() - static_cast<std::ptrdiff_t>(older));
    }
    // The list's own room follows the bound down too, and is made once for the hand-over: a
    // trim of a bulk insert's records gives thousands, and doubling on the way would touch
    // twice the memory.
    if (kept_.capacity() > 2 * max_kept_) kept_.shrink_to_fit();
    kept_.reserve(std::min(max_kept_, kept_.size() + count));
  }

  void Clear() {
    kept_ = std::vector<TKept>();
    max_kept_ = min_kept_;
  }
  std::size_t Size() const { return kept_.size(); }

 private:
  // The bound is the least one and the spares and their list's room are within it.
  bool AtLeastBound() const {
    return max_kept_ == min_kept_ && kept_.size() <= min_kept_ &&
           kept_.capacity() <= 2 * min_kept_;
  }
  struct TKept {
    std::int32_t Room = 0;
    std::unique_ptr<T> Spare;
  };

  std::size_t min_kept_;
  std::size_t max_kept_;
  std::vector<TKept> kept_;  // in the order given
};

}  // namespace dbe

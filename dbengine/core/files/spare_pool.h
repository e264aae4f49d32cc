// Spare objects of one kind kept with their room for reuse, up to a bound. A take tries the last
// one given first, so that a caller who gives spares back in the order it will next ask for
// them is served without a search; otherwise it gets the one with the least room that still
// holds what is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace dbe {

template <typename T>
class TSparePool {
 public:
  explicit TSparePool(std::size_t max_kept) : max_kept_(max_kept) {}

  // A spare of room at least needed; nullptr when none has room enough.
  std::unique_ptr<T> Take(std::int32_t needed) {
    if (kept_.empty()) return nullptr;
    auto fit = kept_.end() - 1;
    if (fit->Room < needed) {
      fit = kept_.end();
      for (auto k = kept_.begin(); k != kept_.end(); ++k) {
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

  void Clear() { kept_.clear(); }
  std::size_t Size() const { return kept_.size(); }

 private:
  struct TKept {
    std::int32_t Room = 0;
    std::unique_ptr<T> Spare;
  };

  std::size_t max_kept_;
  std::vector<TKept> kept_;  // in the order given
};

}  // namespace dbe

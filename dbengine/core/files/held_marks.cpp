#include "dbengine/core/files/held_marks.h"

#include <utility>

namespace dbe {

void THeldMarks::Set(std::int32_t number, std::uint8_t mark) {
  const auto at = static_cast<std::size_t>(static_cast<std::uint32_t>(number));
  const std::size_t page = at >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  std::unique_ptr<TMarkPage>& held = pages_[page];
  if (held == nullptr) {
    if (spares_.empty()) {
      held = std::make_unique<TMarkPage>();
    } else {
      held = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  std::uint8_t& slot = held->Marks[at & kPageMask];
  if (slot == 0) ++held->Set;
  slot = mark;
}

void THeldMarks::Clear(std::int32_t number) {
  const auto at = static_cast<std::size_t>(static_cast<std::uint32_t>(number));
  const std::size_t page = at >> kPageBits;
  if (page >= pages_.size() || pages_[page] == nullptr) return;
  std::unique_ptr<TMarkPage>& held = pages_[page];
  std::uint8_t& slot = held->Marks[at & kPageMask];
  if (slot == 0) return;
  slot = 0;
  if (--held->Set > 0) return;
  if (spares_.size() < kSparePages) {
    spares_.push_back(std::move(held));
  } else {
    held.reset();
  }
}

}  // namespace dbe

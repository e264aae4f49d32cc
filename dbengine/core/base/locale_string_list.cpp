/*
 * Keeps text items in case-insensitive locale order so that lookups can use binary search. The
 * Find variants differ in the comparison they hand to Search, which reports a match or the place
 * where the text would be inserted. AddObject relies on that place to keep the order, and
 * SetLocale sorts again because an order made under one locale does not serve searches under
 * another.
 */
#include "dbengine/core/base/locale_string_list.h"

#include <algorithm>

#include "dbengine/core/base/locale_text.h"

namespace dbe {

void TLocaleStringList::SetLocale(std::uint32_t locale) {
  if (locale == locale_) return;
  locale_ = locale;
  Sort();
}

// With duplicates ignored, an equal item keeps its old value and the one passed here is dropped.
// With duplicates accepted, Find gives the first equal item, so the newest of equal items goes in
// front.
std::int32_t TLocaleStringList::AddObject(std::string_view text, std::int32_t value) {
  std::int32_t index = 0;
  if (Find(text, index) && duplicates_ == TDuplicates::kIgnore) return index;
  items_.insert(items_.begin() + index, Item{std::string(text), value});
  return index;
}

void TLocaleStringList::Delete(std::int32_t index) { items_.erase(items_.begin() + index); }

std::int32_t TLocaleStringList::IndexOf(std::string_view text) const {
  std::int32_t index = 0;
  return Find(text, index) ? index : -1;
}

// The class library's sorted-list search: on equality it stops at once unless duplicates are
// accepted, and then goes on towards the first equal item.
template <typename Compare>
bool TLocaleStringList::Search(std::int32_t low, Compare compare, std::int32_t& index) const {
  bool found = false;
  std::int32_t high = Count() - 1;
  while (low <= high) {
    const std::int32_t middle = low + (high - low) / 2;
    const int order = compare(items_[middle].text);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        // Putting low above high ends the loop on this item. Otherwise the search narrows
        // leftwards: for b in a, b, b, c it matches at 1, steps past a and ends with index 1.
        if (duplicates_ != TDuplicates::kAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

bool TLocaleStringList::Find(std::string_view text, std::int32_t& index) const {
  return Search(
      0, [&](const std::string& item) { return CompareLocaleText(locale_, item, text, true, 0); },
      index);
}

bool TLocaleStringList::FindWildcard(std::string_view text, std::int32_t& index) const {
  return Search(
      0,
      [&](const std::string& item) {
        if (item.empty() || item.back() != '*')
          return CompareLocaleText(locale_, item, text, true, 0);
        const std::string_view prefix(item.data(), item.size() - 1);
        // Handled apart because a length of 0 would make CompareLocaleText compare whole texts.
        if (prefix.empty()) return 0;  // a lone "*" equals every text
        return CompareLocaleText(locale_, prefix, text, true,
                                 static_cast<std::int32_t>(prefix.size()));
      },
      index);
}

// Items before the incoming index are not examined. A negative index starts at 0; one at or past
// Count() finds nothing and comes back unchanged.
bool TLocaleStringList::FindPrefix(std::string_view text, std::int32_t& index,
                                   std::int32_t n) const {
  return Search(
      std::max(index, 0),
      [&](const std::string& item) { return CompareLocaleText(locale_, item, text, true, n); },
      index);
}

// The sort is stable, so items that compare equal keep their relative order.
void TLocaleStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    return CompareLocaleText(locale_, a.text, b.text, true, 0) < 0;
  });
}

int CompareLocaleItems(const TLocaleStringList& list, std::int32_t i, std::int32_t j) {
  return CompareLocaleText(list.GetLocale(), list.Strings(i), list.Strings(j), true, 0);
}

bool SameLocaleLists(std::uint32_t locale, const TLocaleStringList* list1,
                     const TLocaleStringList* list2) {
  if (list1 == nullptr || list2 == nullptr) return list1 == list2;
  if (list1->Count() != list2->Count()) return false;
  for (std::int32_t i = 0; i < list1->Count(); ++i) {
    if (CompareLocaleText(locale, list1->Strings(i), list2->Strings(i), true, 0) != 0) return false;
  }
  return true;
}

}  // namespace dbe

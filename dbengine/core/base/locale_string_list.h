// A sorted string list whose order and search compare under a locale, ignoring letter case
// (stop words, full-text word lists). Each item carries a 32-bit value. Created sorted, with
// duplicates ignored. Not thread-safe: its owner serialises access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbe {

enum class TDuplicates { kIgnore, kAccept };

class TLocaleStringList {
 public:
  explicit TLocaleStringList(std::uint32_t locale = 0) : locale_(locale) {}

  std::uint32_t GetLocale() const { return locale_; }
  // Sorts again under the new locale, so searching stays sound.
  void SetLocale(std::uint32_t locale);

  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // Requires: 0 <= index < Count().
  const std::string& Strings(std::int32_t index) const { return items_[index].text; }
  std::int32_t Objects(std::int32_t index) const { return items_[index].value; }
  void SetObject(std::int32_t index, std::int32_t value) { items_[index].value = value; }

  // Inserts in order and returns the index; with duplicates ignored, an equal item already
  // there is kept and its index returned.
  std::int32_t Add(std::string_view text) { return AddObject(text, 0); }
  std::int32_t AddObject(std::string_view text, std::int32_t value);
  void Delete(std::int32_t index);
  void Clear() { items_.clear(); }
  // The index of an equal item, or -1.
  std::int32_t IndexOf(std::string_view text) const;

  // Binary search. True when an equal item is found; index := that item (the first equal one
  // when duplicates are accepted) or else the insertion point.
  bool Find(std::string_view text, std::int32_t& index) const;
  // As Find, but an item ending in "*" equals every text that begins with the item's text
  // before the "*".
  bool FindWildcard(std::string_view text, std::int32_t& index) const;
  // As Find over the first n characters, searching from index (the lower bound) onwards.
  bool FindPrefix(std::string_view text, std::int32_t& index, std::int32_t n) const;

  void Sort();

 private:
  struct Item {
    std::string text;
    std::int32_t value = 0;
  };

  template <typename Compare>
  bool Search(std::int32_t low, Compare compare, std::int32_t& index) const;

  std::vector<Item> items_;
  std::uint32_t locale_;
  TDuplicates duplicates_ = TDuplicates::kIgnore;
};

// Item i against item j, ignoring case under the list's locale: -1, 0 or 1.
int CompareLocaleItems(const TLocaleStringList& list, std::int32_t i, std::int32_t j);

// True when both lists are absent, or both are present with the same count and equal items
// (ignoring case under the locale) at every index.
bool SameLocaleLists(std::uint32_t locale, const TLocaleStringList* list1,
                     const TLocaleStringList* list2);

}  // namespace dbe

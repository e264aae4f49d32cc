// The records a filtered cursor shows, as their keys in the order of one index together with
// their record numbers. Navigation over a filtered view moves through this list instead of the
// whole index, so that positions and counts are those of the visible records alone. The filter
// layer builds and keeps it; every change bumps Generation, which tells a navigator holding the
// list to recompute its bounds. A list may hold only its first keys, with a source that finds
// the rest as positions past them are asked for: a view that is counted or shown from its start
// then costs what it reads, not a walk over the whole index.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dbengine/core/btree/key_layout.h"

namespace dbe {

// Finds the later keys of a list that holds only its first ones, in the list's order.
class TVisibleKeySource {
 public:
  using TAdd = std::function<void(const std::uint8_t* key, std::int32_t record)>;
  enum class TFound {
    kMore,        // keys may follow those given
    kAll,         // the last key has been given
    kStartedOver  // the keys given so far no longer hold: the next call starts from the first
  };
  virtual ~TVisibleKeySource() = default;
  // Gives at least more keys through add (fewer only where the keys run out) after the ones
  // given before.
  virtual TFound FindMore(std::int32_t more, const TAdd& add) = 0;
};

class TVisibleKeys {
 public:
  TVisibleKeys() = default;

  // Empties the list for keys of the index, key_size bytes each.
  void Reset(std::int32_t index_number, std::int32_t key_size);
  // The list (empty) gets its keys from the source as they are asked for; count is how many
  // the whole list holds. Reset and every change (Sort, Insert, RemoveRecord) find the rest
  // first and forget the source, which must outlive its use here.
  void FindLater(std::int32_t count, TVisibleKeySource* source);
  // Every key has been found (always so without a source).
  bool Complete() const { return source_ == nullptr; }
  // Has the source find every key still to come.
  void FindAll() const { FindUpTo(kEveryKey); }
  std::int32_t IndexNumber() const { return index_number_; }
  std::int32_t KeySize() const { return key_size_; }
  std::int32_t Count() const { return source_ != nullptr ? expected_ : Held(); }
  std::uint64_t Generation() const { return generation_; }

  // Positions are 1-based. Requires: 1 <= position <= Count(). A key stays where it is until
  // a later position is asked for.
  const std::uint8_t* Key(std::int32_t position) const;
  std::int32_t Record(std::int32_t position) const;
  // Every position's record, in order.
  std::span<const std::int32_t> Records() const {
    FindUpTo(kEveryKey);
    return records_;
  }

  // The first position whose key is not below key over length; Count() + 1 when none is.
  std::int32_t LowerBound(const TKeyLayout& layout, const std::uint8_t* key,
                          std::int32_t length) const;

  // Appends without ordering; Sort puts the appended keys in the index's order.
  void Append(const std::uint8_t* key, std::int32_t record);
  void Sort(const TKeyLayout& layout);
  // Keeps the order.
  void Insert(const TKeyLayout& layout, const std::uint8_t* key, std::int32_t record);
  // False when the list holds no entry of the record.
  bool RemoveRecord(std::int32_t record);

 private:
  static constexpr std::int32_t kEveryKey = INT32_MAX;

  std::int32_t Held() const { return static_cast<std::int32_t>(records_.size()); }
  // Has the source give keys until the list holds the position's. A walk whose count differs
  // from the one promised (the table changed under it) changes the generation, so that a
  // navigator holding the list takes its bounds again.
  void FindUpTo(std::int32_t position) const;

  std::int32_t index_number_ = -1;
  std::int32_t key_size_ = 0;
  // The keys found so far are the list's first ones; asking for later ones finds more, so
  // the const readers grow them.
  mutable std::uint64_t generation_ = 0;
  mutable std::vector<std::uint8_t> keys_;  // Held() keys of key_size_ bytes, back to back
  mutable std::vector<std::int32_t> records_;
  mutable TVisibleKeySource* source_ = nullptr;  // null: every key is held
  std::int32_t expected_ = 0;                    // the whole list's count while a source is set
  // Given for a position the source failed to find (a table changed under the walk).
  mutable std::vector<std::uint8_t> lost_key_;
};

}  // namespace dbe

// Copies of the records of a small filtered view, kept from the reads that built its key list,
// so that a reader of every record in view (a canned result's source table) reads each record
// once instead of again after the list is built. The copies belong to one key-list generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TViewRowCopies {
 public:
  // Past this many bytes of records the view is read from the table instead.
  static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;

  void Clear();
  // Starts keeping up to count records of record_size bytes; false (nothing kept) when they
  // would take more than kMaxBytes.
  bool Begin(std::size_t record_size, std::size_t count);
  // Requires: slots in increasing order, records of the size given to Begin.
  void Add(std::int32_t slot, std::span<const std::uint8_t> record);
  // The copies stand for the key list of this generation.
  void Seal(std::uint64_t generation);
  // Copies the slot's record into record; false when none is kept for that generation.
  bool Find(std::int32_t slot, std::uint64_t generation, std::vector<std::uint8_t>& record) const;

 private:
  bool sealed_ = false;
  std::uint64_t generation_ = 0;
  std::size_t record_size_ = 0;
  std::vector<std::int32_t> slots_;
  std::vector<std::uint8_t> bytes_;  // slots_.size() records back to back
  // Where the next slot is looked for first: a reader in slot order finds it there, no search.
  mutable std::size_t next_ = 0;
};

}  // namespace dbe

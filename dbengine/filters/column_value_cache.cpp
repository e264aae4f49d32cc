/*
 * Packs rows of column values one after another into fixed-size chunks and finds them again by
 * slot number. Keep measures a row, takes room at the end of the last chunk and notes its place in
 * row_at_; Find turns that place back into a pointer, and the row's Values decodes from there. A
 * row names neither its fields nor its own length, so it makes sense only against the fields_ it
 * was written with: Cover therefore empties the cache before it changes them. Spans handed out
 * point into the chunks and end with Clear.
 */
#include "dbengine/filters/column_value_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dbe {
namespace {

// A row: per kept field its length plus one (0: NULL) as an unsigned LEB128 number, then the
// value's bytes. A clip's short texts take one byte beside their bytes, its text two. The row
// never leaves the process; its own length is not stored: it ends with its last value.
constexpr std::uint32_t kDeletedRow = 0xFFFFFFFFu;

// Must agree with PutLength, since Keep reserves exactly this much: 127 takes one byte, 128 two,
// 16384 three.
std::size_t LengthBytes(std::uint64_t value) {
  std::size_t bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

// The low seven bits go first, and the high bit says that more follow: 300 becomes 0xAC 0x02.
std::uint8_t* PutLength(std::uint8_t* at, std::uint64_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<std::uint8_t>(value);
  return at;
}

std::int64_t MachineBudgetBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_bytes = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 when it has no answer; the floor serves then.
  if (pages <= 0 || page_bytes <= 0) return TColumnValueCache::kMinBudgetBytes;
  // 8 GiB of memory gives 512 MiB; 32 GiB would give 2 GiB and is cut to the ceiling of 1 GiB.
  const std::int64_t sixteenth = std::int64_t{pages} * page_bytes / 16;
  return std::clamp(sixteenth, TColumnValueCache::kMinBudgetBytes,
                    TColumnValueCache::kMaxBudgetBytes);
}

}  // namespace

std::int64_t TColumnValueCache::DefaultBudgetBytes() {
  // Asked once: the memory stays what it was, and each query's filters make a cache, where the
  // question is a system call.
  static const std::int64_t budget = MachineBudgetBytes();
  return budget;
}

// A negative budget becomes 0, with which Reserve gets no chunk: Keep then returns false, while
// KeepDeleted still works, as it needs just an entry.
TColumnValueCache::TColumnValueCache(std::int64_t budget_bytes)
    : budget_bytes_(std::clamp<std::int64_t>(budget_bytes, 0, kMaxBudgetBytes)) {}

void TColumnValueCache::TRow::Values(std::vector<TValue>& values) const {
  values.clear();
  if (deleted_) return;
  const std::uint8_t* at = bytes_.data();
  // The span from Find runs to the end of the chunk, not of the row, so the field count alone ends
  // the loop.
  while (values.size() < field_count_) {
    std::uint64_t stored = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = *at++;
      stored |= std::uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) break;
    }
    // 0 is NULL and 1 an empty value, which is why lengths are stored plus one.
    if (stored == 0) {
      values.push_back({true, {}});
      continue;
    }
    const auto length = static_cast<std::size_t>(stored - 1);
    values.push_back({false, std::span(at, length)});
    at += length;
  }
}

void TColumnValueCache::Cover(std::span<const std::uint16_t> fields) {
  const auto kept = [&](std::uint16_t field) { return PositionOf(field).has_value(); };
  // An empty list ends here too, so fields_.back() below has an element to return.
  if (std::ranges::all_of(fields, kept)) return;
  Clear();
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  std::ranges::sort(fields_);
  fields_.erase(std::unique(fields_.begin(), fields_.end()), fields_.end());
  // Fields 2 and 5 give 0, 0, 1, 0, 0, 2.
  position_by_field_.assign(std::size_t{fields_.back()} + 1, 0);
  for (std::size_t position = 0; position < fields_.size(); ++position) {
    position_by_field_[fields_[position]] = static_cast<std::uint16_t>(position + 1);
  }
}

void TColumnValueCache::Clear() {
  row_at_.clear();
  // clear() alone would keep the capacity, which SizeBytes counts.
  row_at_.shrink_to_fit();
  chunks_.clear();
  chunk_used_ = 0;
  row_bytes_ = 0;
}

std::optional<TColumnValueCache::TRow> TColumnValueCache::Find(std::int32_t slot) const {
  if (slot < 1 || static_cast<std::size_t>(slot) > row_at_.size()) return std::nullopt;
  const std::uint32_t at = row_at_[static_cast<std::size_t>(slot - 1)];
  if (at == 0) return std::nullopt;
  // Must come before the place is worked out: the marker is no place, and the 1 GiB ceiling keeps
  // real places far below it.
  if (at == kDeletedRow) return TRow({}, 0, true);
  const std::size_t place = at - 1;
  const std::uint8_t* chunk = chunks_[place / kChunkBytes].Data();
  const std::size_t offset = place % kChunkBytes;
  return TRow(std::span(chunk + offset, kChunkBytes - offset), fields_.size(), false);
}

std::uint8_t* TColumnValueCache::Reserve(std::size_t size_bytes, std::uint32_t& at) {
  // A row lies within one chunk, so an end too short for it is left unused.
  if (chunks_.empty() || kChunkBytes - chunk_used_ < size_bytes) {
    if (static_cast<std::int64_t>((chunks_.size() + 1) * kChunkBytes) > budget_bytes_) {
      return nullptr;
    }
    chunks_.emplace_back(kChunkBytes);
    chunk_used_ = 0;
  }
  at = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkBytes + chunk_used_ + 1);
  std::uint8_t* row = chunks_.back().Data() + chunk_used_;
  chunk_used_ += size_bytes;
  row_bytes_ += static_cast<std::int64_t>(size_bytes);
  return row;
}

std::uint32_t& TColumnValueCache::EntryFor(std::int32_t slot) {
  const auto index = static_cast<std::size_t>(slot - 1);
  // With 100 entries, slot 101 grows the index to 150; the new ones are 0, no row.
  if (index >= row_at_.size()) {
    // Slots come in ascending order in a scan: grow by halves, not one by one.
    row_at_.resize(std::max(index + 1, row_at_.size() + row_at_.size() / 2), 0);
  }
  return row_at_[index];
}

bool TColumnValueCache::Keep(std::int32_t slot, std::span<const TValue> values) {
  if (slot < 1 || values.size() != fields_.size()) return false;
  std::size_t size_bytes = 0;
  for (const TValue& value : values) {
    const std::size_t length = value.IsNull ? 0 : value.Bytes.size();
    size_bytes += LengthBytes(value.IsNull ? 0 : std::uint64_t{length} + 1) + length;
  }
  if (size_bytes > kRowLimitBytes) return false;
  // The reference stays good across Reserve, which does not touch row_at_.
  std::uint32_t& entry = EntryFor(slot);
  std::uint32_t at = 0;
  std::uint8_t* row = Reserve(size_bytes, at);
  if (row == nullptr) return false;
  for (const TValue& value : values) {
    if (value.IsNull) {
      row = PutLength(row, 0);
      continue;
    }
    const std::size_t length = value.Bytes.size();
    row = PutLength(row, std::uint64_t{length} + 1);
    if (length > 0) std::memcpy(row, value.Bytes.data(), length);
    row += length;
  }
  // Set last: when Reserve refuses, an earlier row of the slot is still found. A replaced row's
  // bytes stay in their chunk until Clear.
  entry = at;
  return true;
}

bool TColumnValueCache::KeepDeleted(std::int32_t slot) {
  if (slot < 1) return false;
  EntryFor(slot) = kDeletedRow;
  return true;
}

std::int64_t TColumnValueCache::SizeBytes() const {
  return static_cast<std::int64_t>(chunks_.size() * kChunkBytes +
                                   row_at_.capacity() * sizeof(std::uint32_t));
}

}  // namespace dbe

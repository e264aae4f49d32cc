#include "dbengine/filters/column_value_cache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dbe {
namespace {

// A row: one byte (1: the record is deleted), then per kept field one byte (1: NULL), the
// value's length (4 bytes, native order: the row never leaves the process) and its bytes.
constexpr std::size_t kRowHeaderBytes = 1;
constexpr std::size_t kValueHeaderBytes = 1 + sizeof(std::uint32_t);

}  // namespace

bool TColumnValueCache::TRow::Deleted() const { return bytes_[0] != 0; }

void TColumnValueCache::TRow::Values(std::vector<TValue>& values) const {
  values.clear();
  if (Deleted()) return;
  std::size_t at = kRowHeaderBytes;
  // The row's own length is not stored: it ends with its last value.
  while (values.size() < field_count_) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes_.data() + at + 1, sizeof length);
    values.push_back({bytes_[at] != 0, bytes_.subspan(at + kValueHeaderBytes, length)});
    at += kValueHeaderBytes + length;
  }
}

void TColumnValueCache::Cover(std::span<const std::uint16_t> fields) {
  const auto kept = [&](std::uint16_t field) { return PositionOf(field).has_value(); };
  if (std::ranges::all_of(fields, kept)) return;
  Clear();
  fields_.insert(fields_.end(), fields.begin(), fields.end());
  std::ranges::sort(fields_);
  fields_.erase(std::unique(fields_.begin(), fields_.end()), fields_.end());
  position_by_field_.assign(std::size_t{fields_.back()} + 1, 0);
  for (std::size_t position = 0; position < fields_.size(); ++position) {
    position_by_field_[fields_[position]] = static_cast<std::uint16_t>(position + 1);
  }
}

void TColumnValueCache::Clear() {
  row_at_.clear();
  row_at_.shrink_to_fit();
  chunks_.clear();
  chunk_used_ = 0;
}

std::optional<TColumnValueCache::TRow> TColumnValueCache::Find(std::int32_t slot) const {
  if (slot < 1 || static_cast<std::size_t>(slot) > row_at_.size()) return std::nullopt;
  const std::uint32_t at = row_at_[static_cast<std::size_t>(slot - 1)];
  if (at == 0) return std::nullopt;
  const std::size_t place = at - 1;
  const std::uint8_t* chunk = chunks_[place / kChunkBytes].Data();
  const std::size_t offset = place % kChunkBytes;
  return TRow(std::span(chunk + offset, kChunkBytes - offset), fields_.size());
}

std::uint8_t* TColumnValueCache::Reserve(std::size_t size_bytes, std::uint32_t& at) {
  if (chunks_.empty() || kChunkBytes - chunk_used_ < size_bytes) {
    if (static_cast<std::int64_t>((chunks_.size() + 1) * kChunkBytes) > kBudgetBytes) {
      return nullptr;
    }
    chunks_.emplace_back(kChunkBytes);
    chunk_used_ = 0;
  }
  at = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkBytes + chunk_used_ + 1);
  std::uint8_t* row = chunks_.back().Data() + chunk_used_;
  chunk_used_ += size_bytes;
  return row;
}

bool TColumnValueCache::Keep(std::int32_t slot, std::span<const TValue> values, bool deleted) {
  if (slot < 1) return false;
  std::size_t size_bytes = kRowHeaderBytes;
  if (!deleted) {
    if (values.size() != fields_.size()) return false;
    for (const TValue& value : values) size_bytes += kValueHeaderBytes + value.Bytes.size();
  }
  if (size_bytes > kRowLimitBytes) return false;
  const auto index = static_cast<std::size_t>(slot - 1);
  if (index >= row_at_.size()) {
    // Slots come in ascending order in a scan: grow by halves, not one by one.
    row_at_.resize(std::max(index + 1, row_at_.size() + row_at_.size() / 2), 0);
  }
  std::uint32_t at = 0;
  std::uint8_t* row = Reserve(size_bytes, at);
  if (row == nullptr) return false;
  *row++ = deleted ? 1 : 0;
  if (!deleted) {
    for (const TValue& value : values) {
      const auto length = static_cast<std::uint32_t>(value.Bytes.size());
      *row = value.IsNull ? 1 : 0;
      std::memcpy(row + 1, &length, sizeof length);
      if (length > 0) std::memcpy(row + kValueHeaderBytes, value.Bytes.data(), length);
      row += kValueHeaderBytes + length;
    }
  }
  row_at_[index] = at;
  return true;
}

std::int64_t TColumnValueCache::SizeBytes() const {
  return static_cast<std::int64_t>(chunks_.size() * kChunkBytes +
                                   row_at_.capacity() * sizeof(std::uint32_t));
}

}  // namespace dbe

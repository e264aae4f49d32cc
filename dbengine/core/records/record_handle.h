// A pinned record slot of the data file, released when the handle goes. The slot number is
// checked against the file's slots first: a reference from a damaged index page gives 8962
// (the data file's corruption error) instead of reading past the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/records/record_caching.h"

namespace dbe {

// What the handle's user does with the record while a write operation runs. kChange: its
// pre-image is kept as the handle is made. kRead: no copy; the user only reads it, or keeps
// what it changes itself first (TDataFile::PutFreeRecord).
enum class TRecordUse : std::uint8_t { kChange, kRead };

class TRecordHandle {
 public:
  TRecordHandle(TDataFile& file, std::int32_t slot, TRecordUse use = TRecordUse::kChange);
  TRecordHandle(const TRecordHandle&) = delete;
  TRecordHandle& operator=(const TRecordHandle&) = delete;
  ~TRecordHandle() { file_.ReleaseBuffer(record_); }

  TRecord& operator*() const { return *record_; }
  TRecord* operator->() const { return record_; }
  std::span<const std::uint8_t> Bytes() const {
    return {record_->Data(), static_cast<std::size_t>(record_->DataSize)};
  }

 private:
  TDataFile& file_;
  TRecord* record_ = nullptr;
};

// Hands the slot's stored bytes to copy, for a reader that copies them at once and keeps no
// pre-image: the cached record where the cache holds it, unpinned (copy must not ask the cache
// for anything), else as caching says, through a reading handle or from the read area. The
// slot is checked as the handle does.
template <typename Copy>
void CopyStoredRecord(TDataFile& file, std::int32_t slot, const Copy& copy,
                      TRecordCaching caching = TRecordCaching::kLoad) {
  if (slot < 1 || slot > file.State().LastRecordNumber()) file.RaiseCorrupt();
  if (const TBuffer* cached = file.VisitCached(slot)) {
    copy(std::span<const std::uint8_t>(cached->Data(), static_cast<std::size_t>(cached->DataSize)));
    return;
  }
  if (caching == TRecordCaching::kSkip && !file.IsEncrypted()) {
    const std::uint8_t* image = nullptr;
    // Without a cursor no change test runs: the caller holds the table's lock and has refreshed.
    if (!file.PeekImage(nullptr, slot, 1, image)) file.RaiseCorrupt();
    if (image != nullptr) {
      copy(std::span(image, static_cast<std::size_t>(file.GetBufferDataSize())));
      return;
    }
  }
  const TRecordHandle stored(file, slot, TRecordUse::kRead);
  copy(stored.Bytes());
}

// Copies a record image into record, whose size stays: a shorter image is padded with zeros.
inline void CopyRecordImage(std::span<const std::uint8_t> image, std::span<std::uint8_t> record) {
  const std::size_t copied = std::min(image.size(), record.size());
  std::copy_n(image.begin(), copied, record.begin());
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(copied), record.end(), std::uint8_t{0});
}

}  // namespace dbe

/*
 * Serves a scan's records from one buffer that holds the last run of consecutive slots. Stored
 * asks the file's cache first, then the run, and reads a new run beginning at the wanted slot when
 * neither has it; Held and HeldFrom only look into that run. The spans they return point into the
 * buffer, so the next run read invalidates them.
 */
#include "dbengine/filters/record_run_reader.h"

#include <algorithm>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/file_io_guard.h"
#include "dbengine/core/format/data_file.h"

namespace dbe {

std::int32_t TRecordRunReader::ReadRun(std::int32_t first, std::int32_t count) {
  const std::int64_t bytes = std::int64_t{count} * buffer_size_;
  run_.resize(static_cast<std::size_t>(bytes));
  std::int32_t got = 0;
  {
    TFileIOGuard io(file_);
    // Slots count from 1: with 100-byte buffers slot 3 starts 200 bytes past the data offset. The
    // product is taken in 64 bits, as offsets in a large file outgrow 32.
    const std::int64_t offset = file_.GetDataOffset() + std::int64_t{first - 1} * buffer_size_;
    file_.Seek(TBaseFile::kFromBeginning, offset);
    got = file_.ReadBuffer(run_.data(), static_cast<std::int32_t>(bytes), true);
  }
  // A failed or short read leaves the slots it lacks to the cache, which reports the fault.
  return std::max(0, got) / buffer_size_;
}

TRecordRunReader::TRecordRunReader(TDataFile& file)
    : file_(file),
      buffer_size_(file.GetBufferSize()),
      data_size_(std::min(file.GetBufferDataSize(), file.GetBufferSize())) {
  usable_ = !file.IsEncrypted() && buffer_size_ > 0 && data_size_ > 0;
}

std::span<const std::uint8_t> TRecordRunReader::Held(std::int32_t slot) const {
  if (!usable_ || slot < run_first_ || slot - run_first_ >= run_count_) return {};
  // Slots lie a whole buffer apart, but only the data part of each is handed out.
  const std::size_t at =
      static_cast<std::size_t>(slot - run_first_) * static_cast<std::size_t>(buffer_size_);
  return std::span<const std::uint8_t>(run_).subspan(at, static_cast<std::size_t>(data_size_));
}

TStoredRecords TRecordRunReader::HeldFrom(std::int32_t slot, std::int32_t most) const {
  const std::span<const std::uint8_t> first = Held(slot);
  if (first.empty() || most <= 0) return {};
  return {first.data(), first.size(), static_cast<std::size_t>(buffer_size_),
          std::min(most, run_first_ + run_count_ - slot)};
}

std::span<const std::uint8_t> TRecordRunReader::Stored(std::int32_t slot) {
  if (!usable_ || file_.FindCached(slot) != nullptr) return {};
  if (slot < run_first_ || slot - run_first_ >= run_count_) {
    const std::int32_t last = file_.State().LastRecordNumber();
    if (slot < 1 || slot > last) return {};
    // With 1000-byte buffers a run is 262 slots, cut to 201 when slot 100 of 300 is wanted; a
    // buffer larger than kRunBytes still gives one slot.
    const std::int32_t wanted = std::min(std::max(1, kRunBytes / buffer_size_), last - slot + 1);
    run_first_ = slot;
    run_count_ = 0;  // a failed read leaves nothing behind
    run_count_ = ReadRun(slot, wanted);
  }
  return Held(slot);
}

}  // namespace dbe

// The buffer cache's test fixture: a table file of 16-byte buffers over a memory file that
// counts and records every read and write and fails them on request.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/file_io_guard.h"
#include "dbengine/core/files/memory_file.h"
#include "memory_table_fixture.h"

namespace dbe {

constexpr std::int32_t kSize = 16;   // bytes per buffer
constexpr std::int64_t kOffset = 8;  // header bytes before buffer 1

struct Transfer {
  std::int64_t position;
  std::int32_t count;
  friend bool operator==(const Transfer&, const Transfer&) = default;
};

// A memory file that records where each read and write happened.
class CountingFile : public TMemoryFile {
 public:
  using TMemoryFile::TMemoryFile;

  std::int64_t Seek(std::int32_t handle_id, std::uint16_t origin, std::int64_t offset) override {
    position = TMemoryFile::Seek(handle_id, origin, offset);
    return position;
  }
  std::int32_t Read(std::int32_t handle_id, void* buffer, std::int32_t count) override {
    reads.push_back({position, count});
    const std::int32_t got = TMemoryFile::Read(handle_id, buffer, count);
    position += got;
    return got;
  }
  std::int32_t Write(std::int32_t handle_id, const void* buffer, std::int32_t count) override {
    writes.push_back({position, count});
    if (writes_until_failure == 0) return -1;
    if (writes_until_failure > 0) --writes_until_failure;
    if (fail_writes) return -1;
    if (position + count > size_limit) {
      // As a full disk: what fits is written, and the write comes back short.
      count = static_cast<std::int32_t>(std::max<std::int64_t>(0, size_limit - position));
    }
    const std::int32_t put = TMemoryFile::Write(handle_id, buffer, count);
    position += put;
    return put;
  }

  bool Flush(std::int32_t) override { return !fail_flush; }
  // As a file of the system does, when told to: the pieces come as one write (the base joins
  // them), so that what is recorded and what fails stays as for a plain write.
  std::int32_t WriteGathered(std::int32_t handle_id,
                             std::span<const TWritePiece> pieces) override {
    ++gathered_writes;
    return TMemoryFile::WriteGathered(handle_id, pieces);
  }
  bool WritesGathered() const override { return gathers; }
  // As a file of the system with a submission ring, when told to: each part read where it
  // lies, and recorded.
  bool ReadScattered(std::int32_t handle_id, std::span<TPositionedRead> parts) override {
    if (!scatters) return false;
    for (TPositionedRead& part : parts) {
      scattered_reads.push_back({part.offset, static_cast<std::int32_t>(part.count)});
      TMemoryFile::Seek(handle_id, kFromBeginning, part.offset);
      part.got = TMemoryFile::Read(handle_id, part.buffer, static_cast<std::int32_t>(part.count));
    }
    return true;
  }

  std::int64_t position = 0;
  std::vector<Transfer> reads;
  std::vector<Transfer> writes;
  bool fail_writes = false;
  bool fail_flush = false;
  std::int64_t size_limit = INT64_MAX;  // writes past it fall short
  std::int32_t writes_until_failure = -1;  // >= 0: so many more writes succeed, then none
  bool gathers = false;      // takes the writes of pieces a file of the system takes
  bool scatters = false;     // reads scattered parts at once, as a file of the system can
  std::vector<Transfer> scattered_reads;
  int gathered_writes = 0;  // writes of pieces
};

// Units that fail their own checks, as a damaged page does when loaded and a page that cannot
// be encoded does when saved.
constexpr std::uint8_t kDamagedByte = 0xBD;  // on disk: loading raises
constexpr std::uint8_t kUnsavableByte = 0xDE;  // in the cache: saving raises

class CheckedBuffer : public TBuffer {
 public:
  using TBuffer::TBuffer;

  void LoadFrom(const std::uint8_t* source) override {
    if (source[0] == kDamagedByte && PinCount == 0 && !Modified && !Keep) Owner.RaiseCorrupt();
    TBuffer::LoadFrom(source);
  }
  void SaveTo(std::uint8_t* destination) override {
    if (Data()[0] == kUnsavableByte) Owner.RaiseCorrupt();
    TBuffer::SaveTo(destination);
  }
};

// A table file with 16-byte buffers after an 8-byte header; its geometry is set by the test.
class TestFile : public TBufferedFile {
 public:
  using TBufferedFile::TBufferedFile;

  std::unique_ptr<TBuffer> NewBuffer() override { return std::make_unique<CheckedBuffer>(*this); }
  [[noreturn]] void RaiseCorrupt() override {
    Engine().RaiseError(LEDRA_FILECORRUPT, {.TableName = GetTableName()});
  }
  void CheckGrowth() override {}
  void CountNewBuffer() override { ++last_buffer; }
  std::int32_t GetMaxBuffers() override { return max_buffers; }
  std::int32_t GetReserveCount() override { return reserve; }
  std::int32_t GetBufferSize() override { return kSize; }
  std::int32_t GetBufferDataSize() override { return kSize; }
  std::int64_t GetDataOffset() override { return kOffset; }
  std::int32_t GetLastBufferNumber() override { return last_buffer; }
  std::int32_t GetChangeCount() override { return 0; }
  std::int32_t GetSearchDepth() override { return 2; }
  std::int32_t GetGrowBy() override { return 4; }
  std::int32_t GetReadAheadCount(TDataCursor*, std::uint8_t) override { return read_ahead; }
  std::int32_t GetSequentialReadAhead() override { return sequential; }
  bool LoadsReadAheadOnDemand() const override { return on_demand; }
  bool KeepsWrittenImages() override { return keeps_written_images; }
  bool LoadsChangeReadArea() const override { return loads_change_area; }
  // Reads the header's bytes, as a real file does, and keeps them in header_bytes.
  void ReadHeader() override {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, 0);
    ReadBuffer(header_bytes.data(), static_cast<std::int32_t>(header_bytes.size()), false);
    NoteHeadBytes(0, header_bytes.data(), static_cast<std::int32_t>(header_bytes.size()));
  }
  bool WriteHeader(bool) override { return false; }
  void MarkHeaderChanged() override {}
  bool VerifyHeader(TDataCursor*) override { return true; }
  bool RepairHeader(TDataCursor*) override { return true; }
  bool HeaderChanged() override { return false; }
  bool CursorTableChanged(TDataCursor*) override {
    ++change_tests;
    return table_changed;
  }
  // The buffer count stands for the header a write operation keeps.
  void SaveHeaderState(std::any& state) const override { KeepHeaderState(state, last_buffer); }
  void RestoreHeaderState(const std::any& state) override {
    last_buffer = std::any_cast<std::int32_t>(state);
  }

  std::int32_t max_buffers = 3;
  std::int32_t reserve = 1;
  std::int32_t last_buffer = 0;
  std::int32_t read_ahead = 1;
  std::int32_t sequential = 1;
  bool on_demand = false;
  bool keeps_written_images = true;  // real files keep them for page-sized buffers only
  bool loads_change_area = false;    // as an encrypted file's pages are decrypted in place
  std::array<std::uint8_t, kOffset> header_bytes{};
  bool table_changed = false;
  int change_tests = 0;
};

class BufferedFileTest : public MemoryTableTest {
 protected:
  BufferedFileTest() {
    // Buffer n holds the byte n throughout on disk.
    const std::int32_t handle = disk_.CreateFile();
    std::vector<std::uint8_t> bytes(kOffset + 20 * kSize, 0xEE);
    for (int n = 1; n <= 20; ++n) std::memset(&bytes[kOffset + (n - 1) * kSize], n, kSize);
    disk_.Write(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    disk_.reads.clear();
    disk_.writes.clear();
    file_.File = &disk_;
    file_.Handle = handle;
    file_.Opened = true;
    file_.last_buffer = 20;
    file_.ResetBuffers();
  }
  ~BufferedFileTest() override {
    // The fake is not in the engine's registry: detach it instead of closing it there.
    file_.ClearBuffers();
    file_.File = nullptr;
    file_.Handle = 0;
    file_.Opened = false;
  }

  TBuffer* Get(std::int32_t n, bool read_ahead = false, std::uint8_t direction = 0) {
    TBuffer* buffer = nullptr;
    EXPECT_TRUE(file_.GetBuffer(nullptr, 0, n, read_ahead, direction, buffer));
    return buffer;
  }
  // Takes, reads and releases buffer n.
  void Touch(std::int32_t n) { file_.ReleaseBuffer(Get(n)); }
  void Modify(std::int32_t n, std::uint8_t value) {
    TBuffer* buffer = Get(n);
    std::vector<std::uint8_t> data(kSize, value);
    buffer->SetData(data.data());
    file_.ReleaseBuffer(buffer);
  }
  // A cached buffer filled with one byte (Modify's), and whether it is marked modified.
  struct TCachedFill {
    std::int32_t number;
    std::uint8_t byte;
    bool modified;
  };
  void ExpectCached(std::initializer_list<TCachedFill> rows) {
    for (const TCachedFill& row : rows) {
      SCOPED_TRACE(row.number);
      const TBuffer* buffer = file_.FindCached(row.number);
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(buffer->Data()[0], row.byte);
      EXPECT_EQ(buffer->Data()[kSize - 1], row.byte);
      EXPECT_EQ(buffer->Modified, row.modified);
    }
  }
  std::vector<std::int32_t> Recency() const {
    std::vector<std::int32_t> numbers;
    for (TBuffer* b = file_.Head(); b != nullptr; b = b->Next) numbers.push_back(b->Number);
    return numbers;
  }
  static std::int64_t Position(std::int32_t n) { return kOffset + (n - 1) * kSize; }
  // The whole file as it lies on the disk.
  std::vector<std::uint8_t> DiskBytes() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(disk_.GetSize()));
    disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, 0);
    disk_.Read(file_.Handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }
  // Empties the cache and puts the disk back as bytes (DiskBytes' copy): a table's next row
  // starts from the fixture's file.
  void RestoreDisk(const std::vector<std::uint8_t>& bytes) {
    file_.ClearBuffers();
    file_.last_buffer = 20;
    disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, 0);
    disk_.Write(file_.Handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    disk_.Write(file_.Handle, nullptr, 0);
  }
  // Puts buffer n on the disk as kSize bytes of the value, beneath the cache.
  void WriteBlock(std::int32_t n, std::uint8_t value) {
    const std::vector<std::uint8_t> bytes(kSize, value);
    disk_.Seek(file_.Handle, TBaseFile::kFromBeginning, Position(n));
    disk_.Write(file_.Handle, bytes.data(), kSize);
  }
  // Each step that ends a read area: after fill() read one holding buffer 5 with a cache of
  // max_buffers, and the step, read_5() (buffer 5's first byte) reads the file again and gives
  // its current bytes. other_read reads buffers the area does not hold.
  void CheckWhatEndsTheReadArea(std::int32_t max_buffers, const std::function<void()>& fill,
                                const std::function<void()>& other_read,
                                const std::function<int()>& read_5) {
    struct Row {
      const char* name;
      std::function<void()> step;
    };
    const Row rows[] = {
        {"a flush writes", [this] {
           Modify(3, 0x33);  // loaded from the area, without a read
           EXPECT_TRUE(file_.FlushBuffers());
         }},
        {"the cache is cleared, as when another process wrote", [this] {
           file_.ClearBuffers();
         }},
        {"a read of other buffers", other_read},
        {"buffer 5 was handed out and evicted since", [this] {
           Touch(5);
           Touch(3);
           file_.max_buffers = 1;
           file_.TrimBuffers();
           EXPECT_EQ(file_.FindCached(5), nullptr);
         }},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      file_.ClearBuffers();
      file_.max_buffers = max_buffers;
      file_.ResetBuffers();
      fill();
      row.step();
      WriteBlock(5, 0x55);
      const std::size_t reads = disk_.reads.size();
      EXPECT_EQ(read_5(), 0x55);
      EXPECT_EQ(disk_.reads.size(), reads + 1);
      WriteBlock(5, 5);
    }
  }
  CountingFile disk_{engine_};
  TestFile file_{engine_, table_};
};

}  // namespace dbe

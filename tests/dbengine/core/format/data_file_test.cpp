// The data file on disk: the creation sequence byte for byte, the checks at open, verification
// and repair of damaged files, records through the cache (plain and encrypted), the free-slot
// chain and the lock regions.
#include "dbengine/core/format/data_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/record_prefix.h"
#include "table_file_harness.h"
#include "table_fixtures.h"

namespace dbe {
namespace {

using namespace table_fixtures;

// Gives each test one data file, opened through file_, and helpers that take slots, fill them and
// read them back through the cache. The helpers work on whatever file_ points to at the time, so a
// test that puts another TDataFile there can go on using them.
class DataFileTest : public TableFileHarness {
 protected:
  DataFileTest() { file_->FileName = PathOf(".dat"); }
  // A fatal assertion leaves a test early with the file still open, so closing is done here and
  // not left to the test bodies.
  ~DataFileTest() override {
    if (file_->Opened) file_->Close();
  }

  // The table's creation sequence for the data file.
  void Create(const std::vector<TFieldDescriptor>& fields, const TDataPassword* password = nullptr) {
    file_->CreateFile();
    ApplyTestHeaderInfo(file_->State());
    // The password and the header information that goes with it are set before
    // WriteFieldDescriptors, because an encrypted table's definitions reach the disk encrypted,
    // while its header stays readable.
    if (password != nullptr) {
      table_.Password.Assign(*password);
      file_->State().SetHeaderInfo(0, 1, 2, true, PasswordCheck(*password), "Clips", 512, 4096, 0);
    }
    file_->SetFieldDescriptors(fields);
    file_->WriteHeader(true);
    file_->WriteFieldDescriptors();
    file_->ResetBuffers();
  }

  // Takes count slots and writes "<text><n>" into the first field of each.
  void AppendRecords(int count, const std::string& text) {
    // ASSERT_TRUE returns from this helper only, not from the test that called it, which is why
    // the helper returns void.
    for (int n = 0; n < count; ++n) {
      TRecord* record = nullptr;
      ASSERT_TRUE(file_->TakeFreeRecord(nullptr, record));
      record->SetStatus(kRecordActive);
      record->SetRecordID(file_->State().AdvanceRecordID());
      // The text carries the slot's number and not the loop's count, so a later read can tell from
      // the text alone whether it got the right slot, even when the slots did not start at 1.
      const std::string value = text + std::to_string(record->Number);
      // The first field's value begins at byte 25 of the slot with a byte set to 1, and its text
      // follows at byte 26, where FieldText looks for it.
      record->Data()[25] = 1;
      std::memcpy(record->Data() + 26, value.data(), value.size());
      file_->State().IncRecordCount();
      file_->ReleaseBuffer(record);
    }
    // Records are flushed before the header that counts them; WriteHeader comes last because each
    // slot taken and each IncRecordCount has changed the header state.
    file_->FlushBuffers();
    file_->WriteHeader(false);
  }

  // The pin is given back before the reference is returned, so the reference holds only while the
  // cache keeps that buffer. A caller that reads other slots in between has to pin the record
  // itself.
  TRecord& Read(std::int32_t number) {
    TBuffer* buffer = nullptr;
    EXPECT_TRUE(file_->GetBuffer(nullptr, 0, number, false, 0, buffer));
    file_->ReleaseBuffer(buffer);
    return *static_cast<TRecord*>(buffer);
  }

  // The slot stays pinned while PutFreeRecord changes it. The change and the new chain head stay
  // in memory until the caller flushes the buffers and writes the header.
  void Free(std::int32_t number, bool query_result) {
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(file_->GetBuffer(nullptr, 0, number, false, 0, buffer));
    file_->PutFreeRecord(*static_cast<TRecord*>(buffer), query_result);
    file_->ReleaseBuffer(buffer);
  }

  // Reads up to the first zero byte, so it relies on the bytes behind the text being zero, as they
  // are in a slot newly taken after the last one.
  std::string FieldText(TRecord& record) {
    return std::string(reinterpret_cast<const char*>(record.Data() + 26));
  }

  // Drops the state held in memory, so that what follows sees the header and definitions as they
  // were stored.
  void Reopen() {
    file_->Close();
    file_->Open();
  }

  // The engine and table come from the base class, which is built before this member and destroyed
  // after it, so the file can use both for its whole life.
  std::unique_ptr<TDataFile> file_ = std::make_unique<TDataFile>(engine_, table_);
};

TEST_F(DataFileTest, CreationWritesGoldenBytes) {
  struct Row {
    const char* name;
    std::vector<TFieldDescriptor> fields;
  } rows[] = {{"one-field table", OneFieldTableFields()}, {"clip table", ClipTableFields()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(row.fields);
    const Bytes disk = DiskBytes(PathOf(".dat"));
    // The bytes on disk are checked twice: against an image the header code builds without a file,
    // and against golden bytes. A fault shared by both writers would pass the first check but not
    // the second.
    TDataFileHeader pure;
    EXPECT_EQ(disk, PureDataFileBytes(pure, row.fields, engine_.SignatureDigest()));
    if (row.fields.size() == 1) {
      ExpectGoldenBytes(disk, OneFieldTableGoldenBytes(engine_.SignatureDigest()));
    } else {
      ExpectClipTableBytes(disk);
    }
    EXPECT_DOUBLE_EQ(file_->State().LastUpdate(), kNoon20261212);
    Reopen();
    EXPECT_EQ(file_->State().Fields(), row.fields);
    // Records start behind the definitions, 768 bytes for each field: 512 + 768 = 1280 for the
    // one-field table.
    EXPECT_EQ(file_->GetDataOffset(), 512 + 768 * static_cast<std::int64_t>(row.fields.size()));
    EXPECT_TRUE(file_->VerifyHeader(nullptr));
    file_->Close();
  }
}

TEST_F(DataFileTest, OpenRefusesForeignAndShortFilesNamingTheTable) {
  Create(OneFieldTableFields());
  file_->Close();
  const Bytes sound = DiskBytes(PathOf(".dat"));
  // The cut at 100 ends inside the header, and the cut at 600 leaves the header whole but only 88
  // of the 768 definition bytes, so the two rows fail at different reads. A null message means
  // that only the code and the table name are compared.
  struct Row {
    const char* name;
    std::size_t offset;  // the byte changed, or the size the file is cut to
    std::uint8_t value;
    bool cut;
    TErrorCode code;
    const char* message;
  } rows[] = {
      {"older format", 8, 5, false, 12035, "The table 'Clips' is not the correct version"},
      {"newer format", 8, 7, false, 12036, "The table or backup file 'Clips' is not valid"},
      {"foreign signature", 9, 0x00, false, 12036, nullptr},
      {"1025 fields", 48, 0x04, false, 8961, "Header information corrupt in the table 'Clips'"},
      {"header cut short", 100, 0, true, 9217, nullptr},
      {"definitions cut short", 600, 0, true, 9217, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the sound bytes again, so damage does not add up from row to row.
    Bytes damaged = sound;
    if (row.cut) {
      damaged.resize(row.offset);
    } else {
      // Offset 9 ignores the row's value and inverts the byte instead, which is certain to differ
      // from the signature stored there.
      damaged[row.offset] = row.offset == 9 ? static_cast<std::uint8_t>(~sound[9]) : row.value;
    }
    WriteDisk(PathOf(".dat"), damaged);
    const ELEDRAEngineError error = ErrorOf([&] { file_->Open(); });
    EXPECT_EQ(error.ErrorCode(), row.code);
    EXPECT_EQ(error.ErrorTableName(), "Clips");
    if (row.message != nullptr) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr(row.message));
    }
    file_->Close();  // a refused open leaves the file for its table to close
  }
}

TEST_F(DataFileTest, VerifyAndRepairMendDamagedFiles) {
  // Slots are 40 bytes and four are written, 160 bytes in all. Cutting 10 leaves 150, that is 3
  // whole slots and 30 odd bytes, so the repair reports both the alignment and the count and keeps
  // 3 slots. Three stray bytes leave the count right, so only the alignment is reported.
  struct Row {
    const char* name;
    std::int64_t size_change;  // bytes added (stray tail) or cut (truncation) on disk
    std::int32_t next_record;  // stored next record slot, 0 = as written
    std::int32_t free_head;
    std::vector<std::string> lines;
    std::int32_t slots_after;
  } rows[] = {
      {"stray tail bytes", 3, 0, 0,
       {"Physical records not aligned on even record size boundaries"}, 4},
      {"truncated in the last record", -10, 0, 0,
       {"Physical records not aligned on even record size boundaries",
        "Physical record count not correct"}, 3},
      {"record count beyond the file", 0, 9, 0, {"Physical record count not correct"}, 4},
      {"free head beyond the file", 0, 0, 7, {"Invalid next free record pointer"}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(OneFieldTableFields());
    AppendRecords(4, "r");
    if (row.next_record != 0 || row.free_head != 0) {
      // Another writer's damaged header, seen at the next read of the header.
      Bytes disk = DiskBytes(PathOf(".dat"));
      // Only the low byte of each little-endian number is replaced; the stored values are small,
      // so the whole number becomes 9 or 7, both beyond the four slots of the file.
      if (row.next_record != 0) disk[29] = static_cast<std::uint8_t>(row.next_record);
      if (row.free_head != 0) disk[25] = static_cast<std::uint8_t>(row.free_head);
      WriteDisk(PathOf(".dat"), disk);
    }
    const std::int64_t sound_size = 512 + 768 + 4 * 40;
    std::filesystem::resize_file(PathOf(".dat"), static_cast<std::uintmax_t>(sound_size + row.size_change));
    // The cached records and the header state in memory predate the damage; both are replaced so
    // that the checks judge what is on disk now.
    file_->ClearBuffers();
    file_->ReadHeader();
    EXPECT_EQ(CodeOf([&] { file_->VerifyHeader(nullptr); }), 8961);

    std::vector<std::string> log;
    const THeaderLog collect = [&](const std::string& line) { log.push_back(line); };
    // Verifying only lists the faults: the result is false, the lines lack the "error fixed"
    // ending and the file keeps its size.
    EXPECT_FALSE(file_->RepairHeader(true, collect));
    EXPECT_EQ(log, row.lines);
    // The cast picks the overload that takes a cursor; it must cut nothing either, as the size
    // check below shows.
    EXPECT_FALSE(file_->RepairHeader(static_cast<TDataCursor*>(nullptr))) << "verifies only";
    EXPECT_EQ(DiskSize(PathOf(".dat")), sound_size + row.size_change) << "verifying cuts nothing";

    log.clear();
    // False means that faults were found, even though this call mends them. The log is emptied
    // first so that it holds only the lines of the mending run.
    EXPECT_FALSE(file_->RepairHeader(false, collect));
    std::vector<std::string> fixed;
    for (const std::string& line : row.lines) fixed.push_back(line + ", error fixed");
    EXPECT_EQ(log, fixed);
    const std::int64_t mended_size = 512 + 768 + std::int64_t{row.slots_after} * 40;
    EXPECT_EQ(DiskSize(PathOf(".dat")), mended_size);
    // The mended header is written before the reopen; otherwise Open would read back the damaged
    // numbers that the row put on disk.
    EXPECT_TRUE(file_->WriteHeader(false));
    EXPECT_TRUE(file_->WriteFieldDescriptors());
    Reopen();
    EXPECT_TRUE(file_->VerifyHeader(nullptr));
    EXPECT_EQ(file_->GetLastBufferNumber(), row.slots_after);
    // Reading the last kept slot shows that the cut fell behind it: after the truncation this is
    // slot 3 with "r3".
    EXPECT_EQ(FieldText(Read(row.slots_after)), 'r' + std::to_string(row.slots_after));
    file_->Close();
  }
}

TEST_F(DataFileTest, ANegativeSlotCountIsRefusedUntilRepaired) {
  Create(OneFieldTableFields());
  AppendRecords(2, "r");
  file_->Close();
  Bytes disk = DiskBytes(PathOf(".dat"));
  // Byte 32 is the top byte of the little-endian number that starts at 29. Over a stored 2 it
  // gives 0x80000002, which is -2147483648 + 2.
  disk[32] = 0x80;  // next record slot -2147483646
  WriteDisk(PathOf(".dat"), disk);
  file_->Open();
  TBuffer* buffer = nullptr;
  EXPECT_EQ(CodeOf([&] { file_->GetBuffer(nullptr, 0, 1, false, 0, buffer); }), 8962);
  TRecord* record = nullptr;
  EXPECT_EQ(CodeOf([&] { file_->TakeFreeRecord(nullptr, record); }), 8962);
  // The count is found again from the file's size: 1360 bytes less the 1280 before the records
  // leave 80, or 2 slots of 40. Until then both reading a slot and taking one are refused.
  EXPECT_FALSE(file_->RepairHeader(false, nullptr));
  EXPECT_EQ(file_->GetLastBufferNumber(), 2);
  EXPECT_EQ(FieldText(Read(2)), "r2");
}

TEST_F(DataFileTest, RepairPutsBackTheFormatOfAReReadHeader) {
  Create(OneFieldTableFields());
  Bytes disk = DiskBytes(PathOf(".dat"));
  disk[8] = 5;
  WriteDisk(PathOf(".dat"), disk);
  // ReadHeader takes the older format number without refusing it, unlike Open, so the repair has
  // to put the right one back before the header is written; if it did not, the Open at the end
  // would fail.
  file_->ReadHeader();
  EXPECT_TRUE(file_->RepairHeader(false, nullptr)) << "the format byte is no reported fault";
  file_->WriteHeader(false);
  file_->Close();
  EXPECT_EQ(CodeOf([&] { file_->Open(); }), 0);
}

TEST_F(DataFileTest, RecordsRoundTripThroughTheCache) {
  session_.AddPassword("Secret");
  const TDataPassword* password = session_.FindPassword("Secret");
  struct Row {
    const char* name;
    const TDataPassword* password;
  } rows[] = {{"plain", nullptr}, {"encrypted", password}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Create(OneFieldTableFields(), row.password);
    AppendRecords(3, "value");
    // With the cache emptied, the reads below have to fetch the records from disk, and decrypt
    // them in the encrypted row.
    file_->ClearBuffers();
    for (std::int32_t n = 1; n <= 3; ++n) {
      TRecord& record = Read(n);
      EXPECT_EQ(FieldText(record), "value" + std::to_string(n));
      EXPECT_EQ(record.GetRecordID(), n);
      EXPECT_EQ(record.PrefixValue(), n) << "an allocated slot carries its own number";
      EXPECT_FALSE(record.Modified);
    }

    const Bytes disk = DiskBytes(PathOf(".dat"));
    ASSERT_EQ(disk.size(), 512u + 768u + 3u * 40u);
    // Searches the bytes from the first offset up to but not including the second, which lets the
    // header, the definitions and the records be looked at apart.
    const auto has = [&](std::size_t from, std::size_t to, const std::string& text) {
      return std::search(disk.begin() + from, disk.begin() + to, text.begin(), text.end()) !=
             disk.begin() + to;
    };
    const bool plain = row.password == nullptr;
    EXPECT_TRUE(has(0, 512, "Clips")) << "the data header is never encrypted";
    EXPECT_EQ(disk[172], plain ? 0 : 1);
    // Bytes 512 to 1279 hold the single field's definition and the records follow from 1280. A
    // plain table shows both texts there, an encrypted one neither.
    EXPECT_EQ(has(512, 1280, "Name"), plain);
    EXPECT_EQ(has(1280, disk.size(), "value2"), plain);

    // Another table state of the session finds the password itself.
    file_->Close();
    // A new table object has no password assigned, so the reopened file must get it from the
    // session; table_ was given the password by Create and would hide a failure.
    TDataTable other(directory_, "Clips");
    TDataFile reopened(engine_, other);
    reopened.FileName = PathOf(".dat");
    reopened.Open();
    EXPECT_EQ(reopened.State().Fields(), OneFieldTableFields());
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(reopened.GetBuffer(nullptr, 0, 2, false, 0, buffer));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->Data() + 26)), "value2");
    reopened.ReleaseBuffer(buffer);
    reopened.Close();
  }
}

// Read-aheads through a cache smaller than the walk give each record's slot its own bytes: the
// buffers reused for them come whole (decrypted where the table is encrypted), unmodified, and a
// record the cache holds changed keeps its change while a run that covers it is read.
TEST_F(DataFileTest, ARunReadThroughASmallCacheGivesEveryRecordItsBytes) {
  session_.AddPassword("Secret");
  const TDataPassword* password = session_.FindPassword("Secret");
  constexpr std::int32_t kRecords = 300;
  struct Row {
    const char* name;
    std::int32_t cache_bytes;  // 1: a cache of one record
    bool exclusive;
    const TDataPassword* password;
    std::uint8_t direction;
  } rows[] = {
      {"one record, shared, forward", 1, false, nullptr, TBufferedFile::kForward},
      {"one record, exclusive, backward", 1, true, nullptr, TBufferedFile::kBackward},
      {"a few records, shared, encrypted", 2048, false, password, TBufferedFile::kForward},
      {"a few records, exclusive, encrypted, backward", 2048, true, password,
       TBufferedFile::kBackward},
      {"many records, shared", 1 << 20, false, nullptr, TBufferedFile::kForward},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The records are written with a roomy cache. The row's own limit is set after the reopen, and
    // ResetBuffers follows so that the walk starts under it.
    engine_.MaxDataBufferSize = 1 << 20;
    Create(OneFieldTableFields(), row.password);
    AppendRecords(kRecords, "value");
    Reopen();
    file_->Exclusive = row.exclusive;
    engine_.MaxDataBufferSize = row.cache_bytes;
    file_->ResetBuffers();
    // A changed record waits in the cache: the runs read over it leave it as it is.
    constexpr std::int32_t kChanged = 150;
    // Nothing else is read between this call and the pin below, so the reference stays good. The
    // pin then holds the changed record in the cache through the whole walk, even where the cache
    // has room for one record only.
    TRecord& changed = Read(kChanged);
    changed.Data()[26] = 'V';
    changed.Modified = true;
    TBuffer* pinned = nullptr;
    ASSERT_TRUE(file_->GetBuffer(nullptr, 0, kChanged, false, 0, pinned));

    const bool forward = row.direction == TBufferedFile::kForward;
    for (std::int32_t step = 0; step < kRecords; ++step) {
      // Backward, step 0 gives slot 300 and step 299 gives slot 1, so both directions visit each
      // slot once.
      const std::int32_t n = forward ? step + 1 : kRecords - step;
      TBuffer* buffer = nullptr;
      ASSERT_TRUE(file_->GetBuffer(nullptr, 0, n, true, row.direction, buffer));
      auto& record = *static_cast<TRecord*>(buffer);
      // The disk still holds "value150" while the cache holds "Value150". A run that copied its
      // bytes over the cached record would bring back the small letter.
      const std::string expected =
          (n == kChanged ? std::string("Value") : std::string("value")) + std::to_string(n);
      EXPECT_EQ(FieldText(record), expected) << "record " << n;
      EXPECT_EQ(record.GetRecordID(), n);
      EXPECT_EQ(record.PrefixValue(), n);
      EXPECT_EQ(record.Modified, n == kChanged);
      file_->ReleaseBuffer(buffer);
    }
    // Fewer buffers than records proves that the walk did reuse some; without this check a cache
    // that simply grew would pass as well.
    if (row.cache_bytes < (1 << 20)) {
      EXPECT_LT(file_->BufferCount(), kRecords) << "the walk reused buffers";
    }
    file_->ReleaseBuffer(pinned);
    file_->Close();
  }
}

// The file stages a run of slots without zeroing the area first: each record covers its slot.
TEST_F(DataFileTest, ARecordSavesEveryByteOfItsSlot) {
  Create(OneFieldTableFields());
  AppendRecords(1, "value");
  TRecord& record = Read(1);
  // The area is filled with 0xCC first, so a byte that SaveTo skipped would keep that value and
  // differ from the record's own.
  std::vector<std::uint8_t> staged(static_cast<std::size_t>(file_->GetBufferSize()), 0xCC);
  record.SaveTo(staged.data());
  EXPECT_TRUE(std::equal(staged.begin(), staged.end(), record.Data()));
}

// A data file that counts what it reads from the disk and notes where each write lands.
class CountingDataFile : public TDataFile {
 public:
  struct Write {
    std::int64_t offset;
    std::int32_t count;
  };
  using TDataFile::TDataFile;
  // Counts calls, not bytes, so a run of many slots read at once adds one. The largest request is
  // kept to show how long the runs grew.
  std::int32_t ReadBuffer(void* buffer, std::int32_t count, bool no_raise) override {
    ++reads;
    largest_read = std::max(largest_read, count);
    return TDataFile::ReadBuffer(buffer, count, no_raise);
  }
  void WriteBuffer(const void* buffer, std::int32_t count) override {
    // A seek by 0 from the current position reports the offset without moving. It has to come
    // before the base call, which moves the position on by what it writes.
    writes.push_back({Seek(TBaseFile::kFromCurrent, 0), count});
    TDataFile::WriteBuffer(buffer, count);
  }
  std::int64_t reads = 0;
  std::int32_t largest_read = 0;
  std::vector<Write> writes;
};

TEST_F(DataFileTest, SmallRecordsReadInFileOrderComeInRunsOfUpTo64KB) {
  engine_.MaxDataBufferSize = 16 << 20;  // the cache holds every record
  auto counting = std::make_unique<CountingDataFile>(engine_, table_);
  // The reference keeps the counters within reach after the pointer moves into file_, whose type
  // knows only TDataFile. The name is copied before that move, because the assignment destroys the
  // file that held it.
  CountingDataFile& file = *counting;
  counting->FileName = file_->FileName;
  file_ = std::move(counting);
  Create(OneFieldTableFields());
  constexpr std::int32_t kRecords = 5000;
  AppendRecords(kRecords, "r");
  Reopen();
  const std::int32_t record_size = file.GetBufferSize();
  // A full run must be longer than 32 records, or the bound on the number of reads could not tell
  // the growing runs from short ones of fixed length.
  ASSERT_GT(TDataFile::kSequentialReadBytes / record_size, 32);
  // The counter starts again after the reopen, so only the walk is measured and not the reading of
  // the header and definitions.
  file.reads = 0;
  for (std::int32_t n = 1; n <= kRecords; ++n) {
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(file.GetBuffer(nullptr, 0, n, true, TBufferedFile::kForward, buffer));
    file.ReleaseBuffer(buffer);
    ASSERT_EQ(FieldText(*static_cast<TRecord*>(buffer)), "r" + std::to_string(n));
  }
  // The runs double from one record up to 64 KB: a dozen reads, not one per 32 records.
  const std::int32_t run = TDataFile::kSequentialReadBytes / record_size;
  EXPECT_EQ(file.largest_read, run * record_size);
  EXPECT_LE(file.reads, 12 + kRecords / run);
}

// Deleting many slots and flushing once (a delete statement's interval) writes the slots in
// number order, each once, in runs as long as the write slices allow, whatever order the slots
// were freed in: the bytes on disk equal those of the same deletes flushed one slot at a time.
TEST_F(DataFileTest, ManyFreedSlotsFlushInNumberOrderEachOnce) {
  engine_.MaxDataBufferSize = 16 << 20;  // the cache holds every record
  constexpr std::int32_t kRecords = 1000;
  struct Row {
    const char* name;
    std::vector<std::int32_t> order;  // the slots freed, in this order
    bool in_operation;                // freed inside a write operation that keeps pre-images
  };
  std::vector<std::int32_t> ascending(kRecords);
  std::iota(ascending.begin(), ascending.end(), 1);
  const std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
  // Gives 1, 3, 5 up to 999 and then 2, 4 up to 1000: neighbours on disk are freed far apart in
  // time, so only sorting at the flush can join them into runs.
  std::vector<std::int32_t> odd_then_even;
  for (const std::int32_t start : {1, 2}) {
    for (std::int32_t n = start; n <= kRecords; n += 2) odd_then_even.push_back(n);
  }
  const std::vector<std::int32_t> every_third = {3, 300, 6, 999, 9, 600};
  const Row rows[] = {
      {"ascending", ascending, false},
      {"ascending_in_an_operation", ascending, true},
      {"descending", descending, false},
      {"odd_then_even_in_an_operation", odd_then_even, true},
      {"a_few_apart", every_third, false},
  };
  // Closes the current file and puts a new one with 1000 records in its place. The result refers
  // to the object file_ owns, so the next call ends its life; that is why the loop closes the
  // reference file first and afterwards uses only its path.
  const auto build = [&](const std::string& path) -> CountingDataFile& {
    if (file_->Opened) file_->Close();
    auto counting = std::make_unique<CountingDataFile>(engine_, table_);
    CountingDataFile& file = *counting;
    counting->FileName = path;
    file_ = std::move(counting);
    Create(OneFieldTableFields());
    AppendRecords(kRecords, "r");
    Reopen();
    return file;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // What today's one-slot flushes leave on disk.
    const std::string reference_path = PathOf(std::string(".") + row.name + ".ref");
    CountingDataFile& reference = build(reference_path);
    // Free acts on file_, which build has just made the reference file. Flushing after each slot
    // leaves nothing to sort, which makes its bytes a measure for the single flush.
    for (const std::int32_t slot : row.order) {
      Free(slot, false);
      reference.FlushBuffers();
    }
    reference.WriteHeader(false);
    reference.Close();

    CountingDataFile& file = build(PathOf(std::string(".") + row.name + ".dat"));
    const std::int64_t data_offset = file.GetDataOffset();
    const std::int64_t size = file.GetBufferSize();
    // Drops the writes noted while the file was built, so only those of the frees and their flush
    // are judged.
    file.writes.clear();
    // Opened before the first slot changes and committed only after the flush, so the whole batch
    // is written while the operation still keeps its pre-images.
    if (row.in_operation) file.BeginPreImages();
    for (const std::int32_t slot : row.order) Free(slot, false);
    file.FlushBuffers();
    if (row.in_operation) file.CommitPreImages();
    file.WriteHeader(false);
    // Each freed slot becomes the chain's head, so the last one freed stands there: sorting the
    // writes must not reorder the chain.
    EXPECT_EQ(file.State().Header().FirstFreeRecord, row.order.back());

    std::vector<std::int32_t> sorted = row.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> written;  // every slot a write covers, in write order
    std::size_t data_writes = 0;
    for (const CountingDataFile::Write& write : file.writes) {
      if (write.offset < data_offset) continue;  // the header
      ++data_writes;
      ASSERT_EQ((write.offset - data_offset) % size, 0);
      ASSERT_EQ(write.count % size, 0);
      // Turns an offset back into a slot number counted from 1: the start of the data gives slot
      // 1, and 80 bytes further on gives slot 3.
      const auto first = static_cast<std::int32_t>((write.offset - data_offset) / size + 1);
      for (std::int32_t n = 0; n < write.count / size; ++n) written.push_back(first + n);
    }
    // Slots between freed ones go in only as bridges of a run; each slot once, ascending.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(std::adjacent_find(written.begin(), written.end()), written.end());
    EXPECT_TRUE(std::includes(written.begin(), written.end(), sorted.begin(), sorted.end()));
    // Only with all slots freed is the number of writes certain: they form one unbroken run, cut
    // into slices, and the last, shorter slice is counted by rounding up. With gaps it would
    // depend on which slots are bridged.
    if (sorted.size() == static_cast<std::size_t>(kRecords)) {
      const std::int64_t per_slice =
          static_cast<std::int64_t>(TBufferedFile::kWriteSliceBytes) / size;
      EXPECT_EQ(static_cast<std::int64_t>(data_writes), (kRecords + per_slice - 1) / per_slice);
    }
    file.Close();
    // Compared after both files are closed, so the chain links in the slots and the head in the
    // header are covered too.
    EXPECT_EQ(DiskBytes(file.FileName), DiskBytes(reference_path));
  }
}

// Adds the password to the session on the first request and refuses further ones, so an open that
// is not content with it ends instead of asking on. Refused requests are counted as well, so a
// count of 1 shows that a single request was enough.
struct PasswordAsker {
  TDataSession* session;
  int asked = 0;
  static bool Ask(void* user_data) {
    auto* asker = static_cast<PasswordAsker*>(user_data);
    if (++asker->asked > 1) return false;
    asker->session->AddPassword("Secret");
    return true;
  }
};

TEST_F(DataFileTest, AnEncryptedTableNeedsItsPassword) {
  session_.AddPassword("Secret");
  Create(OneFieldTableFields(), session_.FindPassword("Secret"));
  file_->Close();
  // The session must not know the password any more. table_ still holds the one Create assigned,
  // so the attempt below uses a table of its own.
  session_.RemovePassword("Secret");

  TDataTable other(directory_, "Clips");
  TDataFile reopened(engine_, other);
  reopened.FileName = PathOf(".dat");
  const ELEDRAEngineError refused = ErrorOf([&] { reopened.Open(); });
  EXPECT_EQ(refused.ErrorCode(), 10498);
  EXPECT_THAT(refused.what(),
              ::testing::HasSubstr(
                  "Insufficient rights to the table 'Clips', a password is required"));
  // A refused open leaves the file to its caller, so it is closed before the same object tries
  // again with the callback in place.
  reopened.Close();

  PasswordAsker asker{&session_};
  session_.SetPasswordCallback(&asker, &PasswordAsker::Ask);
  reopened.Open();
  EXPECT_EQ(asker.asked, 1);
  EXPECT_EQ(reopened.State().Fields(), OneFieldTableFields());
  reopened.Close();
}

TEST_F(DataFileTest, FreedSlotsAreReusedLastFreedFirst) {
  Create(OneFieldTableFields());
  AppendRecords(10, "r");
  // A freed slot's prefix value names the slot that was the head before it: 4 gets 0, the end of
  // the chain, then 9 gets 4 and becomes the head.
  Free(4, false);
  Free(9, false);
  // Flushed before the cache is emptied, so the links checked next have been to the disk and back.
  file_->FlushBuffers();
  file_->ClearBuffers();
  EXPECT_EQ(file_->State().Header().FirstFreeRecord, 9);
  EXPECT_EQ(Read(9).PrefixValue(), 4);
  EXPECT_EQ(Read(4).PrefixValue(), 0);
  EXPECT_EQ(Read(4).GetRecordStatus(), kRecordDeleted);

  // The chain gives 9 and then 4; with it used up, the next take adds slot 11 behind the ten
  // written ones.
  const std::int32_t expected[] = {9, 4, 11};
  for (std::int32_t slot : expected) {
    TRecord* record = nullptr;
    ASSERT_TRUE(file_->TakeFreeRecord(nullptr, record));
    EXPECT_EQ(record->Number, slot);
    EXPECT_EQ(record->PrefixValue(), slot);
    record->SetStatus(kRecordActive);
    file_->ReleaseBuffer(record);
  }
  EXPECT_EQ(file_->State().Header().FirstFreeRecord, 0);

  Free(2, true);
  EXPECT_EQ(file_->State().Header().FirstFreeRecord, 0) << "a query result's slot is not reused";
}

// A take gives the chain's head, or else the slot after the file's last, whatever the cache
// holds: the slot comes pinned, its prefix value its own number; a chain slot keeps its deleted
// record's bytes, and a new slot is zeros after its prefix, never bytes a cached copy kept from
// an operation rolled back, a file cut back, or before another open's append.
TEST_F(DataFileTest, ASlotTakeGivesTheChainHeadOrTheSlotAfterTheLast) {
  // Each row's action starts from three written records, and the remaining members tell what the
  // next take must find, before anything is written into the slot.
  struct Row {
    const char* name;
    std::function<void()> before;  // after three records "r1".."r3" are written
    std::int32_t slot;
    std::uint8_t status;  // the slot's status byte as taken
    std::string text;     // the first field's text as taken: "" for a new slot
    std::int32_t next_free;  // the chain's head after the take
  };
  const auto write_slot = [this](const std::string& text) {
    TRecord* record = nullptr;
    ASSERT_TRUE(file_->TakeFreeRecord(nullptr, record));
    record->SetStatus(kRecordActive);
    record->Data()[25] = 1;
    std::memcpy(record->Data() + 26, text.data(), text.size());
    file_->ReleaseBuffer(record);
  };
  const Row rows[] = {
      {"end_of_file", [] {}, 4, 0, "", 0},
      {"free_chain", [this] { Free(2, false); }, 2, kRecordDeleted, "r2", 0},
      {"chain_of_two",
       [this] {
         Free(1, false);
         Free(3, false);
       },
       3, kRecordDeleted, "r3", 1},
      {"after_a_rollback",
       [&] {
         file_->BeginPreImages();
         write_slot("gone");
         file_->RollbackPreImages();
       },
       4, 0, "", 0},
      {"a_cached_copy_past_the_end",
       [&] {
         std::any header;
         // Putting back the saved header makes slot 3 the last again while the cache still holds a
         // changed slot 4. The next take gets number 4 and must not bring "stale" along.
         file_->SaveHeaderState(header);
         write_slot("stale");  // slot 4, modified and queued in the cache
         file_->RestoreHeaderState(header);
       },
       4, 0, "", 0},
      {"after_another_open_appends",
       [this] {
         // Opened again as a shared file, with a record cached, before the other open writes.
         file_->Close();
         file_->Open();
         EXPECT_EQ(FieldText(Read(3)), "r3");
         TDataTable other_table(directory_, "Clips");
         TDataFile other(engine_, other_table);
         other.FileName = PathOf(".dat");
         other.Open();
         for (int n = 0; n < 2; ++n) {
           TRecord* record = nullptr;
           ASSERT_TRUE(other.TakeFreeRecord(nullptr, record));
           record->SetStatus(kRecordActive);
           other.ReleaseBuffer(record);
         }
         other.FlushBuffers();
         other.WriteHeader(false);
         other.Close();
         // The other open has added slots 4 and 5. This file still knows three until it notices
         // the changed header, after which a take has to give 6; slot 4 would overwrite a record.
         EXPECT_TRUE(file_->HeaderChanged());
       },
       6, 0, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a new file, so a chain or an appended slot of one row cannot reach the next.
    std::filesystem::remove(PathOf(".dat"));
    Create(OneFieldTableFields());
    AppendRecords(3, "r");
    // An exception from the preparation is reported under the row's name and the loop goes on,
    // instead of ending the test with the other rows unchecked.
    try {
      row.before();
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
    TRecord* record = nullptr;
    ASSERT_TRUE(file_->TakeFreeRecord(nullptr, record));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Number, row.slot);
    EXPECT_EQ(record->PinCount, 1);
    EXPECT_EQ(record->PrefixValue(), row.slot);
    EXPECT_EQ(record->GetRecordStatus(), row.status);
    EXPECT_EQ(file_->State().Header().FirstFreeRecord, row.next_free);
    // A slot from the chain does not lengthen the file, so the last number stays 3; a new slot
    // raises it to its own number.
    EXPECT_EQ(file_->GetLastBufferNumber(), std::max(row.slot, 3));
    if (row.text.empty()) {
      const std::vector<std::uint8_t> after_prefix(record->Data() + kRecordPrefixSize,
                                                   record->Data() + 40);
      EXPECT_EQ(after_prefix, std::vector<std::uint8_t>(40 - kRecordPrefixSize, 0));
    } else {
      EXPECT_EQ(FieldText(*record), row.text);
    }
    EXPECT_EQ(file_->FindCached(row.slot), record) << "one cached copy per slot";
    // What reaches the disk is the taken slot: written with its own text, it reads back so.
    const std::string mine = "mine" + std::to_string(row.slot);
    record->Data()[25] = 1;
    // A slot from the chain still has its old text, so the field is cleared before the new one
    // goes in and nothing of the old can trail behind it.
    std::memset(record->Data() + 26, 0, 40 - 26);
    std::memcpy(record->Data() + 26, mine.data(), mine.size());
    file_->ReleaseBuffer(record);
    file_->FlushBuffers();
    file_->WriteHeader(false);
    file_->ClearBuffers();
    EXPECT_EQ(FieldText(Read(row.slot)), mine);
    // For slot 4 this is 1280 + 160 = 1440 bytes; a slot reused from the chain leaves the
    // three-slot size of 1400.
    EXPECT_EQ(DiskSize(PathOf(".dat")), 512 + 768 + 40 * std::int64_t{std::max(row.slot, 3)});
    file_->Close();
  }
}

// A batch's slots after the last take their images as given, prefix included, and zeros past
// shorter ones, even in buffers that held other records before; the flush writes them.
TEST_F(DataFileTest, ImagesAppendedAfterTheLastAreStoredWhole) {
  struct Row {
    const char* name;
    std::size_t image_bytes;  // of each 40-byte stride
    bool reused_buffers;      // the cache's buffers cleared for reuse first, their bytes left
  } rows[] = {{"whole images", 40, false}, {"shorter images", 30, false},
              {"shorter images, reused buffers", 30, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(PathOf(".dat"));
    Create(OneFieldTableFields());
    AppendRecords(3, "old record text");
    // Buffers cleared this way keep the bytes of the old records, so a tail that is not zeroed for
    // a 30-byte image would show here and could stay hidden in new buffers.
    if (row.reused_buffers) file_->ClearBuffersForReuse();
    Bytes images(2 * 40);
    // The images hold 1 to 80, so bytes differ within an image and between the two. With 30 of 40
    // bytes asked for, the last 10 of each stride are not zero and must not be stored.
    std::iota(images.begin(), images.end(), std::uint8_t{1});
    images[kStatusAt] = kRecordQueryWritten;
    // The result is the first slot used; the second image goes to the one behind it, slot 5.
    EXPECT_EQ(file_->AppendRecordImages(images, 40, row.image_bytes), 4);
    EXPECT_EQ(file_->GetLastBufferNumber(), 5);
    EXPECT_EQ(file_->State().Header().FirstFreeRecord, 0);
    Bytes expected;
    for (std::int32_t slot : {4, 5}) {
      const auto from = images.begin() + (slot - 4) * 40;
      // Builds what the slot should hold: the asked-for part of its stride, then zeros up to 40
      // bytes.
      Bytes image(from, from + static_cast<std::ptrdiff_t>(row.image_bytes));
      image.resize(40, 0);
      expected.insert(expected.end(), image.begin(), image.end());
      const TBuffer* record = file_->FindCached(slot);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->PinCount, 0);
      EXPECT_TRUE(record->Modified);
      EXPECT_EQ(Bytes(record->Data(), record->Data() + 40), image);
    }
    file_->FlushBuffers();
    file_->WriteHeader(false);
    const Bytes disk = DiskBytes(PathOf(".dat"));
    ASSERT_EQ(disk.size(), 512u + 768u + 5u * 40u);
    // The last 80 bytes of the file are slots 4 and 5, in the order of their images.
    EXPECT_EQ(Bytes(disk.end() - 80, disk.end()), expected);
    file_->Close();
  }
}

TEST_F(DataFileTest, ImagesAreNotAppendedWhileTheChainHoldsASlot) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  // Images go only behind the last slot, which would pass over the free slot 2. The call is
  // refused with nothing cached and the count unchanged.
  Free(2, false);
  const Bytes images(40, 7);
  EXPECT_EQ(CodeOf([&] { file_->AppendRecordImages(images, 40, 40); }), 8962);
  EXPECT_EQ(file_->GetLastBufferNumber(), 3);
  EXPECT_EQ(file_->FindCached(4), nullptr);
}

TEST_F(DataFileTest, ImagesThatCannotAllGoAreNotAppended) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  // Slot 4 alone would still fit under the limit, but two images need slot 5 as well. The whole
  // batch is refused, so not even the first image may be left behind.
  engine_.MaxRecords = 4;
  const Bytes images(2 * 40, 7);
  EXPECT_EQ(CodeOf([&] { file_->AppendRecordImages(images, 40, 40); }), 9479);
  EXPECT_EQ(file_->GetLastBufferNumber(), 3);
  EXPECT_EQ(file_->FindCached(4), nullptr);
}

// Slots appended inside a write operation leave the cache and the file again when it fails.
TEST_F(DataFileTest, ARollbackTakesAppendedImagesBack) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  file_->BeginPreImages();
  const Bytes images(2 * 40, 7);
  EXPECT_EQ(file_->AppendRecordImages(images, 40, 40), 4);
  file_->RollbackPreImages();
  EXPECT_EQ(file_->GetLastBufferNumber(), 3);
  EXPECT_EQ(file_->FindCached(4), nullptr);
  EXPECT_EQ(file_->FindCached(5), nullptr);
  // A changed buffer left over from the operation would be written here and make the file longer
  // than its three slots.
  file_->FlushBuffers();
  EXPECT_EQ(DiskSize(PathOf(".dat")), 512 + 768 + 3 * 40);
}

// Room for a run of slots is what the growth check asks of each slot of it.
TEST_F(DataFileTest, RoomForARunMatchesTheGrowthCheckOfItsLastSlot) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  const std::int64_t data_offset = 512 + 768;
  // With three slots in use, a limit of 10 records leaves room for 7 and not for 8. In bytes, ten
  // slots end at 1280 + 400 = 1680: a largest size of exactly that is enough, one byte less is
  // not.
  struct Row {
    const char* name;
    std::int32_t max_records;
    std::int64_t max_file_bytes;
    std::int32_t count;
    bool room;
  } rows[] = {
      {"far from both limits", 1000, std::int64_t{1} << 30, 50, true},
      {"up to the record limit", 10, std::int64_t{1} << 30, 7, true},
      {"one past the record limit", 10, std::int64_t{1} << 30, 8, false},
      {"up to the largest file", 1000, data_offset + 10 * 40, 7, true},
      {"one byte short of the largest file", 1000, data_offset + 10 * 40 - 1, 7, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine_.MaxRecords = row.max_records;
    engine_.MaxTableFileSize = row.max_file_bytes;
    EXPECT_EQ(file_->HasRoomFor(row.count), row.room);
  }
}

TEST_F(DataFileTest, ADamagedChainIsRefusedWith8962) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  // The file has three slots, none of them freed. Head 2 is in range but its record is active, 4
  // lies past the last slot, and -1 is no slot at all; the take must refuse each and leave the
  // pointer null.
  struct Row {
    const char* name;
    std::int32_t head;
  } rows[] = {{"head at a live record", 2}, {"head beyond the file", 4}, {"negative head", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    file_->State().SetFreeRecord(row.head);
    TRecord* record = nullptr;
    EXPECT_EQ(CodeOf([&] { file_->TakeFreeRecord(nullptr, record); }), 8962);
    EXPECT_EQ(record, nullptr);
  }
  EXPECT_EQ(FieldText(Read(2)), "r2") << "the live record is untouched";
}

TEST_F(DataFileTest, LockRegionsLieBeyondTheDataAndExcludeEachOther) {
  Create(OneFieldTableFields());
  // A second lock on a region is refused even to the same file object, so each successful lock
  // needs its own unlock. Record 5 lies beyond the empty table, which shows that a region does not
  // depend on the slot being there.
  EXPECT_TRUE(file_->LockRecordRegion(5));
  EXPECT_FALSE(file_->LockRecordRegion(5));
  EXPECT_FALSE(file_->LockTableRegion()) << "the table lock covers every record byte";
  EXPECT_TRUE(file_->LockSemaphoreRegion(1));
  EXPECT_FALSE(file_->LockSemaphoreRegion(1));
  // Semaphores are numbered from 1 to 1024, so 0 and 1025 are refused on both sides of the range,
  // as is record 0.
  EXPECT_FALSE(file_->LockSemaphoreRegion(0));
  EXPECT_FALSE(file_->LockSemaphoreRegion(1025));
  EXPECT_FALSE(file_->LockRecordRegion(0));
  // The record lock has to go before the table lock can be had; once the table is locked, other
  // records such as 7 are shut out too.
  EXPECT_TRUE(file_->UnlockRecordRegion(5));
  EXPECT_TRUE(file_->LockTableRegion());
  EXPECT_FALSE(file_->LockRecordRegion(7));
  EXPECT_TRUE(file_->UnlockTableRegion());
  EXPECT_TRUE(file_->UnlockSemaphoreRegion(1));
  EXPECT_EQ(DiskSize(PathOf(".dat")), 512 + 768) << "locks never grow the file";
}

TEST_F(DataFileTest, EmptyCutsBackToTheDefinitions) {
  Create(OneFieldTableFields());
  AppendRecords(3, "r");
  file_->State().SetLastAutoInc(5);
  // The cached records are dropped before the cut, so none of them is left to be written back
  // behind the definitions.
  file_->ClearBuffers();
  file_->Empty();
  file_->WriteHeader(false);
  EXPECT_EQ(DiskSize(PathOf(".dat")), 512 + 768);
  // The counts are read after a reopen, so they show what Empty and WriteHeader left on disk and
  // not just the state in memory.
  Reopen();
  EXPECT_EQ(file_->GetLastBufferNumber(), 0);
  EXPECT_EQ(file_->State().RecordCount(), 0);
  EXPECT_EQ(file_->State().LastAutoInc(), 0);
  EXPECT_EQ(file_->State().GetFreeRecord(), 1);
}

}  // namespace
}  // namespace dbe

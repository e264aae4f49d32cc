// Mutated headers, definition areas and blocks fed to every reader and check, and mutated data
// and BLOB files opened and read through the file classes: none may crash, read out of bounds or
// allocate without limit (the sanitizers watch); the file classes raise engine errors only.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data_file_fuzz_entry.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/data_file_header.h"
#include "dbengine/core/format/data_record.h"
#include "dbengine/core/format/record_prefix.h"
#include "table_file_harness.h"
#include "table_fixtures.h"

namespace dbe {
namespace {

// Builds the unmutated input: an encoded header followed directly by the definitions of a
// 20-character string and a BLOB field. The offsets are set by hand and have to match the field
// sizes: the string starts at 25, right after the record prefix, and takes 20 + 2 bytes, so the
// BLOB starts at 47.
std::vector<std::uint8_t> SoundDataFile() {
  TFieldDescriptor text;
  text.FieldNumber = 1;
  text.Name = "Text";
  text.DataType = kDataTypeString;
  text.Size = 20;
  text.Offset = 25;
  ComputePhysicalSize(text);
  TFieldDescriptor blob;
  blob.FieldNumber = 2;
  blob.Name = "Data";
  blob.DataType = kDataTypeBlob;
  blob.Offset = 47;
  ComputePhysicalSize(blob);
  const std::vector<TFieldDescriptor> fields = {text, blob};
  TDataFileHeader file;
  file.CreateNew(MD5DigestString("QVN Engine"));
  file.SetFieldDescriptors(fields);
  const auto header = file.EncodeHeader();
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  const auto definitions = file.EncodeDefinitions();
  bytes.insert(bytes.end(), definitions.begin(), definitions.end());
  return bytes;
}

// Overwrites 1 to 8 bytes in place and leaves the length alone. The vector must hold at least 256
// bytes, since about half the positions are drawn from 0 to 255 without looking at its size. A new
// value can equal the old one, so a round may change nothing.
void Mutate(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  const int count = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < count; ++i) {
    // Favour the header's counts and the definitions' length bytes and sizes.
    const std::size_t at = random() % 2 ? position(random) : random() % 256;
    bytes[at] = static_cast<std::uint8_t>(value(random));
  }
}

TEST(TableFileFuzzTest, DataFileReadersSurviveMutations) {
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
  std::mt19937 random(20261212);
  const std::vector<std::uint8_t> sound = SoundDataFile();
  int opened = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes = sound;
    Mutate(bytes, random);
    // Sizes run from -100 to 99899, so negative and too small ones occur as well. The unsigned
    // type keeps the shifts below well defined: -100 becomes 0xFFFFFF9C and goes in as 9C FF FF
    // FF. A fifth byte, 1 on even rounds, completes the five that precede the file bytes.
    const auto file_size = static_cast<std::uint32_t>(static_cast<std::int32_t>(random() % 100000) - 100);
    std::vector<std::uint8_t> input = {
        static_cast<std::uint8_t>(file_size), static_cast<std::uint8_t>(file_size >> 8),
        static_cast<std::uint8_t>(file_size >> 16), static_cast<std::uint8_t>(file_size >> 24),
        static_cast<std::uint8_t>(round % 2 == 0)};
    input.insert(input.end(), bytes.begin(), bytes.end());
    const testing::TDataFileFuzzResult result =
        testing::FuzzDataFileHeaderOnce(input.data(), input.size());
    EXPECT_TRUE(result.Sound);
    if (result.ReachedChecks) ++opened;
  }
  // Guards the test itself: if nearly every input were rejected early, the loop would pass without
  // exercising the checks.
  EXPECT_GT(opened, 100) << "mutations must also reach the checks";
}

// Here the bytes are wholly random instead of a damaged sound file, and one buffer feeds every
// decoder in turn. It is long enough for a table file header plus one field descriptor.
TEST(TableFileFuzzTest, DefinitionAndBlockDecodersSurviveRandomBytes) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(kTableFileHeaderSize + kFieldDescriptorSize);
  for (int round = 0; round < 3000; ++round) {
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const TFieldDescriptor field = DecodeFieldDescriptor(bytes);
    EXPECT_LE(field.Name.size(), 765u);
    TFieldDescriptor copy = field;
    ComputePhysicalSize(copy);
    (void)EncodeFieldDescriptor(copy);
    (void)DecodeRecordPrefix(bytes);

    TBlobHeader header = DecodeBlobHeader(bytes);
    (void)VerifyBlobHeader(header);
    // Block sizes are multiples of 64 from 64 to 65536. File sizes start at -1000 and go far
    // beyond 32 bits, so the repair arithmetic meets both ends.
    const std::int32_t block_size = 64 * (1 + static_cast<std::int32_t>(random() % 1024));
    const std::int64_t file_size = static_cast<std::int64_t>(random()) * 3 - 1000;
    const THeaderRepairResult result =
        RepairBlobHeader(header, block_size, file_size, round % 2 == 0, nullptr);
    // The surplus is what remains after whole blocks, so it has to stay below one block.
    EXPECT_LT(result.SurplusBytes, block_size);
    const TBlockHeader block = DecodeBlockHeader(bytes);
    std::array<std::uint8_t, kBlockHeaderSize> out{};
    EncodeBlockHeader(block, out);
    // Encoding the decoded header must give back the same bytes, so decoding may not drop or
    // normalise anything, however odd the values.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
  }
}

// A whole file mutated: a few bytes anywhere (mostly in the header), and now and then cut short
// or given a stray tail.
void MutateFile(std::vector<std::uint8_t>& bytes, std::mt19937& random) {
  // This has to come before the resize, because Mutate needs a vector that is not empty or cut
  // short.
  Mutate(bytes, random);
  switch (random() % 8) {
    case 0:
      // The new length is 0 to size - 1, so the file always gets shorter and may end up empty.
      bytes.resize(random() % bytes.size());
      break;
    case 1:
      bytes.resize(bytes.size() + 1 + random() % 100, 0xA5);
      break;
    default:
      break;
  }
}

using table_fixtures::Bytes;

class TableFileFuzzOnDisk : public table_fixtures::TableFileHarness {
 protected:
  // Runs one step of a damaged file: only the engine's own errors may come out.
  template <typename Step>
  static bool Survives(Step&& step) {
    // Exceptions of other types are not caught here; they leave the test body and GoogleTest
    // reports them as a failure. The result says whether the step ran to its end, which matters
    // only for Open.
    try {
      step();
      return true;
    } catch (const ELEDRAEngineError&) {
      return false;
    }
  }
};

// Writes one sound file with six records, keeps its bytes in memory, and in each round puts a
// freshly mutated copy on disk and runs the file class over it. Damage therefore never adds up
// from one round to the next.
TEST_F(TableFileFuzzOnDisk, MutatedDataFilesOpenReadAndRepairSafely) {
  const std::string path = PathOf(".dat");
  {
    TDataFile file(engine_, table_);
    file.FileName = path;
    file.CreateFile();
    table_fixtures::ApplyTestHeaderInfo(file.State());
    const std::vector<std::uint8_t> definitions = SoundDataFile();
    TDataFileHeader sound;
    sound.DecodeHeader(definitions);
    sound.DecodeDefinitions(std::span(definitions).subspan(kTableFileHeaderSize));
    file.SetFieldDescriptors(sound.Fields());
    file.WriteHeader(true);
    file.WriteFieldDescriptors();
    file.ResetBuffers();
    for (int i = 0; i < 6; ++i) {
      TRecord* record = nullptr;
      ASSERT_TRUE(file.TakeFreeRecord(nullptr, record));
      record->SetRecordID(file.State().AdvanceRecordID());
      file.ReleaseBuffer(record);
    }
    // The records go out first and the header is written a second time, because the loop has taken
    // free records and advanced the record ID since the first write.
    file.FlushBuffers();
    file.WriteHeader(false);
    file.Close();
  }
  const Bytes sound = DiskBytes(path);
  std::mt19937 random(20261213);
  int opened = 0;
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = sound;
    MutateFile(bytes, random);
    WriteDisk(path, bytes);
    TDataTable table(directory_, "Clips");
    TDataFile file(engine_, table);
    file.FileName = path;
    // Refusing a damaged file with an engine error is a valid outcome, so the round just ends.
    if (!Survives([&] { file.Open(); })) continue;
    ++opened;
    Survives([&] { file.VerifyHeader(nullptr); });
    // Six records were written, so 7 and 8 ask for records past the end even when the damage is
    // harmless.
    for (std::int32_t n = 1; n <= 8; ++n) {
      Survives([&] {
        TBuffer* buffer = nullptr;
        file.GetBuffer(nullptr, 0, n, true, TBufferedFile::kForward, buffer);
        auto* record = static_cast<TRecord*>(buffer);
        (void)record->GetRecordStatus();
        (void)record->PrefixValue();
        file.ReleaseBuffer(buffer);
      });
    }
    Survives([&] {
      TRecord* record = nullptr;
      // Only a successful take hands out a buffer that has to be released.
      if (file.TakeFreeRecord(nullptr, record)) file.ReleaseBuffer(record);
    });
    Survives([&] { file.RepairHeader(round % 2 == 0, nullptr); });
    EXPECT_LE(DiskSize(path), static_cast<std::int64_t>(bytes.size()))
        << "a repair only ever cuts";
    file.ClearBuffers();
  }
  EXPECT_GT(opened, 100) << "mutations must also reach the reads and checks";
}

// The same scheme as for data files, with a BLOB file of 64-byte blocks.
TEST_F(TableFileFuzzOnDisk, MutatedBlobFilesOpenReadAndRepairSafely) {
  const std::string path = PathOf(".blb");
  {
    TBlobFile file(engine_, table_);
    file.FileName = path;
    file.BlockSize = 64;
    file.CreateFile();
    file.WriteHeader(true);
    file.ResetBuffers();
    const std::string value(200, 'v');
    // 200 bytes in pieces of 46 make five blocks: four full ones (184 bytes) and one with the last
    // 16.
    for (std::size_t at = 0; at < value.size(); at += 46) {
      TBlock* block = nullptr;
      ASSERT_TRUE(file.TakeFreeBlock(nullptr, block));
      const auto count = static_cast<std::int32_t>(std::min<std::size_t>(46, value.size() - at));
      block->WriteData(0, count, value.data() + at);
      block->SetNext(block->Number + 1);
      file.ReleaseBuffer(block);
    }
    file.FlushBuffers();
    file.WriteHeader(false);
    file.Close();
  }
  const Bytes sound = DiskBytes(path);
  std::mt19937 random(20261214);
  int opened = 0;
  std::vector<char> data(64);
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = sound;
    MutateFile(bytes, random);
    WriteDisk(path, bytes);
    TDataTable table(directory_, "Clips");
    TBlobFile file(engine_, table);
    file.FileName = path;
    file.BlockSize = 64;
    if (!Survives([&] { file.Open(); })) continue;
    ++opened;
    Survives([&] { file.VerifyHeader(nullptr); });
    // One number more than the five blocks written, to reach past the end.
    for (std::int32_t n = 1; n <= 6; ++n) {
      Survives([&] {
        TBuffer* buffer = nullptr;
        file.GetBuffer(nullptr, 0, n, false, 0, buffer);
        auto* block = static_cast<TBlock*>(buffer);
        file.ReleaseBuffer(buffer);
        // The length stored in the block may be damaged, yet no more than the requested 46 bytes
        // may come back.
        EXPECT_LE(block->ReadData(0, 46, data.data()), 46);
        // The start, 0 to 63, can lie behind the block's data, and the count stays below the 64
        // bytes of the target.
        block->ReadData(static_cast<std::int32_t>(random() % 64), block->Used() % 64, data.data());
      });
    }
    Survives([&] {
      TBlock* block = nullptr;
      if (file.TakeFreeBlock(nullptr, block)) file.ReleaseBuffer(block);
    });
    Survives([&] { file.RepairHeader(round % 2 == 0, nullptr); });
    EXPECT_LE(DiskSize(path), static_cast<std::int64_t>(bytes.size()));
    file.ClearBuffers();
  }
  EXPECT_GT(opened, 100);
}

}  // namespace
}  // namespace dbe

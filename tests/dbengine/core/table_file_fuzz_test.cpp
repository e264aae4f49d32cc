// Mutated headers, definition areas and blocks fed to every reader and check: none may crash,
// read out of bounds or allocate without limit (the sanitizers watch).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dbengine/core/blob_file_header.h"
#include "dbengine/core/data_file_header.h"
#include "dbengine/core/record_prefix.h"

namespace dbe {
namespace {

// Builds an unmutated file image in memory: a 512-byte header and two 768-byte definitions, 2048
// bytes in all. The offsets are set by hand: the 20-character text is 21 bytes wide, so the BLOB
// field starts at 25 + 21 + 1 = 47.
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

// Overwrites one to eight bytes. Two writes may hit one position or store the value already there,
// so an image can come out unchanged. The buffer must hold at least 256 bytes, because about half
// the positions are drawn from that range without a look at the size.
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
  // A fixed seed makes a failing round repeat on the next run.
  std::mt19937 random(20261212);
  const std::vector<std::uint8_t> sound = SoundDataFile();
  const TMD5Digest signature = MD5DigestString("QVN Engine");
  int opened = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes = sound;
    Mutate(bytes, random);
    TDataFileHeader file;
    file.DecodeHeader(bytes);
    if (file.CheckOpened(signature, signature) != LEDRA_NONE) continue;
    const std::span<const std::uint8_t> area = std::span(bytes).subspan(kTableFileHeaderSize);
    // The size follows from header bytes that may have been mutated, so it can exceed the 1536
    // bytes that follow the header. Such a round is left out, as DecodeDefinitions needs the whole
    // area; a negative size becomes huge in the cast and is left out too.
    if (area.size() < static_cast<std::size_t>(file.DefinitionsSize())) continue;
    file.DecodeDefinitions(area);
    ++opened;
    // Sizes run from -100 to 99899 and have no tie to the real image, so the checks also meet
    // negative and far too short files.
    const std::int64_t file_size = static_cast<std::int64_t>(random() % 100000) - 100;
    (void)file.Verify(file_size);
    // Even and odd rounds pass different values of the flag, so both ways through Repair are
    // taken.
    const THeaderRepairResult result = file.Repair(file_size, round % 2 == 0, nullptr);
    EXPECT_GE(result.SurplusBytes, 0);
    EXPECT_LT(result.SurplusBytes, 65536);
    (void)file.EncodeHeader();
    (void)file.EncodeDefinitions();
  }
  // Without this count the test would pass even if CheckOpened turned down all the images and
  // nothing after it ever ran.
  EXPECT_GT(opened, 100) << "mutations must also reach the checks";
}

TEST(TableFileFuzzTest, DefinitionAndBlockDecodersSurviveRandomBytes) {
  std::mt19937 random(7);
  // One buffer serves all the decoders; each reads its own structure from the front of the same
  // random bytes.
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
    // Block sizes are multiples of 64, from 64 to 65536.
    const std::int32_t block_size = 64 * (1 + static_cast<std::int32_t>(random() % 1024));
    // Runs from -1000 to nearly 12.9 billion, which takes the size arithmetic beyond 32 bits.
    const std::int64_t file_size = static_cast<std::int64_t>(random()) * 3 - 1000;
    const THeaderRepairResult result =
        RepairBlobHeader(header, block_size, file_size, round % 2 == 0, nullptr);
    // What is left over must be less than one block: at a block size of 64, at most 63.
    EXPECT_LT(result.SurplusBytes, block_size);
    const TBlockHeader block = DecodeBlockHeader(bytes);
    std::array<std::uint8_t, kBlockHeaderSize> out{};
    EncodeBlockHeader(block, out);
    // Encoding the decoded block must give back the same bytes, so the decoder may not drop or
    // adjust even a senseless value.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
  }
}

}  // namespace
}  // namespace dbe

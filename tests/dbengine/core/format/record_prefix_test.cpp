/*
 * Checks the 25-byte prefix of a record and the record sizes computed from field definitions. The
 * prefix is a status byte, two little-endian 32-bit integers and a 16-byte hash. Stored fields
 * follow it, and the total is rounded up to a multiple of 8.
 */
#include "dbengine/core/format/record_prefix.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dbengine/core/format/data_header.h"

namespace dbe {
namespace record_prefix_test {

// ComputePhysicalSize comes last because it works from the type and size set above it.
TFieldDescriptor Field(TFieldDataType type, std::uint16_t size, bool computed = false) {
  TFieldDescriptor field;
  field.DataType = type;
  field.Size = size;
  field.Computed = computed;
  ComputePhysicalSize(field);
  return field;
}

TEST(RecordPrefixTest, EncodesGoldenBytes) {
  std::array<std::uint8_t, 40> record;
  record.fill(0xEE);
  TRecordPrefix prefix;
  prefix.Status = kRecordDeleted;
  prefix.PrefixValue = 4;
  prefix.RecordID = 0x7FFFFFFF;
  for (std::size_t i = 0; i < 16; ++i) prefix.RecordHash[i] = static_cast<std::uint8_t>(i);
  EncodeRecordPrefix(prefix, record);
  const std::array<std::uint8_t, 26> expected = {1, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F,
                                                 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                 12, 13, 14, 15, 0xEE};
  // The 26th byte still holds the 0xEE fill, so encoding stops after 25 bytes.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), record.begin()));
  EXPECT_EQ(DecodeRecordPrefix(record), prefix);
  EXPECT_THROW(DecodeRecordPrefix(std::span(record).first(24)), std::out_of_range);
}

TEST(RecordPrefixTest, RecordSizes) {
  // A string takes its size plus two bytes: 25 + 12 = 37, rounded up to 40. An end of 32 is
  // already a multiple of 8 and stays 32.
  struct Row {
    const char* name;
    std::vector<TFieldDescriptor> fields;
    std::int32_t end;
    std::int32_t size;
  } rows[] = {
      {"no fields", {}, 25, 32},
      {"one 10-character string", {Field(kDataTypeString, 10)}, 37, 40},
      {"computed fields are not stored",
       {Field(kDataTypeInteger, 0), Field(kDataTypeFloat, 0, true)}, 30, 32},
      {"exact multiple", {Field(kDataTypeBytes, 6)}, 32, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RecordEndOffset(row.fields), row.end);
    EXPECT_EQ(RecordSizeOf(row.fields), row.size);
  }
}

TEST(RecordPrefixTest, LargestRecordSizes) {
  // 25 + 127 x (513 + 1) = 65303; a bytes field of width w adds w + 1.
  std::vector<TFieldDescriptor> fields(127, Field(kDataTypeString, 512));
  fields.push_back(Field(kDataTypeBytes, 196));  // 65500 -> 65504
  EXPECT_EQ(RecordSizeOf(fields), 65504);
  fields.back() = Field(kDataTypeBytes, 224);  // 65528 exactly
  EXPECT_EQ(RecordSizeOf(fields), 65528);
  // The limit lies between the two results: 65528 is allowed, while one more byte of width rounds
  // up to 65536 and exceeds it.
  EXPECT_LE(RecordSizeOf(fields), kMaxRecordSize);
  fields.back() = Field(kDataTypeBytes, 225);  // 65529 -> 65536
  EXPECT_GT(RecordSizeOf(fields), kMaxRecordSize);
}

}  // namespace record_prefix_test
}  // namespace dbe

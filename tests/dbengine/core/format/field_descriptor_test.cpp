/*
 * Pins down the byte form of a field definition and the helpers that fill one in. SampleField
 * gives attributes distinct non-zero values where it can, and its encoding is compared byte by
 * byte with a table of offsets. Other tests send descriptors through EncodeFieldDescriptor and
 * DecodeFieldDescriptor and compare the results, covering texts at and over their limits and
 * damaged length bytes. The rest check the width worked out from type, subtype and size, the two
 * built-in fields, and which attributes ClearRunTimeFields resets. No state is shared between the
 * tests.
 */
#include "dbengine/core/format/field_descriptor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace dbe {
namespace {

TFieldDescriptor SampleField() {
  TFieldDescriptor field;
  // The two bytes of this number differ so that a swapped byte order shows up: 0x0102 must be
  // stored as 0x02 at offset 0 and 0x01 at offset 1. Size, PhysicalSize, SourceFieldNumber and
  // Position are chosen the same way.
  field.FieldNumber = 0x0102;
  field.Name = "Title";
  field.Description = "Clip title";
  field.DataType = kDataTypeString;
  field.SubType = kSubTypeFixedChar;
  field.Size = 0x0150;
  field.Scale = 0;
  field.PhysicalSize = 0x0151;
  field.StoredScale = 0;
  field.Offset = 0x0019;
  field.Required = true;
  field.CharCase = kCharCaseUpper;
  field.MinValue = "A";
  field.MaxValue = 'Z';
  field.DefaultValue = 'M';
  field.Compression = 9;
  field.Computed = true;
  field.Hidden = true;
  field.Origin = "t.f";
  field.SourceFieldNumber = 0x0304;
  field.Position = 0x0506;
  field.OriginDatabase = "db";
  return field;
}

TEST(FieldDescriptorTest, EncodesGoldenBytes) {
  const std::vector<std::uint8_t> bytes = EncodeFieldDescriptor(SampleField());
  ASSERT_EQ(bytes.size(), 768u);
  const std::map<std::size_t, std::uint8_t> expected = {
      {0, 0x02},   {1, 0x01},   {2, 5},      {3, 'T'},    {7, 'e'},    {63, 10},
      {64, 'C'},   {164, 1},    {165, 31},   {166, 0x50}, {167, 0x01}, {169, 0x51},
      {170, 0x01}, {172, 0x19}, {174, 1},    {175, 2},    {176, 1},    {177, 'A'},
      {277, 1},    {278, 'Z'},  {378, 1},    {379, 'M'},  {479, 9},    {480, 1},
      {485, 1},    {486, 3},    {487, 't'},  {488, '.'},  {489, 'f'},  {587, 0x04},
      {588, 0x03}, {589, 0x06}, {590, 0x05}, {591, 2},    {592, 'd'},  {593, 'b'}};
  // Each pair is a start offset and a length. These bytes are only marked as covered, so that the
  // zero check below skips them; "Title" starts at 3, so the run {4, 4} spans offsets 4 to 7.
  std::size_t text_bytes[][2] = {{4, 4}, {65, 9}};  // rest of "Title", "lip title"
  std::vector<bool> covered(bytes.size(), false);
  for (const auto& [offset, value] : expected) {
    EXPECT_EQ(bytes[offset], value) << "offset " << offset;
    covered[offset] = true;
  }
  for (const auto& run : text_bytes) {
    for (std::size_t i = run[0]; i < run[0] + run[1]; ++i) covered[i] = true;
  }
  // Whatever the table does not list must be zero, including the unused tail of each text: after
  // "Title" that is offsets 8 to 62, up to the description's length byte at 63.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!covered[i]) {
      EXPECT_EQ(bytes[i], 0) << "offset " << i;
    }
  }
}

TEST(FieldDescriptorTest, RoundTripsEveryAttribute) {
  TFieldDescriptor plain;
  plain.FieldNumber = 7;
  // These texts fill their areas exactly, so one byte too many would damage the next attribute: 60
  // characters from offset 3 end at 62, and the 100 of the description run from 64 to 163, just
  // before the data type at 164.
  plain.Name = std::string(60, 'n');
  plain.Description = std::string(100, 'd');
  plain.DataType = kDataTypeBcd;
  plain.Scale = 4;
  plain.StoredScale = 4;
  plain.PhysicalSize = 34;
  plain.DefaultValue = std::string(100, '1');
  const TFieldDescriptor rows[] = {SampleField(), plain, TFieldDescriptor{}};
  for (const TFieldDescriptor& field : rows) {
    SCOPED_TRACE(field.Name);
    EXPECT_EQ(DecodeFieldDescriptor(EncodeFieldDescriptor(field)), field);
  }
}

TEST(FieldDescriptorTest, LongTextsAreCutAndExpressionIsNotStored) {
  TFieldDescriptor field;
  field.Name = std::string(70, 'x');
  field.MinValue = std::string(150, 'y');
  // Any non-null pointer will do here, as it is never followed. It has no place in the encoded
  // bytes, so decoding yields null.
  int compiled = 0;
  field.Expression = &compiled;
  const TFieldDescriptor back = DecodeFieldDescriptor(EncodeFieldDescriptor(field));
  EXPECT_EQ(back.Name, std::string(60, 'x'));
  EXPECT_EQ(back.MinValue, std::string(100, 'y'));
  EXPECT_EQ(back.Expression, nullptr);
}

TEST(FieldDescriptorTest, OverlongLengthByteReadsOnButStaysInsideTheDefinition) {
  // Length bytes are not limited to the text's own area when reading. A name length of 255 takes
  // offsets 3 to 257, running through the description and beyond, while OriginDatabase starts at
  // 592 and is clipped at the end of the 768 bytes. Input that is even one byte short is rejected
  // with an exception.
  std::vector<std::uint8_t> bytes(768, 'q');
  bytes[2] = 255;    // Name
  bytes[591] = 255;  // OriginDatabase: only 176 bytes remain
  const TFieldDescriptor field = DecodeFieldDescriptor(bytes);
  EXPECT_EQ(field.Name.size(), 255u);
  EXPECT_EQ(field.OriginDatabase.size(), 768u - 592u);
  EXPECT_THROW(DecodeFieldDescriptor(std::span(bytes).first(767)), std::out_of_range);
}

TEST(FieldDescriptorTest, PhysicalSizeFollowsTypeSubtypeAndSize) {
  struct Row {
    const char* name;
    TFieldDataType type;
    TFieldSubType sub_type;
    std::uint16_t size;
    // The expected PhysicalSize. Strings take one byte more than their characters need: size 10
    // gives 11, and 256 wide characters give 256 * 2 + 1 = 513. Bytes and varbytes take exactly
    // their size.
    std::uint16_t width;
    std::uint16_t size_after;
  } rows[] = {
      {"string", kDataTypeString, 0, 10, 11, 10},
      {"wide string", kDataTypeString, kSubTypeWideChar, 256, 513, 256},
      {"date", kDataTypeDate, 0, 0, 4, 0},
      {"blob", kDataTypeBlob, kSubTypeMemo, 0, 8, 0},
      {"boolean", kDataTypeBoolean, 0, 0, 2, 0},
      {"smallint", kDataTypeSmallInt, 0, 0, 2, 0},
      {"integer", kDataTypeInteger, kSubTypeAutoInc, 0, 4, 0},
      {"float", kDataTypeFloat, kSubTypeMoney, 0, 8, 0},
      {"bcd", kDataTypeBcd, 0, 0, 34, 0},
      {"bytes", kDataTypeBytes, 0, 16, 16, 16},
      {"time", kDataTypeTime, 0, 0, 4, 0},
      {"timestamp", kDataTypeTimestamp, 0, 0, 8, 0},
      {"word", kDataTypeWord, 0, 0, 2, 0},
      {"reserved 13 drops its size", kDataTypeUInt32, 0, 9, 0, 0},
      {"reserved 17 drops its size", kDataTypeCursor, 0, 9, 0, 0},
      {"varbytes", kDataTypeVarBytes, 0, 512, 512, 512},
      {"largeint", kDataTypeLargeInt, 0, 0, 8, 0},
      {"unknown", kDataTypeUnknown, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TFieldDescriptor field;
    field.DataType = row.type;
    field.SubType = row.sub_type;
    field.Size = row.size;
    // A scale is set on every type, even those without decimals, because ComputePhysicalSize
    // copies it to StoredScale whatever the type is.
    field.Scale = 3;
    ComputePhysicalSize(field);
    EXPECT_EQ(field.PhysicalSize, row.width);
    EXPECT_EQ(field.Size, row.size_after);
    EXPECT_EQ(field.StoredScale, 3);
  }
}

TEST(FieldDescriptorTest, BuiltInFields) {
  const TFieldDescriptor id = RecordIDDescriptor();
  EXPECT_EQ(id.FieldNumber, 0xFFFF);
  EXPECT_EQ(id.Name, "RecordID");
  EXPECT_EQ(id.DataType, kDataTypeInteger);
  EXPECT_EQ(id.PhysicalSize, 4);
  // The built-in fields lie back to back: RecordID takes 5 to 8, and the 16 bytes of RecordHash
  // take 9 to 24.
  EXPECT_EQ(id.Offset, 5);
  const TFieldDescriptor hash = RecordHashDescriptor();
  EXPECT_EQ(hash.FieldNumber, 0xFFFE);
  EXPECT_EQ(hash.Name, "RecordHash");
  EXPECT_EQ(hash.DataType, kDataTypeBytes);
  EXPECT_EQ(hash.SubType, 100);
  EXPECT_EQ(hash.Size, 16);
  EXPECT_EQ(hash.PhysicalSize, 16);
  EXPECT_EQ(hash.Offset, 9);
}

// The attributes reset here do have bytes in the encoding, from offset 485 on, so a caller that
// wants them blank on disk has to clear them before encoding. Computed sits just before them and
// must survive.
TEST(FieldDescriptorTest, ClearRunTimeFieldsKeepsTheStoredOnes) {
  TFieldDescriptor field = SampleField();
  ClearRunTimeFields(field);
  EXPECT_FALSE(field.Hidden);
  EXPECT_TRUE(field.Origin.empty());
  EXPECT_EQ(field.SourceFieldNumber, 0);
  EXPECT_EQ(field.Position, 0);
  EXPECT_TRUE(field.OriginDatabase.empty());
  EXPECT_EQ(field.Name, "Title");
  EXPECT_TRUE(field.Computed);
}

}  // namespace
}  // namespace dbe

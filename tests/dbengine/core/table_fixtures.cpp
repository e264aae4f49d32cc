/*
 * Supplies field lists, header settings and expected bytes for checking new data and BLOB files. A
 * list is built field by field and then numbered as a whole, because an offset depends on the
 * widths of the fields before it. The list then goes through a header object in the order of a
 * file's creation, which yields header and definitions as one run of bytes. The golden maps name
 * the bytes that matter, and the comparison takes an offset missing from the map as zero, so a
 * stray byte fails just as a wrong one does.
 */
#include "table_fixtures.h"

#include <gtest/gtest.h>

#include "dbengine/core/values/field_data_type.h"

namespace dbe::table_fixtures {

TFieldDescriptor Field(const std::string& name, classlib::TFieldType type, std::uint16_t size,
                       bool required) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  field.Required = required;
  // Comes after type and size, from which it derives the PhysicalSize that Number adds up.
  ComputePhysicalSize(field);
  return field;
}

// Needs PhysicalSize in each field and overwrites earlier numbers and offsets, so it runs after
// the list is complete. A 10-character string is 11 bytes wide: it starts at 25, and a field after
// it would start at 25 + 11 + 1 = 37. Offsets are 16 bits wide, so the total must stay below
// 65536.
void Number(std::vector<TFieldDescriptor>& fields) {
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + fields[i].PhysicalSize + 1);
  }
}

// OneFieldTableGoldenBytes spells out this definition, so a change of name or size here needs new
// bytes there.
std::vector<TFieldDescriptor> OneFieldTableFields() {
  std::vector<TFieldDescriptor> fields = {Field("Name", classlib::ftString, 10)};
  Number(fields);
  return fields;
}

std::vector<TFieldDescriptor> ClipTableFields() {
  using namespace classlib;
  // ExpectClipTableBytes relies on this list: 34 fields, Index first, BlobSize last and four memo
  // or BLOB fields. Adding, moving or widening a field changes the numbers it checks.
  std::vector<TFieldDescriptor> fields = {
      Field("Index", ftAutoInc, 0, true),        Field("UserKeywords", ftString, 80),
      Field("ClipType", ftString, 80),           Field("ParentId", ftInteger, 0),
      Field("ParentGroup", ftString, 80),        Field("OtherGroups", ftString, 255),
      Field("Application", ftString, 128),       Field("FullApplicationPath", ftString, 255),
      Field("WindowTitle", ftString, 128),       Field("Title", ftString, 160),
      Field("Description", ftMemo, 0),           Field("ImageIndex", ftInteger, 0),
      Field("ExcerptText", ftString, 255),       Field("ClipText", ftMemo, 0),
      Field("CreationDateTime", ftDateTime, 0, true),
      Field("ModificationDateTime", ftDateTime, 0, true),
      Field("ViewDateTime", ftDateTime, 0, true), Field("MarkDateTime", ftDateTime, 0, true),
      Field("DueDateTime", ftDateTime, 0, true), Field("IsFavorite", ftBoolean, 0),
      Field("UserFlag", ftString, 60),           Field("UserCheckbox", ftBoolean, 0),
      Field("UserRating", ftString, 60),         Field("Protected", ftBoolean, 0),
      Field("Ordering", ftFloat, 0),             Field("ClipFormatNum", ftInteger, 0),
      Field("DataSize", ftInteger, 0),           Field("FileList", ftMemo, 0),
      Field("FileCount", ftInteger, 0),          Field("HashText", ftInteger, 0),
      Field("ClipBlobInfo", ftString, 80),       Field("ClipBlob", ftBlob, 0),
      Field("Formats", ftString, 80),            Field("BlobSize", ftInteger, 0)};
  Number(fields);
  return fields;
}

std::vector<TFieldDescriptor> GroupTableFields() {
  using namespace classlib;
  // Twenty fields, two of them memos. The 500-character strings have a size that no longer fits
  // one byte, while the clip table's strings stop at 255.
  std::vector<TFieldDescriptor> fields = {
      Field("Index", ftAutoInc, 0, true),       Field("ParentId", ftInteger, 0),
      Field("ParentGroup", ftString, 80),       Field("ImageIndex", ftInteger, 0),
      Field("StateIndex", ftInteger, 0),        Field("Title", ftString, 160),
      Field("Description", ftMemo, 0),          Field("ChildrenProper", ftInteger, 0),
      Field("ChildrenAll", ftInteger, 0),       Field("Protected", ftBoolean, 0),
      Field("CreationDateTime", ftDateTime, 0, true),
      Field("ModificationDateTime", ftDateTime, 0, true),
      Field("IsVirtual", ftBoolean, 0),         Field("VirtualOrderString", ftString, 100),
      Field("VirtualFilterString", ftString, 500), Field("VirtualFilterStringM", ftMemo, 0),
      Field("ColumnCustomization", ftString, 500), Field("VirtualOrderLimit", ftInteger, 0),
      Field("Ordering", ftFloat, 0),            Field("HotkeyId", ftInteger, 0)};
  Number(fields);
  return fields;
}

void ApplyTestHeaderInfo(TDataFileHeader& file) {
  file.SetHeaderInfo(0, 1, 2, false, TMD5Digest{}, "Clips", 512, 4096, 0);
}

std::vector<std::uint8_t> PureDataFileBytes(TDataFileHeader& file,
                                            const std::vector<TFieldDescriptor>& fields,
                                            const TMD5Digest& signature) {
  file.CreateNew(signature);
  ApplyTestHeaderInfo(file);
  EXPECT_EQ(file.SetFieldDescriptors(fields), LEDRA_NONE);
  // Stamps the fixed time into the header, so it must come before EncodeHeader; the golden bytes
  // contain that stamp.
  file.PrepareHeaderWrite(kNoon20261212);
  const auto header = file.EncodeHeader();
  // The changed marks are cleared after the matching encode, which leaves the object in the state
  // it has after a real write.
  file.ClearHeaderChanged();
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  const std::vector<std::uint8_t> definitions = file.EncodeDefinitions();
  file.ClearDefinitionsChanged();
  bytes.insert(bytes.end(), definitions.begin(), definitions.end());
  return bytes;
}

TGoldenBytes OneFieldTableGoldenBytes(const TMD5Digest& signature) {
  // Offsets below 512 are the header, the rest the one definition. Byte 45 is the record size: 25
  // + 11 + 1 = 37, rounded up to 40.
  TGoldenBytes expected = {
      {0, 1},      {8, 6},     {29, 1},     {45, 40},    {47, 1},     {52, 0x02},
      {60, 0x10},  {71, 5},    {72, 'C'},   {73, 'l'},   {74, 'i'},   {75, 'p'},
      {76, 's'},   {193, 1},   {195, 2},    {197, 1},
      // the definition
      {512, 1},    {514, 4},   {515, 'N'},  {516, 'a'},  {517, 'm'},  {518, 'e'},
      {676, 1},    {678, 10},  {681, 11},   {684, 25}};
  for (std::size_t i = 0; i < 16; ++i) expected[9 + i] = signature[i];
  // -647225.5: noon of 2026-12-12 less the days before the class library's day 0.
  const std::uint8_t last_update[8] = {0, 0, 0, 0, 0x73, 0xC0, 0x23, 0xC1};
  // Fills offsets 63 to 70. The value is kNoon20261212 on another day count, 46368.5 - 693594 =
  // -647225.5, so a change of that constant needs new bytes here.
  for (std::size_t i = 0; i < 8; ++i) expected[63 + i] = last_update[i];
  return expected;
}

void ExpectClipTableBytes(std::span<const std::uint8_t> bytes) {
  // An ASSERT, because the checks below index up to the last definition and would read past a
  // shorter span. The full size is 26624.
  ASSERT_EQ(bytes.size(), 512u + 34u * 768u);
  // 25 + the 34 widths and NULL bytes = 1891, rounded to 1896.
  EXPECT_EQ(bytes[45] | bytes[46] << 8, 1896);
  EXPECT_EQ(bytes[47] | bytes[48] << 8, 34);
  EXPECT_EQ(bytes[49] | bytes[50] << 8, 4) << "Description, ClipText, FileList, ClipBlob";
  // The last definition: BlobSize, an integer at offset 1886.
  const std::size_t last = 512 + 33 * 768;
  EXPECT_EQ(bytes[last], 34);
  EXPECT_EQ(bytes[last + 164], kDataTypeInteger);
  EXPECT_EQ(bytes[last + 169], 4);
  // Two-byte values are stored low byte first: 1886 is 0x5E, then 0x07. It is also 1891 less the
  // field's 4 bytes and its NULL byte.
  EXPECT_EQ(bytes[last + 172] | bytes[last + 173] << 8, 1886);
  // The first: Index, auto-increment and required.
  EXPECT_EQ(bytes[512 + 165], kSubTypeAutoInc);
  EXPECT_EQ(bytes[512 + 174], 1);
}

// Unlike the data file's map, this one has no last-update bytes, so a stamp at offsets 63 to 70
// would fail the comparison.
TGoldenBytes NewBlobFileGoldenBytes(const TMD5Digest& signature) {
  TGoldenBytes expected = {{0, 1}, {8, 6}, {29, 1}, {33, 1}};
  for (std::size_t i = 0; i < 16; ++i) expected[9 + i] = signature[i];
  return expected;
}

void ExpectGoldenBytes(std::span<const std::uint8_t> bytes, const TGoldenBytes& expected) {
  // The loop runs over the bytes given, so an expected offset beyond their end is not visited; the
  // length needs its own check.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
}

}  // namespace dbe::table_fixtures

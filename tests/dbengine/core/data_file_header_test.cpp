/*
 * Checks the header and the field definitions of a table's data file as bytes in memory, with no
 * file on disk. Field and Number build the descriptors, and CreateDataFile takes them through a
 * TDataFileHeader in the order a creation needs and returns the encoded bytes. The layout tests
 * compare those bytes offset by offset, and the opening tests decode them, intact or with one byte
 * changed, into a second TDataFileHeader. The remaining tests encode a blob file's header or drive
 * a fresh header's limits, counters and free-record chain directly. No state passes from one test
 * to another.
 */
#include "dbengine/core/data_file_header.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "dbengine/core/blob_file_header.h"
#include "dbengine/core/field_data_type.h"

namespace dbe {
namespace {

// A day count with the time as its fraction, so .5 is noon. It is fixed because the time is
// written into the header, and the golden bytes must come out the same on each run.
constexpr double kNoon20261212 = 46368.5;

TMD5Digest Signature() { return MD5DigestString("QVN Engine"); }

// ComputePhysicalSize comes last because it works on the descriptor filled in above it. Size is
// the declared length and PhysicalSize the stored width: a string of 10 takes 11 bytes, an integer
// declared with 0 takes 4.
TFieldDescriptor Field(const std::string& name, classlib::TFieldType type, std::uint16_t size,
                       bool required = false) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  field.Required = required;
  ComputePhysicalSize(field);
  return field;
}

// Numbers and offsets as the cursor assigns them before creating a table.
void Number(std::vector<TFieldDescriptor>& fields) {
  // The first 25 bytes of a record come before the table's own fields. Each field then takes its
  // width and one NULL byte, so after a string of 10 at offset 25 the next field would start at 25
  // + 11 + 1 = 37.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + fields[i].PhysicalSize + 1);
  }
}

// The creation sequence of a new data file: fresh header, settings, definitions, the forced
// header write and the definitions write. Returns the file's bytes.
std::vector<std::uint8_t> CreateDataFile(TDataFileHeader& file,
                                         const std::vector<TFieldDescriptor>& fields) {
  file.CreateNew(Signature());
  // The settings and the fields must be in place before the header is encoded, since its bytes
  // carry the table's description, the record size and the field count.
  file.SetHeaderInfo(0, 1, 2, false, TMD5Digest{}, "Clips", 512, 4096, 0);
  EXPECT_EQ(file.SetFieldDescriptors(fields), LEDRA_NONE);
  // Stamps the time that LastUpdate returns, so it has to run before EncodeHeader for the stamp to
  // reach the bytes.
  file.PrepareHeaderWrite(kNoon20261212);
  const auto header = file.EncodeHeader();
  file.ClearHeaderChanged();
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  const std::vector<std::uint8_t> definitions = file.EncodeDefinitions();
  file.ClearDefinitionsChanged();
  bytes.insert(bytes.end(), definitions.begin(), definitions.end());
  return bytes;
}

TEST(DataFileHeaderTest, OneFieldTableGoldenBytes) {
  std::vector<TFieldDescriptor> fields = {Field("Name", classlib::ftString, 10)};
  Number(fields);
  TDataFileHeader file;
  const std::vector<std::uint8_t> bytes = CreateDataFile(file, fields);
  ASSERT_EQ(bytes.size(), 512u + 768u);

  // Lists just the nonzero bytes; an offset missing here must hold 0, so a stray write anywhere
  // fails too. The record size at 45 is 25 + 11 + 1 = 37, rounded up to 40. Names are stored
  // behind their length: 5 before "Clips", 4 before "Name".
  std::map<std::size_t, std::uint8_t> expected = {
      {0, 1},      {8, 6},     {29, 1},     {45, 40},    {47, 1},     {52, 0x02},
      {60, 0x10},  {71, 5},    {72, 'C'},   {73, 'l'},   {74, 'i'},   {75, 'p'},
      {76, 's'},   {193, 1},   {195, 2},    {197, 1},
      // the definition
      {512, 1},    {514, 4},   {515, 'N'},  {516, 'a'},  {517, 'm'},  {518, 'e'},
      {676, 1},    {678, 10},  {681, 11},   {684, 25}};
  const TMD5Digest signature = Signature();
  for (std::size_t i = 0; i < 16; ++i) expected[9 + i] = signature[i];
  // These bytes follow from kNoon20261212 and have to change along with it.
  const std::uint8_t last_update[8] = {0, 0, 0, 0, 0x73, 0xC0, 0x23, 0xC1};
  for (std::size_t i = 0; i < 8; ++i) expected[63 + i] = last_update[i];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
  EXPECT_EQ(file.Verify(static_cast<std::int64_t>(bytes.size())), LEDRA_NONE);
  EXPECT_DOUBLE_EQ(file.LastUpdate(), kNoon20261212);
}

// The order matters: a field's place in the list becomes its number, which the tests rely on, as
// with ClipText at 14 and BlobSize at 34.
std::vector<TFieldDescriptor> ClipTableFields() {
  using namespace classlib;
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

TEST(DataFileHeaderTest, ClipTableCreation) {
  const std::vector<TFieldDescriptor> fields = ClipTableFields();
  TDataFileHeader file;
  const std::vector<std::uint8_t> bytes = CreateDataFile(file, fields);
  ASSERT_EQ(bytes.size(), 512u + 34u * 768u);
  // 25 + the 34 widths and NULL bytes = 1891, rounded to 1896.
  EXPECT_EQ(bytes[45] | bytes[46] << 8, 1896);
  // The shift binds tighter than the or, so each pair is read low byte first: a record size of
  // 1896 is 0x0768, stored as 0x68 and then 0x07.
  EXPECT_EQ(bytes[47] | bytes[48] << 8, 34);
  EXPECT_EQ(bytes[49] | bytes[50] << 8, 4) << "Description, ClipText, FileList, ClipBlob";
  // The last definition: BlobSize, an integer at offset 1886.
  const std::size_t last = 512 + 33 * 768;
  EXPECT_EQ(bytes[last], 34);
  EXPECT_EQ(bytes[last + 164], kDataTypeInteger);
  EXPECT_EQ(bytes[last + 169], 4);
  // The last field closes the sum above: 1886 + 4 + 1 = 1891, the size before rounding.
  EXPECT_EQ(bytes[last + 172] | bytes[last + 173] << 8, 1886);
  // The first: Index, auto-increment and required.
  EXPECT_EQ(bytes[512 + 165], kSubTypeAutoInc);
  EXPECT_EQ(bytes[512 + 174], 1);

  TDataFileHeader reopened;
  reopened.DecodeHeader(bytes);
  EXPECT_EQ(reopened.CheckOpened(Signature(), Signature()), LEDRA_NONE);
  reopened.DecodeDefinitions(std::span(bytes).subspan(512));
  EXPECT_EQ(reopened.Fields(), fields);
  EXPECT_EQ(reopened.Verify(static_cast<std::int64_t>(bytes.size())), LEDRA_NONE);
  // Names are found whatever their case. The record's own fields are found by name too, with
  // numbers from the top of the 16-bit range: 0xFFFE is -2 as a signed number, the one passed to
  // GetFieldDescriptor below. Since the table's fields count from 1, 0 is free to mean not found.
  EXPECT_EQ(reopened.GetFieldNumber("cliptext"), 14);
  EXPECT_EQ(reopened.GetFieldNumber("RECORDHASH"), 0xFFFE);
  EXPECT_EQ(reopened.GetFieldNumber("Missing"), 0);
  ASSERT_NE(reopened.FindFieldByName("recordid"), nullptr);
  // Below 25, so it lies in the part of the record ahead of the table's fields.
  EXPECT_EQ(reopened.FindFieldByName("recordid")->Offset, 5);
  EXPECT_EQ(reopened.FindFieldDescriptor(20)->Position, 20);
  EXPECT_EQ(reopened.GetFieldDescriptor(-2)->PhysicalSize, 16);
  EXPECT_EQ(reopened.GetFieldDescriptor(35), nullptr);
}

TEST(DataFileHeaderTest, BlobFileCreationGoldenBytes) {
  TBlobHeader header;
  header.Common = NewCommonHeader(Signature());
  header.HeaderChanged = true;
  ++header.Common.ChangeCount;  // the forced write
  std::array<std::uint8_t, kTableFileHeaderSize> bytes{};
  EncodeBlobHeader(header, bytes);
  // The signature and the bytes at 0, 8 and 29 stand where the data file has them.
  std::map<std::size_t, std::uint8_t> expected = {{0, 1}, {8, 6}, {29, 1}, {33, 1}};
  const TMD5Digest signature = Signature();
  for (std::size_t i = 0; i < 16; ++i) expected[9 + i] = signature[i];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto it = expected.find(i);
    EXPECT_EQ(bytes[i], it == expected.end() ? 0 : it->second) << "offset " << i;
  }
}

TEST(DataFileHeaderTest, OpeningChecks) {
  std::vector<TFieldDescriptor> fields = {Field("Name", classlib::ftString, 10)};
  Number(fields);
  TDataFileHeader file;
  const std::vector<std::uint8_t> sound = CreateDataFile(file, fields);
  const TMD5Digest fallback = MD5DigestString("other installation");
  struct Row {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    TErrorCode expected;
  } rows[] = {
      {"sound", 0, 1, LEDRA_NONE},
      {"older format", 8, 5, LEDRA_OLDVERSION},
      {"newer format", 8, 7, LEDRA_BADSIGNATURE},
      {"foreign signature", 12, 0x5A, LEDRA_BADSIGNATURE},
      {"1025 fields", 48, 0x04, LEDRA_HEADERCORRUPT},  // 0x0401
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, so that one row's changed byte doesn't carry into the next. The
    // first row writes the value already there and shows that an unchanged file opens.
    std::vector<std::uint8_t> bytes = sound;
    bytes[row.offset] = row.value;
    TDataFileHeader opened;
    opened.DecodeHeader(bytes);
    EXPECT_EQ(opened.CheckOpened(Signature(), fallback), row.expected);
  }
  TDataFileHeader opened;
  opened.DecodeHeader(sound);
  // The digests are swapped here: the file's signature matches only the second argument, and that
  // is enough. In the foreign signature row it matches neither.
  EXPECT_EQ(opened.CheckOpened(fallback, Signature()), LEDRA_NONE) << "the default signature";
  // One byte short of a whole 768-byte definition: decoding throws instead of reading past the
  // end.
  EXPECT_THROW(opened.DecodeDefinitions(std::span(sound).subspan(512, 767)), std::out_of_range);
}

TEST(DataFileHeaderTest, DefinitionLimits) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  // The fields share one name and have no numbers, and the set is still accepted, so the blob
  // count alone decides the refusal at 129.
  std::vector<TFieldDescriptor> blobs(128, Field("B", classlib::ftBlob, 0));
  EXPECT_EQ(file.SetFieldDescriptors(blobs), LEDRA_NONE);
  EXPECT_EQ(file.Header().BlobFieldCount, 128);
  blobs.push_back(Field("B", classlib::ftBlob, 0));
  EXPECT_EQ(file.SetFieldDescriptors(blobs), LEDRA_BLOBLIMIT);
  EXPECT_EQ(file.Header().FieldCount, 128) << "a refused set changes nothing";
  // At 513 bytes and a NULL byte each, 128 fields need 65792 bytes, more than the header's
  // two-byte record size can hold (65535).
  std::vector<TFieldDescriptor> wide(128, Field("S", classlib::ftString, 512));
  EXPECT_EQ(file.SetFieldDescriptors(wide), LEDRA_RECTOOBIG);
}

TEST(DataFileHeaderTest, CountersWrapAndMarkChangesOnlyWhenTheyDiffer) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  file.ClearHeaderChanged();
  // The count is already 0, so storing it again must leave the flag just cleared as it is.
  file.SetRecordCount(0);
  EXPECT_FALSE(file.HeaderChanged());
  file.IncRecordCount();
  EXPECT_TRUE(file.HeaderChanged());
  EXPECT_EQ(file.RecordCount(), 1);
  // After the largest 32-bit value the next id is 1, neither negative nor 0.
  file.SetLastRecordID(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(file.AdvanceRecordID(), 1);
  EXPECT_EQ(file.AdvanceRecordID(), 2);
  for (int i = 0; i < 3; ++i) file.AdvanceBlobRevision();
  EXPECT_EQ(file.Header().BlobRevision, 3);
  const std::uint32_t count = file.ChangeCount();
  // The header is already marked as changed here, yet the change count still goes up by one.
  file.MarkHeaderChanged();
  EXPECT_EQ(file.ChangeCount(), count + 1);
}

TEST(DataFileHeaderTest, FreeRecordChainHeadAndEmpty) {
  TDataFileHeader file;
  file.CreateNew(Signature());
  EXPECT_EQ(file.GetFreeRecord(), 1) << "a new slot at the end of an empty file";
  file.CountNewRecord();
  file.CountNewRecord();
  EXPECT_EQ(file.GetFreeRecord(), 3);
  // A slot on the free chain is handed out before a new one at the end: 2 is returned although the
  // end is at 3. Asking takes nothing, so the answer moves only with SetFreeRecord, CountNewRecord
  // or Empty.
  file.SetFreeRecord(2);
  EXPECT_EQ(file.GetFreeRecord(), 2);
  file.SetLastAutoInc(7);
  file.Empty();
  EXPECT_EQ(file.GetFreeRecord(), 1);
  EXPECT_EQ(file.LastAutoInc(), 0);
  EXPECT_EQ(file.ChangeCount(), 0u);
}

}  // namespace
}  // namespace dbe

/*
 * Checks the verification and repair of data file and BLOB file headers, working on structures in
 * memory and a file size passed as a number. Each test starts from a sound header and field list,
 * applies damage, and looks at the error code, the logged lines and the mended values. The repair
 * functions take a flag: true only reports, false also mends and adds the outcome to each line.
 * They never cut a file themselves but return the number of surplus bytes, so a caller has to
 * shorten the file afterwards.
 */
#include "dbengine/core/format/header_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/format/record_prefix.h"

namespace dbe {
namespace header_check_test {

// The offset is taken as given while the width is worked out, so a test can place a field wrongly
// on purpose. ComputePhysicalSize has to come after type and size are set, since it reads both.
TFieldDescriptor Field(std::uint16_t number, const std::string& name, TFieldDataType type,
                       std::uint16_t size, std::uint16_t offset) {
  TFieldDescriptor field;
  field.FieldNumber = number;
  field.Name = name;
  field.DataType = type;
  field.Size = size;
  field.Offset = offset;
  ComputePhysicalSize(field);
  return field;
}

// Name: string(10) at 25 (width 11), Count: integer at 37, Data: BLOB at 42; R = 51 -> 56.
std::vector<TFieldDescriptor> SoundFields() {
  // Each field takes its width plus one byte: 25 + 11 + 1 = 37, then 37 + 4 + 1 = 42, then 42 + 8
  // + 1 = 51. The record size is that end rounded up to a multiple of 8, which gives 56.
  return {Field(1, "Name", kDataTypeString, 10, 25), Field(2, "Count", kDataTypeInteger, 0, 37),
          Field(3, "Data", kDataTypeBlob, 0, 42)};
}

// Records begin after the 512-byte header and one 768-byte definition per field, here at 2816.
constexpr std::int64_t kDataOffset = 512 + 3 * 768;

TDataHeader SoundHeader(std::int32_t slots) {
  TDataHeader header;
  header.Common.Format = 6;
  header.RecordSize = 56;
  header.FieldCount = 3;
  header.BlobFieldCount = 1;
  // NextRecord is the number the next appended slot would get, one more than the slots present, so
  // an empty table has 1.
  header.NextRecord = slots + 1;
  return header;
}

// Gathers logged lines in order. The callback from Log holds a pointer to this object, so the
// object must stay in place and outlive the callback.
struct Collected {
  std::vector<std::string> lines;
  THeaderLog Log() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST(HeaderCheckTest, SoundHeaderPasses) {
  for (std::int32_t slots : {0, 3}) {
    SCOPED_TRACE(slots);
    auto fields = SoundFields();
    TDataHeader header = SoundHeader(slots);
    // Tries both ends of the valid range: 0 means there is no free slot, and 3 is the last of
    // three slots.
    header.FirstFreeRecord = slots;
    const std::int64_t size = kDataOffset + 56 * slots;
    EXPECT_EQ(VerifyDataHeader(header, fields, size), LEDRA_NONE);
    Collected collected;
    const THeaderRepairResult result = RepairDataHeader(header, fields, size, true, collected.Log());
    EXPECT_TRUE(result.Sound);
    EXPECT_TRUE(collected.lines.empty());
  }
}

TEST(HeaderCheckTest, NotInstalledLocaleIsReportedFirst) {
  auto fields = SoundFields();
  // The blank name alone would yield LEDRA_HEADERCORRUPT. Getting the locale error instead shows
  // that the locale is checked before the fields.
  fields[0].Name.clear();
  TDataHeader header = SoundHeader(0);
  header.LocaleId = 0x00020407;  // German with a sort order the system lacks
  EXPECT_EQ(VerifyDataHeader(header, fields, kDataOffset), LEDRA_CANNOTLOADLDDRV);
}

// One fault of a definition: how to make it, what verifying and repairing report, and what the
// repair leaves.
struct FieldFault {
  const char* name;
  std::function<void(std::vector<TFieldDescriptor>&)> damage;
  // This and repair_line are compared with the first logged line only; lines that follow from the
  // same damage are not checked.
  std::string verify_line;
  std::string repair_line;
  std::function<void(const std::vector<TFieldDescriptor>&)> check_mended;
};

TEST(HeaderCheckTest, FieldFaultsAreReportedAndMended) {
  const FieldFault faults[] = {
      {"blank name", [](auto& f) { f[1].Name.clear(); },
       "Invalid field name (blank) for field # 2 in table header",
       "Invalid field name (blank) for field # 2 in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Name, "Repaired_Fld2"); }},
      {"first character", [](auto& f) { f[1].Name = "9Count"; },
       "Invalid field name (first character) for field 9Count in table header",
       "Invalid field name (first character) for field 9Count in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Name, "_9Count"); }},
      {"too long", [](auto& f) { f[1].Name = std::string(61, 'c'); },
       "Invalid field name (too long) for field " + std::string(61, 'c') + " in table header",
       "Invalid field name (too long) for field " + std::string(61, 'c') +
           " in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Name, std::string(60, 'c')); }},
      {"duplicate name", [](auto& f) { f[1].Name = "NAME"; },
       "Invalid field name (duplicate) for field Name in table header",
       "Invalid field name (duplicate) for field Name in table header, error fixed",
       [](const auto& f) {
         // Names are compared without regard to case, so "NAME" clashes with "Name". The earlier
         // field is the one reported and renamed, while the later one keeps its name.
         EXPECT_EQ(f[0].Name, "_1Name");
         EXPECT_EQ(f[1].Name, "NAME");
       }},
      {"unknown type", [](auto& f) { f[1].DataType = 0; },
       "Invalid field data type (Unknown) for field Count in table header",
       "Invalid field data type (Unknown) for field Count in table header, error cannot be fixed",
       [](const auto&) {}},
      {"string too long", [](auto& f) { f[2] = Field(3, "Data", kDataTypeString, 513, 42); },
       "Invalid field length for field Data in table header (513)",
       "Invalid field length for field Data in table header (513), error fixed",
       [](const auto& f) {
         // 513 is one over the limit for strings. The size is cut to 512 and the width is worked
         // out again from it, 512 + 1 = 513; leaving the old width would put the following offsets
         // out of step.
         EXPECT_EQ(f[2].Size, 512);
         EXPECT_EQ(f[2].PhysicalSize, 513);
       }},
      {"wide string too long",
       [](auto& f) {
         // Wide strings have half the limit, 256 characters, which gives the same largest width of
         // 513 bytes. The subtype is set after Field has run, so the stored width is still the one
         // for a narrow string when the check begins.
         f[2] = Field(3, "Data", kDataTypeString, 257, 42);
         f[2].SubType = kSubTypeWideChar;
       },
       "Invalid field length for field Data in table header (257)",
       "Invalid field length for field Data in table header (257), error fixed",
       [](const auto& f) { EXPECT_EQ(f[2].Size, 256); }},
      {"string of size 0", [](auto& f) { f[0].Size = 0; },
       "Invalid field length for field Name in table header (0)",
       "Invalid field length for field Name in table header (0), error cannot be fixed",
       [](const auto& f) { EXPECT_EQ(f[0].Size, 0); }},
      {"integer with a size", [](auto& f) { f[1].Size = 4; },
       "Invalid field length for field Count in table header",
       "Invalid field length for field Count in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Size, 0); }},
      {"default value", [](auto& f) { f[1].DefaultValue = "many"; },
       "Invalid default value for field Count in table header",
       "Invalid default value for field Count in table header, error fixed",
       [](const auto& f) { EXPECT_TRUE(f[1].DefaultValue.empty()); }},
      {"maximum value of a BLOB", [](auto& f) { f[2].MaxValue = "x"; },
       "Invalid maximum value for field Data in table header",
       "Invalid maximum value for field Data in table header, error fixed",
       [](const auto& f) { EXPECT_TRUE(f[2].MaxValue.empty()); }},
      {"decimals", [](auto& f) { f[1].Scale = 2; },
       "Invalid field decimals for field Count in table header",
       "Invalid field decimals for field Count in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Scale, 0); }},
      {"offset", [](auto& f) { f[1].Offset = 36; },
       "Invalid field offset for field Count in table header",
       "Invalid field offset for field Count in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[1].Offset, 37); }},
      {"field number", [](auto& f) { f[2].FieldNumber = 9; },
       "Invalid field number for field Data in table header",
       "Invalid field number for field Data in table header, error fixed",
       [](const auto& f) { EXPECT_EQ(f[2].FieldNumber, 3); }},
  };
  for (const FieldFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    auto fields = SoundFields();
    fault.damage(fields);
    TDataHeader header = SoundHeader(0);
    {
      // Each pass gets its own copy of the damaged fields, so that nothing an earlier pass does
      // can hide the fault from the next one.
      auto copy = fields;
      EXPECT_EQ(VerifyDataHeader(header, copy, kDataOffset), LEDRA_HEADERCORRUPT);
    }
    {
      auto copy = fields;
      TDataHeader verified = header;
      Collected collected;
      EXPECT_FALSE(RepairDataHeader(verified, copy, kDataOffset, true, collected.Log()).Sound);
      ASSERT_FALSE(collected.lines.empty());
      EXPECT_EQ(collected.lines.front(), fault.verify_line);
    }
    Collected collected;
    // Sound describes the header as it was found, so it is false even when every fault was mended.
    // This last pass works on the original list because check_mended looks at it.
    EXPECT_FALSE(RepairDataHeader(header, fields, kDataOffset, false, collected.Log()).Sound);
    ASSERT_FALSE(collected.lines.empty());
    EXPECT_EQ(collected.lines.front(), fault.repair_line);
    fault.check_mended(fields);
  }
}

TEST(HeaderCheckTest, DuplicateFieldNumberFailsVerification) {
  auto fields = SoundFields();
  // The numbers become 1, 2, 2: the third field breaks both the uniqueness and the rule that a
  // field's number follows its position.
  fields[2].FieldNumber = 2;
  EXPECT_EQ(VerifyDataHeader(SoundHeader(0), fields, kDataOffset), LEDRA_HEADERCORRUPT);
}

// Faults of the header against the file: what each mode reports and what repairing leaves.
TEST(HeaderCheckTest, FileFaultsAreReportedAndMended) {
  struct Row {
    const char* name;
    std::function<void(TDataHeader&)> damage;
    std::int64_t file_size;
    std::vector<std::string> verify_lines;
    // Bytes left after the last whole slot. A file cut inside its third record holds 2 * 56 + 20
    // bytes, so two slots remain, 20 bytes are surplus and NextRecord drops from 4 to 3. If the
    // cut falls on a record boundary, the count is wrong but the surplus is 0.
    std::int64_t surplus;
    std::int32_t next_record;
    // Slots are counted with the size worked out from the fields, not the stored one. In the row
    // that stores 48, the 112 bytes of records would leave 16 over if divided by 48, yet no
    // alignment line is expected, because 112 is exactly 2 * 56.
    std::uint16_t record_size;
    std::uint16_t blob_fields;
    bool verify_fails = true;  // the BLOB field count is left to the repair
  } rows[] = {
      {"stray tail bytes", [](TDataHeader&) {}, kDataOffset + 2 * 56 + 3,
       {"Physical records not aligned on even record size boundaries"}, 3, 3, 56, 1},
      {"truncated inside a record", [](TDataHeader& h) { h.NextRecord = 4; },
       kDataOffset + 2 * 56 + 20,
       {"Physical records not aligned on even record size boundaries",
        "Physical record count not correct"},
       20, 3, 56, 1},
      {"truncated at a record boundary", [](TDataHeader& h) { h.NextRecord = 4; },
       kDataOffset + 56, {"Physical record count not correct"}, 0, 2, 56, 1},
      {"free pointer past the end", [](TDataHeader& h) { h.FirstFreeRecord = 3; },
       kDataOffset + 2 * 56, {"Invalid next free record pointer"}, 0, 3, 56, 1},
      {"negative free pointer", [](TDataHeader& h) { h.FirstFreeRecord = -1; },
       kDataOffset + 2 * 56, {"Invalid next free record pointer"}, 0, 3, 56, 1},
      {"record size", [](TDataHeader& h) { h.RecordSize = 48; }, kDataOffset + 2 * 56,
       {"Invalid physical record length in table header"}, 0, 3, 56, 1},
      {"BLOB field count", [](TDataHeader& h) { h.BlobFieldCount = 2; }, kDataOffset + 2 * 56,
       {"Invalid BLOB field count in table header"}, 0, 3, 56, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto fields = SoundFields();
    TDataHeader header = SoundHeader(2);
    row.damage(header);
    {
      auto copy = fields;
      // VerifyDataHeader accepts a wrong BLOB field count, whereas RepairDataHeader reports it
      // even when only verifying, so the two can disagree on the same header.
      EXPECT_EQ(VerifyDataHeader(header, copy, row.file_size),
                row.verify_fails ? LEDRA_HEADERCORRUPT : LEDRA_NONE);
    }
    Collected verify;
    TDataHeader verified = header;
    const THeaderRepairResult checked =
        RepairDataHeader(verified, fields, row.file_size, true, verify.Log());
    EXPECT_FALSE(checked.Sound);
    // Stays 0 when only verifying, even for rows with stray bytes, so a caller acting on the
    // result cuts nothing.
    EXPECT_EQ(checked.SurplusBytes, 0);
    EXPECT_EQ(verify.lines, row.verify_lines);
    EXPECT_FALSE(verified.HeaderChanged) << "verifying changes nothing";

    Collected repair;
    // An older format number is raised to 6 by the repair without a log line, which is why the
    // expected lines below do not mention it.
    header.Common.Format = 5;
    const THeaderRepairResult repaired =
        RepairDataHeader(header, fields, row.file_size, false, repair.Log());
    std::vector<std::string> fixed;
    for (const std::string& line : row.verify_lines) fixed.push_back(line + ", error fixed");
    EXPECT_EQ(repair.lines, fixed);
    EXPECT_EQ(repaired.SurplusBytes, row.surplus);
    EXPECT_EQ(header.NextRecord, row.next_record);
    EXPECT_EQ(header.RecordSize, row.record_size);
    EXPECT_EQ(header.BlobFieldCount, row.blob_fields);
    // A free pointer out of range is reset to 0, meaning no free slot, and not moved to the
    // nearest valid slot.
    EXPECT_EQ(header.FirstFreeRecord, 0);
    EXPECT_EQ(header.Common.Format, 6);
    EXPECT_TRUE(header.HeaderChanged);
    auto again = fields;
    // Subtracting the surplus stands in for the caller shortening the file. Without it, a row with
    // stray bytes would fail again on alignment.
    EXPECT_EQ(VerifyDataHeader(header, again, row.file_size - repaired.SurplusBytes), LEDRA_NONE);
  }
}

// A field of unknown type has no width: the other fields' offsets and the record size cannot be
// worked out, so a repair mends nothing and never cuts records off the file.
TEST(HeaderCheckTest, UnknownTypeLeavesTheHeaderAndTheRecordsAlone) {
  auto fields = SoundFields();
  fields[1].DataType = 0;
  // A wrong number is normally mended to the field's position, here 3. It must stay 9, as must the
  // header values, because one field without a width stops the whole repair.
  fields[2].FieldNumber = 9;
  TDataHeader header = SoundHeader(3);
  header.FirstFreeRecord = 2;
  const std::int64_t size = kDataOffset + 3 * 56;
  // Taken after the damage, so the comparisons below prove that the repair left the damaged state
  // as it was.
  const auto damaged_fields = fields;
  const TDataHeader damaged = header;
  Collected collected;
  const THeaderRepairResult result = RepairDataHeader(header, fields, size, false, collected.Log());
  EXPECT_FALSE(result.Sound);
  EXPECT_EQ(result.SurplusBytes, 0);
  ASSERT_FALSE(collected.lines.empty());
  EXPECT_EQ(collected.lines.front(),
            "Invalid field data type (Unknown) for field Count in table header, error cannot be "
            "fixed");
  // Later faults may still be reported, but no line may claim to have fixed something, since
  // nothing is written back.
  for (const std::string& line : collected.lines) {
    EXPECT_EQ(line.find(", error fixed"), std::string::npos) << line;
  }
  EXPECT_FALSE(HasKnownLayout(fields));
  EXPECT_EQ(header.RecordSize, damaged.RecordSize);
  EXPECT_EQ(header.NextRecord, damaged.NextRecord);
  EXPECT_EQ(header.FirstFreeRecord, damaged.FirstFreeRecord);
  EXPECT_FALSE(header.HeaderChanged);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].Offset, damaged_fields[i].Offset) << i;
    EXPECT_EQ(fields[i].FieldNumber, damaged_fields[i].FieldNumber) << i;
  }
}

TEST(HeaderCheckTest, RecordSizeBeyondTheHeaderIsReportedNotMended) {
  std::vector<TFieldDescriptor> fields;
  std::uint16_t offset = 25;
  for (std::uint16_t i = 1; i <= 127; ++i) {
    fields.push_back(Field(i, 'F' + std::to_string(i), kDataTypeString, 512, offset));
    // A 512-character string takes 513 bytes plus one. After 127 of them the offset is 25 + 127 *
    // 514 = 65303, which still fits 16 bits; the last field then ends at 65303 + 300 + 1 = 65604,
    // more than the largest 16-bit value of 65535.
    offset = static_cast<std::uint16_t>(offset + 514);
  }
  fields.push_back(Field(128, "Last", kDataTypeBytes, 300, offset));  // ends at 65604
  TDataHeader header;
  header.Common.Format = 6;
  header.RecordSize = 0;
  header.FieldCount = 128;
  Collected collected;
  // The 7 extra bytes would normally be returned as surplus. With no usable record size, the end
  // of the last whole record is unknown, so they are left alone.
  const std::int64_t size = DataOffsetOf(128) + 7;
  const THeaderRepairResult result = RepairDataHeader(header, fields, size, false, collected.Log());
  EXPECT_FALSE(result.Sound);
  EXPECT_EQ(header.RecordSize, 0);
  EXPECT_EQ(result.SurplusBytes, 0) << "without a record size nothing is cut";
  ASSERT_FALSE(collected.lines.empty());
  EXPECT_EQ(collected.lines.front(), "Invalid physical record length in table header");
}

TEST(HeaderCheckTest, BlobHeaderFaults) {
  struct Row {
    const char* name;
    std::int32_t first_free;
    // One more than the number of blocks, like NextRecord for records: four blocks of 512 bytes
    // after the header give 5. In the truncated row only two whole blocks remain, so it becomes 3
    // and the 100 bytes behind them are surplus.
    std::int32_t next_block;
    std::int64_t file_size;
    std::vector<std::string> lines;
    std::int64_t surplus;
    std::int32_t mended_next;
  } rows[] = {
      {"sound", 2, 5, 512 + 4 * 512, {}, 0, 5},
      {"free head past the last block", 5, 5, 512 + 4 * 512,
       {"Invalid free BLOB block pointer in header"}, 0, 5},
      {"free head without blocks", 1, 1, 512, {"Invalid free BLOB block pointer in header"}, 0,
       1},
      {"stray tail bytes", 0, 3, 512 + 2 * 512 + 3,
       {"BLOB blocks not aligned on even block size boundaries"}, 3, 3},
      {"truncated", 0, 5, 512 + 2 * 512 + 100,
       {"BLOB blocks not aligned on even block size boundaries",
        "Physical BLOB block count not correct"},
       100, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBlobHeader header;
    header.Common.Format = 6;
    header.FirstFreeBlock = row.first_free;
    header.NextBlock = row.next_block;
    // VerifyBlobHeader gets no file size, so it can judge the free head only against NextBlock.
    // The rows with stray bytes or a truncated file therefore pass it and are caught by
    // RepairBlobHeader.
    const bool head_valid = IsValidFreeBlock(row.first_free, row.next_block - 1);
    EXPECT_EQ(VerifyBlobHeader(header), head_valid ? LEDRA_NONE : LEDRA_HEADERCORRUPT);

    Collected verify;
    TBlobHeader verified = header;
    EXPECT_EQ(RepairBlobHeader(verified, 512, row.file_size, true, verify.Log()).Sound,
              row.lines.empty());
    EXPECT_EQ(verify.lines, row.lines);
    EXPECT_EQ(verified, header);

    Collected repair;
    const THeaderRepairResult result =
        RepairBlobHeader(header, 512, row.file_size, false, repair.Log());
    std::vector<std::string> fixed;
    for (const std::string& line : row.lines) fixed.push_back(line + ", error fixed");
    EXPECT_EQ(repair.lines, fixed);
    EXPECT_EQ(result.SurplusBytes, row.surplus);
    EXPECT_EQ(header.NextBlock, row.mended_next);
    // Uses the mended NextBlock, so a free head must also be valid for the smaller block count
    // after a truncation.
    EXPECT_TRUE(IsValidFreeBlock(header.FirstFreeBlock, header.NextBlock - 1));
    // Holds for the sound row too: a repair marks the header as changed even when it logs nothing.
    EXPECT_TRUE(header.HeaderChanged);
  }
}

}  // namespace header_check_test
}  // namespace dbe

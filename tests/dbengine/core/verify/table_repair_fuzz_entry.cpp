/*
 * Turns fuzz input into patches on the three files of a small table, then verifies, repairs, opens
 * and verifies that table again. The sound files are built once and kept in memory; each run
 * patches copies of them and writes these out as the table Fuzz, so no damage carries over between
 * runs. An engine error in the first verify or in the repair ends the run without a finding. Once
 * a repair has completed, the run reports a problem if the data file changed although its records
 * could not be laid out, or if the table fails to open or verify clean.
 */
#include "table_repair_fuzz_entry.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "blob_chain_writer.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/values/field_data_type.h"
#include "support/temp_dir.h"

namespace dbe::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The position in this list is the file number used throughout; RunOnce relies on 0 being the data
// file.
constexpr std::array<const char*, 3> kExtensions = {".dat", ".idx", ".blb"};
constexpr std::int32_t kRows = 8;

TFieldDescriptor MakeField(const std::string& name, classlib::TFieldType type,
                           std::uint16_t size) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  // Comes after the type and size are set; Create needs the resulting PhysicalSize to place the
  // next field.
  ComputePhysicalSize(field);
  return field;
}

TIndexDescriptor KeyOn(const std::string& name, std::uint16_t field, bool unique) {
  TIndexDescriptor index;
  index.Name = name;
  index.FieldCount = 1;
  index.FieldNumbers[0] = field;
  index.Unique = unique;
  return index;
}

// A file that cannot be opened gives no bytes rather than an error, so a missing file compares as
// an empty one.
Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const Bytes& bytes) {
  // Truncates first, so a longer file left by the previous run leaves no tail behind.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Lines verify logs for a counter at its limit however often the table is repaired.
bool IsLimitLine(const std::string& line) {
  // 2147483647 is the largest 32-bit signed value. The whole line is compared, so a counter with
  // any other value still counts as a finding.
  return line == "Invalid next available record ID of 2147483647" ||
         line == "Invalid next available auto-increment value of 2147483647";
}

bool IsUnfixedLine(const std::string& line) { return line.ends_with(", error cannot be fixed"); }

bool IsUnknownTypeLine(const std::string& line) {
  return line.starts_with("Invalid field data type (Unknown) for field ");
}

}  // namespace

// An engine with a directory in a temporary folder and the sound table's three files.
class TTableRepairFuzzer::TFuzzTable {
 public:
  TFuzzTable() {
    Create();
    // Create has closed its cursor by now, so the files are read in their finished state.
    for (std::size_t i = 0; i < kExtensions.size(); ++i) {
      sound_[i] = ReadWhole(Path("Sound", i));
    }
  }

  const Bytes& Sound(std::size_t file) const { return sound_[file]; }
  std::string Path(const std::string& table, std::size_t file) const {
    return dir_.str() + "/" + table + kExtensions[file];
  }
  TDataDirectory& Directory() { return directory_; }

 private:
  void Create() {
    TTableDefinition definition;
    definition.LastAutoInc = -1;
    definition.BlobBlockSize = 64;
    definition.Fields = {MakeField("Id", classlib::ftAutoInc, 0),
                         MakeField("Name", classlib::ftString, 10),
                         MakeField("Note", classlib::ftMemo, 0),
                         MakeField("Data", classlib::ftBlob, 0)};
    // The first field starts at 25, and each field takes one byte more than its physical size: one
    // of size 4 at 25 puts the next at 30.
    std::uint16_t offset = 25;
    for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
      definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
      definition.Fields[i].Offset = offset;
      offset = static_cast<std::uint16_t>(offset + 1 + definition.Fields[i].PhysicalSize);
    }
    definition.PrimaryIndex = KeyOn("", 1, true);
    definition.SecondaryIndexes = {KeyOn("ByName", 2, false)};
    TDataCursor cursor(directory_);
    cursor.SetTableName("Sound");
    cursor.Exclusive = true;
    cursor.CreateTable(definition, false, true);
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    for (std::int32_t n = 1; n <= kRows; ++n) {
      cursor.InitRecord(record);
      // The remainder makes names repeat, rows 1 and 6 both being "row 1", so the non-unique
      // ByName index holds duplicate keys.
      const std::string name = "row " + std::to_string(n % 5);
      // The length counts the closing zero byte, so "row 1" is stored as six bytes.
      cursor.PutField(2, record,
                      std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1));
      cursor.AppendRecord(record, false, true, false, false, false);
    }
    TDataTable& table = *cursor.Table();
    const auto& fields = table.DataFile().State().Fields();
    // Values of 150 and 100 bytes exceed the block size of 64 and need chains for the patches to
    // hit; the one of 30 is smaller than a block.
    verify_test::StoreBlobValue(table, 2, fields[2].Offset, 150);
    verify_test::StoreBlobValue(table, 3, fields[3].Offset, 30);
    verify_test::StoreBlobValue(table, 6, fields[3].Offset, 100);
    cursor.FlushBuffers(true, false, true, false, true);
    cursor.SetToBegin();
    cursor.MoveBy(4);
    // Leaves a deleted record among the seven live ones, so that repair has to deal with both
    // kinds.
    cursor.DeleteRecord(record, false);
    cursor.Close();
  }

  // Declaration order matters: the directory uses the folder and the session, so both are made
  // before it, and it is destroyed before them.
  testing_support::TempDir dir_;
  TEngineInstance instance_;
  TDataSession& session_ = *instance_.DataEngine().CreateSession();
  TDataDirectory directory_{session_, dir_.str() + "/", "fuzz"};
  std::array<Bytes, 3> sound_;
};

namespace {

struct TRunLines {
  bool Result = false;
  std::vector<std::string> Lines;
};

// Verify or repair; an engine error (a table too damaged to open) comes back as nothing.
bool RunRepair(TDataDirectory& directory, bool verify_only, TRunLines& run) {
  TDataCursor cursor(directory);
  cursor.SetTableName("Fuzz");
  cursor.Exclusive = true;
  // The callback captures nothing; the run to add the line to comes back through the data pointer.
  cursor.SetLogCallback(&run, [](void* data, const std::string& line) {
    static_cast<TRunLines*>(data)->Lines.push_back(line);
  });
  try {
    run.Result = cursor.RepairTable(verify_only, false, false, true, false, false);
    return true;
  } catch (const ELEDRAEngineError&) {
    // Lines logged before the error stay in run, but callers ignore them. Other exceptions are not
    // caught and reach the fuzzer.
    return false;
  }
}

}  // namespace

TTableRepairFuzzer::TTableRepairFuzzer() : table_(std::make_unique<TFuzzTable>()) {}
// Defined here, where TFuzzTable is complete, as the unique_ptr needs in order to delete it.
TTableRepairFuzzer::~TTableRepairFuzzer() = default;

TTableRepairFuzzResult TTableRepairFuzzer::RunOnce(const std::uint8_t* data, std::size_t size) {
  TFuzzTable& table = *table_;
  TTableRepairFuzzResult result;
  std::array<Bytes, 3> files = {table.Sound(0), table.Sound(1), table.Sound(2)};
  // Each patch is a file byte, three offset bytes (low first), a length byte and the new bytes. 04
  // 10 01 00 02 AA BB picks file 4 % 3 = 1, the index, and writes AA at 272 and BB at 273. Fewer
  // than five bytes left over are ignored.
  for (std::size_t at = 0; at + 5 <= size;) {
    Bytes& file = files[data[at] % 3];
    const std::size_t offset =
        (data[at + 1] | (data[at + 2] << 8) | (data[at + 3] << 16)) % std::max<std::size_t>(file.size(), 1);
    const std::size_t length = data[at + 4] % 9;
    at += 5;
    for (std::size_t i = 0; i < length && at < size; ++i, ++at) {
      // Bytes that would land past the end are used up but not written, so a patch never changes a
      // file's length.
      if (offset + i < file.size()) file[offset + i] = data[at];
    }
  }
  // All three are written even if unpatched, since the previous run's repair may have changed any
  // of them.
  for (std::size_t i = 0; i < files.size(); ++i) WriteWhole(table.Path("Fuzz", i), files[i]);

  TDataDirectory& directory = table.Directory();
  TRunLines verify;
  if (!RunRepair(directory, true, verify)) return result;
  TRunLines repair;
  if (!RunRepair(directory, false, repair)) return result;
  result.Repaired = true;
  // files[0] still holds the damaged bytes as written, so any difference was made by the verify or
  // the repair.
  if (std::any_of(repair.Lines.begin(), repair.Lines.end(), IsUnknownTypeLine) &&
      ReadWhole(table.Path("Fuzz", 0)) != files[0]) {
    result.Sound = false;
    result.Problem = "a repair that cannot lay the records out changed the data file";
    return result;
  }
  // What the repair says it cannot fix may still keep the table from opening.
  if (std::any_of(repair.Lines.begin(), repair.Lines.end(), IsUnfixedLine)) return result;
  try {
    TDataCursor cursor(directory);
    cursor.Open("Fuzz", true);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    // Reads every record, so that damage which shows only in reading raises its error here; a
    // nonzero result ends the loop.
    while (cursor.GetNextRecord(record) == 0) {
    }
  } catch (const ELEDRAEngineError& error) {
    // A locale the system lacks is no damage: repair keeps it, and such a table opens nowhere.
    if (error.ErrorCode() == LEDRA_CANNOTLOADLDDRV) return result;
    result.Sound = false;
    result.Problem = std::string("the repaired table does not open: ") + error.what();
    return result;
  }
  TRunLines second;
  if (!RunRepair(directory, true, second)) {
    result.Sound = false;
    result.Problem = "the repaired table does not verify";
    return result;
  }
  // Skips the first and last lines, which mark the start and end of the run: of four lines, 1 and
  // 2 are checked. Writing i + 1 < size keeps an empty list from wrapping below zero.
  for (std::size_t i = 1; i + 1 < second.Lines.size(); ++i) {
    if (!IsLimitLine(second.Lines[i])) {
      result.Sound = false;
      result.Problem = "after repair: " + second.Lines[i];
      return result;
    }
  }
  return result;
}

}  // namespace dbe::testing

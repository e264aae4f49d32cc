/*
 * Builds report lines and step titles by joining fixed phrases with numbers, names and the run's
 * mode. The functions keep no state and log nothing themselves; TTableRepair passes their results
 * to the cursor's log or step progress. The private helpers hold wording that several lines share,
 * so a change in one of them alters each line built from it.
 */
#include "dbengine/core/verify/repair_messages.h"

namespace dbe::repair_text {
namespace {

std::string Number(std::int32_t value) { return std::to_string(value); }

// The noun for running text inside a sentence; lines that open with the mode spell out their own
// capitalised form.
std::string Mode(bool verify_only) { return verify_only ? "verification" : "repair"; }

// "... for physical record # n (logical record ID of id), " before the closing words.
std::string RecordPart(std::int32_t record_number, std::int32_t record_id) {
  // The part ends at the closing parenthesis. A caller whose sentence goes on adds the ", "
  // itself.
  return " for physical record # " + Number(record_number) + " (logical record ID of " +
         Number(record_id) + ")";
}

// Brings its own leading comma, so it can be appended to any finding; in verify mode it adds
// nothing and the line ends where the finding does.
std::string Fixed(bool verify_only) { return verify_only ? "" : ", error fixed"; }

}  // namespace

// With finding "F", record 7 and ID 12, verify gives "F for physical record # 7 (logical record ID
// of 12)"; repair adds ", error fixed".
std::string RecordFinding(const std::string& finding, std::int32_t record_number,
                          std::int32_t record_id, bool verify_only) {
  return finding + RecordPart(record_number, record_id) + Fixed(verify_only);
}

std::string Start(const std::string& table_name, const std::string& time, bool verify_only) {
  return (verify_only ? "Verification of table " : "Repair of table ") + table_name + " " +
         "started at " + time;
}

std::string End(const std::string& table_name, const std::string& time, bool verify_only) {
  return (verify_only ? "Verification of table " : "Repair of table ") + table_name + " " +
         "completed at " + time;
}

std::string TextIndexParams(bool verify_only) {
  return "Invalid or corrupt text indexing parameters in index" + Fixed(verify_only);
}

// Takes the record ID first and the physical number second, the reverse of the other record lines.
// Both are std::int32_t, so swapped arguments would still compile.
std::string InvalidRecordID(std::int32_t record_id, std::int32_t record_number, bool verify_only) {
  return "Record ID " + Number(record_id) + " for physical record # " + Number(record_number) +
         " is invalid" + Fixed(verify_only);
}

std::string InvalidChecksum(std::int32_t record_number, std::int32_t record_id, bool verify_only) {
  return "Checksum for physical record # " + Number(record_number) + " (logical record ID of " +
         Number(record_id) + ") is invalid and " + "the data is most likely corrupted" +
         Fixed(verify_only);
}

std::string InvalidBlobOffset(std::int32_t record_number, std::int32_t record_id,
                              bool verify_only) {
  // RecordPart does not serve here because the two modes differ in spacing. For record 7 and ID
  // 12, verify ends "# 7 (logical record ID of 12)" and repair "# 7(logical record ID of 12),
  // error fixed".
  const std::string head =
      "Invalid BLOB offset into BLOB file for physical record # " + Number(record_number);
  // The repair line has no space before its parenthesis: logs have always read so.
  if (verify_only) return head + " (logical record ID of " + Number(record_id) + ")";
  return head + "(logical record ID of " + Number(record_id) + "), " + "error fixed";
}

std::string UnexpectedRecordError(const std::string& message, std::int32_t record_number,
                                  std::int32_t record_id, bool verify_only) {
  // Names the mode twice, once for where the error arose and once to say that the run goes on with
  // the next record.
  return "Unexpected error '" + message + "'" + " during " + Mode(verify_only) +
         RecordPart(record_number, record_id) + ", " + "continuing with " + Mode(verify_only);
}

// Takes no mode, since its closing words always report a change: the record is gone from the
// table.
std::string DuplicateKeyOnRebuild(std::int32_t record_number, std::int32_t record_id) {
  return "Error rebuilding index keys" + RecordPart(record_number, record_id) + ", " +
         "error fixed but physical record deleted";
}

std::string UnexpectedRebuildError(const std::string& message, std::int32_t record_number,
                                   std::int32_t record_id) {
  return "Unexpected error '" + message + "'" + " during rebuild of index keys" +
         RecordPart(record_number, record_id) + ", " + "continuing with repair";
}

std::string IndexDefinitionMended(const std::string& index_name, bool removed) {
  // The suffix tells whether the index survived with a changed definition or was removed
  // altogether.
  return "Invalid index definition for index " + index_name +
         (removed ? ", error fixed and index removed" : ", error fixed");
}

std::string IndexDefinitionInvalid(const std::string& index_name) {
  return "Invalid index definition for index " + index_name;
}

std::string InvalidNextRecordID(std::int32_t value, bool verify_only) {
  return "Invalid next available record ID of " + Number(value) + Fixed(verify_only);
}

std::string InvalidNextAutoInc(std::int32_t value, bool verify_only) {
  return "Invalid next available auto-increment value of " + Number(value) + Fixed(verify_only);
}

std::string InvalidRecordCount(std::int32_t value, bool verify_only) {
  return "Invalid total record count of " + Number(value) + Fixed(verify_only);
}

std::string HeadersStep(bool verify_only) {
  return verify_only ? "Verifying headers" : "Repairing headers";
}

std::string RecordsStep(bool verify_only) {
  return verify_only ? "Verifying record, index, and BLOB data"
                     : "Repairing record, index, and BLOB data";
}

std::string IndexDataStep(bool verify_only) {
  return verify_only ? "Verifying index data" : "Repairing index data";
}

// Chosen by whether the rebuild was asked for, not by verify or repair mode.
std::string RebuildStep(bool forced) { return forced ? "Rebuilding indexes" : "Repairing indexes"; }

}  // namespace dbe::repair_text

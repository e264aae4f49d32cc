// The report lines of table verification and repair, byte for byte as users and their logs
// know them. Each takes the mode: a repair line tells that the fault was mended.
#pragma once

#include <cstdint>
#include <string>

namespace dbe::repair_text {

// "<finding> for physical record # n (logical record ID of id)" in verify mode; the repair
// line ends "), error fixed".
std::string RecordFinding(const std::string& finding, std::int32_t record_number,
                          std::int32_t record_id, bool verify_only);

std::string Start(const std::string& table_name, const std::string& time, bool verify_only);
std::string End(const std::string& table_name, const std::string& time, bool verify_only);
std::string TextIndexParams(bool verify_only);
std::string InvalidRecordID(std::int32_t record_id, std::int32_t record_number, bool verify_only);
std::string InvalidChecksum(std::int32_t record_number, std::int32_t record_id, bool verify_only);
std::string InvalidBlobOffset(std::int32_t record_number, std::int32_t record_id,
                              bool verify_only);
std::string UnexpectedRecordError(const std::string& message, std::int32_t record_number,
                                  std::int32_t record_id, bool verify_only);
std::string DuplicateKeyOnRebuild(std::int32_t record_number, std::int32_t record_id);
std::string UnexpectedRebuildError(const std::string& message, std::int32_t record_number,
                                   std::int32_t record_id);
// A unique index whose definition the records show to be damaged, mended by the rebuild.
inline constexpr const char* kPrimaryIndexMended = "Invalid primary index definition, error fixed";
inline constexpr const char* kPrimaryIndexInvalid = "Invalid primary index definition";
std::string IndexDefinitionMended(const std::string& index_name, bool removed);
std::string IndexDefinitionInvalid(const std::string& index_name);
std::string InvalidNextRecordID(std::int32_t value, bool verify_only);
std::string InvalidNextAutoInc(std::int32_t value, bool verify_only);
std::string InvalidRecordCount(std::int32_t value, bool verify_only);

inline constexpr const char* kIndexesInvalid = "Indexes do not match record data and are invalid";
inline constexpr const char* kIndexesInvalidFixing =
    "Indexes do not match record data and are invalid, starting to fix indexes";
inline constexpr const char* kIndexesFixed = "Invalid indexes fixed";
inline constexpr const char* kRecordCountUndeleted =
    "Record count adjusted to reflect undeleted records";

// BLOB chain findings, for RecordFinding.
inline constexpr const char* kBlobTagMismatch = "Invalid BLOB offset in BLOB file";
inline constexpr const char* kBlobBlockSize = "Invalid block size in BLOB file";
inline constexpr const char* kBlobBadPointer = "Invalid intra-block pointer in BLOB file";
inline constexpr const char* kBlobLoop = "Recursive intra-block pointer in BLOB file";
inline constexpr const char* kBlobSizeMismatch = "BLOB size mismatch in BLOB file";

// Step-progress texts.
std::string HeadersStep(bool verify_only);
std::string RecordsStep(bool verify_only);
std::string IndexDataStep(bool verify_only);
std::string RebuildStep(bool forced);

}  // namespace dbe::repair_text

// A clip table for the verify and repair tests: the clip store's fields, a unique primary index
// on "Index" and a secondary index on "Title", rows "Clip n" whose slot, RecordID and "Index"
// are all n, and BLOB values written as block chains through the BLOB file. Helpers run verify
// or repair and collect what they report, patch bytes of the closed files, and list the rows.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/disk_directory_fixture.h"

namespace dbe::verify_test {

inline constexpr std::int32_t kIndexField = 1;
inline constexpr std::int32_t kApplicationField = 7;
inline constexpr std::int32_t kTitleField = 10;
inline constexpr std::int32_t kDescriptionField = 11;  // memo
inline constexpr std::int32_t kClipBlobField = 32;     // BLOB
inline constexpr std::int32_t kBlobBlockSize = 512;

struct TRunReport {
  bool Result = false;
  std::vector<std::string> Lines;  // between the start and end lines, which are checked
  std::vector<std::pair<std::string, std::int32_t>> Steps;
};

// Where a test table's pieces lie in its files.
struct TTableLayout {
  std::int64_t DataOffset = 0;
  std::int32_t RecordSize = 0;
  std::map<std::int32_t, std::uint16_t> FieldOffsets;   // field number: NULL byte's offset
  std::map<std::int32_t, std::vector<std::int32_t>> Chains;  // slot: blocks of its ClipBlob
};

class VerifyTableTest : public DiskDirectoryTest {
 public:  // the damage cases reach the helpers from their table
  using DiskDirectoryTest::PathOf;

  // rows records; slot s gets a ClipBlob of blob_bytes[s] bytes where given; the text index
  // covers the fields of text_fields.
  void CreateClipTable(const std::string& name, std::int32_t rows,
                       const std::map<std::int32_t, std::int32_t>& blob_bytes,
                       const std::vector<std::uint16_t>& text_fields = {});
  // Takes the words of the row's "Title" out of the table's text index.
  void RemoveTitleWords(const std::string& table, std::int32_t row);
  // Copies the three files of one table to another name.
  void CopyTable(const std::string& from, const std::string& to);
  TRunReport Run(const std::string& table, bool verify_only, bool force_rebuild = false,
                 bool undelete = false);
  // The "Index" values of the active records, read along the primary index.
  std::set<std::int32_t> IndexValues(const std::string& table);
  void DeleteRows(const std::string& table, const std::set<std::int32_t>& index_values);

  void PatchFile(const std::string& file_name, std::int64_t offset,
                 const std::vector<std::uint8_t>& bytes);
  void PatchInt32(const std::string& file_name, std::int64_t offset, std::int32_t value);
  std::int64_t RecordOffset(std::int32_t slot) const;
  std::int64_t FieldOffset(std::int32_t slot, std::int32_t field) const;
  static std::int64_t BlockOffset(std::int32_t block);

 protected:
  TTableLayout layout_;
};

}  // namespace dbe::verify_test

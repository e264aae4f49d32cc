// A fixture for the maintenance tests: the disk directory of the engine tests with the clip and
// group tables (with their BLOB fields, so each has a BLOB file) created through the cursor and
// filled with rows, plus helpers that read files whole and collect the directory's reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "disk_directory_fixture.h"
#include "support/file_bytes.h"

namespace dbe {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadWholeFile(const std::string& path) {
  return testing_support::ReadFileBytesAs<Bytes>(path);
}

inline void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MaintenanceTest : public DiskDirectoryTest {
 protected:
  static constexpr const char* kClips = "ClipTable";
  static constexpr const char* kGroups = "GroupTable";

  // The table with its fields optional (the rows set only a title), a primary index on
  // "Index", user version 3.4 and the description; replace_existing creates it over a table of
  // that name.
  void CreateTable(const std::string& name, std::vector<TFieldDescriptor> fields,
                   const std::string& description = "Clips", bool replace_existing = false) {
    TTableDefinition definition;
    definition.Description = description;
    definition.UserMajorVersion = 3;
    definition.UserMinorVersion = 4;
    definition.LastAutoInc = -1;
    for (TFieldDescriptor& field : fields) field.Required = false;
    definition.Fields = std::move(fields);
    TIndexDescriptor primary;
    primary.FieldCount = 1;
    primary.FieldNumbers[0] = 1;
    primary.Unique = true;
    definition.PrimaryIndex = primary;
    TDataCursor creator(directory_);
    creator.SetTableName(name);
    creator.Exclusive = true;
    creator.CreateTable(definition, replace_existing, false);
  }

  // Rows whose title (field "Title") is "<prefix> <n>".
  void AppendRows(const std::string& name, const std::string& prefix, int count) {
    TDataCursor cursor(directory_);
    cursor.Open(name, false);
    const std::int32_t title = cursor.GetTableFieldNumber("Title");
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    for (int row = 1; row <= count; ++row) {
      cursor.InitRecord(record);
      const std::string text = prefix + " " + std::to_string(row);
      cursor.PutField(title, record,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                text.size() + 1));
      cursor.AppendRecord(record, true, true, false, false, false);
    }
  }

  // Both tables; the clip table large enough for several compressed chunks.
  void CreateClipAndGroupTables() {
    CreateTable(kClips, table_fixtures::ClipTableFields());
    CreateTable(kGroups, table_fixtures::GroupTableFields(), "Groups");
    AppendRows(kClips, "clip", 80);
    AppendRows(kGroups, "group", 5);
  }

  // The bytes of the table's three files.
  std::vector<Bytes> TableFiles(const std::string& name) const {
    return {ReadWholeFile(PathOf(name + ".dat")), ReadWholeFile(PathOf(name + ".idx")),
            ReadWholeFile(PathOf(name + ".blb"))};
  }

  void CollectReports() {
    directory_.SetLogCallback(this, [](void* self, const std::string& line) {
      static_cast<MaintenanceTest*>(self)->log_.push_back(line);
    });
    directory_.SetProgressCallback(
        this, [](void* self, const std::string& text, std::int32_t percent) {
          static_cast<MaintenanceTest*>(self)->progress_.emplace_back(text, percent);
        });
  }

  std::string BackupPath() const { return backup_dir_ / "clips.bak"; }

  testing_support::TempDir backup_dir_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, std::int32_t>> progress_;
};

}  // namespace dbe

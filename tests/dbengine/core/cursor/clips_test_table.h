// The Id, Grp, Title table the cursor walk tests write through, and its records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_descriptor_builder.h"
#include "table_fixtures.h"

namespace dbe::clips_test_table {

constexpr std::int32_t kId = 1;
constexpr std::int32_t kGroup = 2;
constexpr std::int32_t kTitle = 3;

// Unique primary index on Id; with_group_index adds the non-unique ByGrp.
inline TTableDefinition Definition(bool with_group_index) {
  TTableDefinition definition;
  definition.Fields = {table_fixtures::Field("Id", classlib::ftInteger, 0),
                       table_fixtures::Field("Grp", classlib::ftInteger, 0),
                       table_fixtures::Field("Title", classlib::ftString, 40)};
  table_fixtures::Number(definition.Fields);
  definition.PrimaryIndex = Index("", {kId}, 0, true);
  if (with_group_index) definition.SecondaryIndexes = {Index("ByGrp", {kGroup}, 0, false)};
  return definition;
}

// A record of the cursor's table with the three values.
inline std::vector<std::uint8_t> Record(TDataCursor& cursor, std::int32_t id,
                                        std::int32_t group, const std::string& title) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  cursor.InitRecord(record);
  std::vector<std::uint8_t> value(4);
  WriteInt32LE(id, value);
  cursor.PutField(kId, record, std::span<const std::uint8_t>(value));
  WriteInt32LE(group, value);
  cursor.PutField(kGroup, record, std::span<const std::uint8_t>(value));
  cursor.PutField(kTitle, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(title.c_str()), title.size() + 1));
  return record;
}

}  // namespace dbe::clips_test_table

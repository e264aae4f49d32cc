// The clip and group tables' layouts: every field in table order and the named indexes, as
// the store creates them and as the upgrade brings older tables up to.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/components/table_component.h"
#include "dbengine/components/table_defs.h"
#include "platform/classlib/field_type.h"

namespace clipstore {

struct FieldSpec {
  const char* name;
  classlib::TFieldType type;
  std::int32_t size;
  bool required;
};

struct IndexSpec {
  bool clip_table;  // else the group table
  const char* name;
  const char* field;
  dbc::TIndexOptions options;
};

// The table header's settings for creating and restructuring both tables, and for rebuilding
// a data header the disk damaged.
dbc::TCreateTableOptions TableOptions(std::uint32_t locale_id);

std::span<const FieldSpec> ClipTableFields();
std::span<const FieldSpec> GroupTableFields();
// In the order they are added.
std::span<const IndexSpec> ClipStoreIndexes();

// Clears the definitions and adds the fields.
void DefineFields(dbc::TLEDRAFieldDefs& defs, std::span<const FieldSpec> fields);

}  // namespace clipstore

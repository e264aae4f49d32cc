// The clip table as the clip store defines it, made in an open database for a benchmark, with
// the one index the benchmark reads by beside the primary key.
#pragma once

#include <string>

#include "clipstore/clip_schema.h"
#include "dbengine/components/table_component.h"

namespace bench {

inline void CreateClipTable(const std::string& database_name, const char* index_name,
                            const char* index_field, dbc::TIndexOptions index_options) {
  dbc::TLEDRATable creator;
  creator.SetDatabaseName(database_name);
  creator.SetTableName("ClipTable");
  clipstore::DefineFields(creator.TableFieldDefs(), clipstore::ClipTableFields());
  creator.IndexDefs().Add("", "Index", dbc::ixPrimary | dbc::ixUnique);
  creator.IndexDefs().Add(index_name, index_field, index_options);
  creator.CreateTable();
}

// The clip table's required dates, each set to the given day.
inline void SetRequiredDates(dbc::TLEDRATable& table, double date) {
  for (const clipstore::FieldSpec& field : clipstore::ClipTableFields()) {
    if (field.required && field.type == classlib::ftDateTime) {
      table.FieldByName(field.name).SetAsDateTime(date);
    }
  }
}

}  // namespace bench

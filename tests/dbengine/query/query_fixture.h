// A database folder with small tables for the SQL tests, a statement on it, and helpers that
// run a SELECT and read its rows as texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "support/temp_dir.h"

namespace dbe::testing {

// One column of a test table: a name and a class-library type with its size.
struct ColumnSpec {
  std::string name;
  classlib::TFieldType type;
  std::uint16_t size = 0;
};

// An index of a test table over column numbers.
struct IndexSpec {
  std::string name;  // empty: the primary index
  std::vector<std::uint16_t> fields;
  bool unique = false;
  bool descending = false;
};

using Cell = std::optional<std::string>;  // nullopt is NULL
using Rows = std::vector<std::vector<Cell>>;

class QueryDatabase {
 public:
  QueryDatabase();
  ~QueryDatabase();

  // Creates the table and appends the rows; a cell's text is converted by the field's type.
  void CreateTable(const std::string& name, const std::vector<ColumnSpec>& columns,
                   const std::vector<IndexSpec>& indexes, const Rows& rows);
  // Prepares and runs the statement; the rows in the result's order, every visible column as
  // text (NULL as nullopt). A statement without a result (a data change) gives no rows.
  Rows Select(const std::string& sql);
  // Whether Select asks for a live result where the query allows one; off, it is canned.
  bool request_live = true;
  // Prepares and runs an INSERT, UPDATE or DELETE; its rows affected.
  std::int32_t Change(const std::string& sql);
  // The error message of preparing (or running) the statement; fails the test without one.
  std::string ErrorOf(const std::string& sql);
  std::vector<std::string> ColumnNames();
  // The bytes of every file of the table (each file of the folder whose name starts with
  // table), by name: a comparison tells a change of any of them.
  using Files = std::map<std::string, std::vector<char>>;
  Files TableFiles(const std::string& table) const;

  testing_support::TempDir dir;
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  TDataSession& session = *engine.CreateSession();
  TDataDirectory directory{session, dir.str() + "/", "db"};
  std::unique_ptr<TQueryStatement> statement;
  TDataCursor* result = nullptr;
};

// The value of the cursor's field as text (NULL as nullopt).
Cell FieldText(TDataCursor& cursor, std::int32_t field_no, std::span<const std::uint8_t> record);
// Every record the cursor shows, its first count fields (all visible fields for -1).
Rows ReadRows(TDataCursor& cursor, std::int32_t count = -1);
// Every record of the table as stored, in primary order (its bytes decide its hash too).
std::vector<std::vector<std::uint8_t>> StoredRecords(TDataDirectory& directory,
                                                     const std::string& table);
// Each index of the table from 0 to index_count - 1: its tree verifies holding count keys, and
// its records come in the order expected_ids(index) gives, by their first field as text.
void ExpectIndexesHold(TDataDirectory& directory, const std::string& table,
                       std::int32_t index_count, std::int32_t count,
                       const std::function<std::vector<std::string>(std::int32_t)>& expected_ids);
// Bytes this process has read through the system so far, as the kernel counts them.
std::int64_t BytesReadByProcess();

}  // namespace dbe::testing

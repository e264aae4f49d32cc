// TTargetTable: the table a table statement (CREATE, ALTER, EMPTY, DROP ...) works on: its name
// resolved to a database (the statement's, a folder's or the in-memory one) and one cursor
// there, closed and opened again as the statement's steps need. The query owns it.
#pragma once

#include <memory>
#include <string>

#include "dbengine/query/source_table.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TDataQuery;

class TTargetTable {
 public:
  // name: as written, with an optional folder ("Memory\t" for the in-memory database).
  TTargetTable(TDataQuery& query, const std::string& name);
  // Closes the cursor before its database goes.
  ~TTargetTable();
  TTargetTable(const TTargetTable&) = delete;
  TTargetTable& operator=(const TTargetTable&) = delete;

  TDataDirectory& Directory() { return names_.OpenDirectory(); }
  // The cursor, closed unless Open was called; its table name is the target's.
  TDataCursor& Cursor() { return *cursor_; }
  const std::string& TableName() const { return names_.TableName; }
  bool Exists();
  // Opens (after closing) with the mode; Close never throws a second time on an error path.
  void Open(bool exclusive);
  void Close();

 private:
  TSourceTable names_;
  std::unique_ptr<TDataCursor> cursor_;
};

// Closes the target's cursor when the scope ends, on every path.
class TTargetCloser {
 public:
  explicit TTargetCloser(TTargetTable& target) : target_(target) {}
  ~TTargetCloser();
  TTargetCloser(const TTargetCloser&) = delete;
  TTargetCloser& operator=(const TTargetCloser&) = delete;

 private:
  TTargetTable& target_;
};

}  // namespace dbe

// A rebuild of every index of a table written into a fresh index file instead of the table's
// own. On disk the fresh file lies beside the table's under a hidden name and Commit renames it
// over the old one: a rebuild cut short by an error or a kill at any moment leaves the old file
// whole, and the table opens with the old keys or the new. A table this process cannot write
// gets a file in memory, which serves the table's cursors until the table closes.
// Requires: the caller holds the table's write lock (or has it exclusively, or the table is
// read-only) from construction until Commit or destruction.
#pragma once

#include <string>

namespace dbe {

class TDataTable;

class TIndexFileReplacement {
 public:
  // Switches the table's index file to a fresh one holding its definitions and no pages. A
  // table in a transaction or one kept in memory is rebuilt where it lies: its index file
  // stays, and Commit and the destructor do nothing.
  explicit TIndexFileReplacement(TDataTable& table);
  // For an index file the table's open has just made anew, without keys: on disk it goes once
  // closed, so that a rebuild cut short leaves no index file, and the next open makes it anew
  // again instead of reading empty indexes.
  struct TOwnFileGoes {};
  TIndexFileReplacement(TDataTable& table, TOwnFileGoes);
  // Unless committed: the fresh file goes and the table's own file is opened again, as it was.
  // Never throws.
  ~TIndexFileReplacement();
  TIndexFileReplacement(const TIndexFileReplacement&) = delete;
  TIndexFileReplacement& operator=(const TIndexFileReplacement&) = delete;

  // On disk: writes every file of the table to the disk, renames the fresh index file over the
  // table's own and opens it; where another open holds the table's file, which would keep
  // reading the old one, the fresh file is copied over it instead. In memory: the fresh file
  // stays the table's until it closes.
  void Commit();

 private:
  void Begin(bool own_file_goes);
  // Drops the fresh file and opens the table's own again.
  void PutOwnFileBack() noexcept;

  TDataTable& table_;
  bool active_ = false;
  bool in_memory_ = false;
  bool committed_ = false;
  std::string own_name_;    // the table's index file
  std::string fresh_name_;  // where the rebuild writes
};

}  // namespace dbe

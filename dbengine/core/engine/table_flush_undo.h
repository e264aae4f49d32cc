// A flush of a table as one step: from its start until Keep, the table's open files keep what
// their writes cover; a flush that ends without Keep (a full disk on the BLOB file after the data
// file was written, any exception) puts every file back as it was on disk, and its cache holds
// the same unwritten changes as before, so no file points at blocks of another that never came.
// A flush started while another runs on the table joins it: the outer one decides.
// Requires: the caller holds the table's write lock (or has it exclusively) throughout.
#pragma once

#include <vector>

namespace dbe {

class TBufferedFile;
class TDataTable;

class TTableFlushUndo {
 public:
  explicit TTableFlushUndo(TDataTable& table);
  // Undoes the writes unless kept; never throws.
  ~TTableFlushUndo();
  TTableFlushUndo(const TTableFlushUndo&) = delete;
  TTableFlushUndo& operator=(const TTableFlushUndo&) = delete;

  // The flush succeeded: its writes stand.
  void Keep();

 private:
  std::vector<TBufferedFile*> files_;  // those this flush keeps the old bytes of
};

}  // namespace dbe

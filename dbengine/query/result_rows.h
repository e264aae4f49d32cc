// TResultRows: finished rows of a canned result waiting in memory to be appended to its table
// as one batch, written out when they pass a bound and whenever the table is to be read. A row
// may be built in place, in the room that waits for it, instead of being built and copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TDataCursor;

class TResultRows {
 public:
  // Rows waiting at once, in bytes: a large result is written in batches of about this size.
  static constexpr std::size_t kBoundBytes = std::size_t{1} << 20;

  // A room of about this many bytes goes back to its keeper to be lent again; a larger one is
  // freed.
  static constexpr std::size_t kKeptRoomBytes = std::size_t{256} << 10;

  // Requires: the result cursor is open (its blank record is made here). The rows wait in
  // kept_room's buffer, which goes back to it, emptied, with the object.
  TResultRows(TDataCursor& result, std::vector<std::uint8_t>& kept_room);
  ~TResultRows();
  TResultRows(const TResultRows&) = delete;
  TResultRows& operator=(const TResultRows&) = delete;

  // Whether the result's rows can wait: a BLOB column's value is held by the cursor for the
  // one record being appended, so such rows go to the table one by one.
  static bool Holds(const TDataCursor& result);

  void Add(std::span<const std::uint8_t> record);
  // Room for the next row after the waiting ones, holding the result's blank record (as
  // InitRecord makes it) for the caller to fill; valid until the next call. The row waits only
  // once FinishRow is called: a row left unfinished is overwritten by the next one.
  std::span<std::uint8_t> StartRow();
  void FinishRow() {
    used_ += record_size_;
    if (used_ >= kBoundBytes) WriteOut();
  }
  // Appends the waiting rows to the table in the order they came.
  void WriteOut();

 private:
  TDataCursor& result_;
  std::vector<std::uint8_t>& kept_room_;
  const std::size_t record_size_;
  std::vector<std::uint8_t> blank_;
  // The waiting rows are the first used_ bytes; what follows (an unfinished row, rows already
  // written out) is room for the next ones.
  std::vector<std::uint8_t> rows_;
  std::size_t used_ = 0;
};

}  // namespace dbe

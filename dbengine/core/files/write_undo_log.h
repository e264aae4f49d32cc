// What a flush of a table file needs to put the file back when a later step of the same commit
// fails (a full disk on another of the table's files): the bytes each write covered as they were
// before, the file's size, the header fields, and the buffers written, which must be written
// again. Owned by the buffered file while the flush runs.
#pragma once

#include <any>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace dbe {

struct TWriteUndoLog {
  // A range of the file's bytes before the flush, and where they lie: in Bytes, in a written
  // image handed over in place of a copy (TWrittenImages::HandOver), which the file gives back
  // when the log ends, or in the file's read area as it was read (Lent), which the file leaves
  // as it is until the log ends or copies into Bytes before it reads again.
  struct TKept {
    std::int64_t Offset = 0;  // in the file
    std::size_t At = 0;       // into Bytes, unless Image is set
    std::size_t Length = 0;
    const std::uint8_t* Image = nullptr;
    bool Lent = false;  // Image lies in the read area
    std::int64_t End() const { return Offset + static_cast<std::int64_t>(Length); }
  };
  const std::uint8_t* BytesOf(const TKept& kept) const {
    return kept.Image != nullptr ? kept.Image : Bytes.get() + kept.At;
  }

  // Empty again for the next flush; Bytes keeps its room up to a bound, so that a table
  // committed again and again reuses it. Requires: the images handed over were given back.
  void Reset();

  std::int64_t SizeBefore = 0;
  // The file's bytes before the first write over them, by offset: the ranges never overlap and
  // end at SizeBefore at the latest (what lies beyond goes with the cut back). A list, not a
  // tree: a flush writes in file order, so ranges mostly join the end, and its room stays for
  // the next flush.
  std::vector<TKept> Before;
  // Room for length kept bytes after the Used ones, left as they are (the caller writes them
  // all): the room grows by doubling, the used bytes copied over, and is never zeroed first.
  std::span<std::uint8_t> RoomFor(std::size_t length);

  // The kept ranges' bytes, one after the other, in the first Used of Room.
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Room = 0;
  std::size_t Used = 0;
  std::vector<std::int32_t> Written;  // numbers of the buffers written
  std::any Header;  // the file's SaveHeaderState; Reset keeps it for its room
};

}  // namespace dbe

// What one write operation on a buffered file has to put back when it fails: a copy of every
// buffer as it was when the operation first got it (or the note that the buffer did not exist
// yet), the header fields, and what of the file the operation changed on disk.
// Owned by the buffered file while the operation runs.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbengine/core/files/buffer.h"

namespace dbe {

struct TPreImage {
  std::int32_t Number = 0;         // the buffer's
  std::unique_ptr<TBuffer> Image;  // nullptr: the buffer was new at the end of the file
  bool Queued = false;             // it was waiting in the dirty list
  bool ReachedDisk = false;        // a write of it was attempted: the file holds other bytes
};

// The entries sit in the order they were taken, in a list whose room outlives the operation: a
// row write takes a handful and allocates none. Whether a number has an entry is asked at every
// buffer the operation gets; the entry itself is wanted only when a write reaches disk.
struct TPreImageLog {
  // Empty again for the next operation; the room of the lists is kept.
  void Reset();
  // Requires: the number is not held and > 0.
  void Add(std::int32_t number, std::unique_ptr<TBuffer> image, bool queued);
  bool Holds(std::int32_t number) const {
    const auto at = static_cast<std::size_t>(number);
    return at < Held.size() && Held[at] != 0;
  }
  // The number's entry; nullptr when none.
  TPreImage* Find(std::int32_t number);
  // Every entry by buffer number, lowest first: a rollback puts them back in file order.
  std::vector<TPreImage*> InNumberOrder();

  std::vector<TPreImage> Entries;
  std::any Header;  // the file's SaveHeaderState; Reset keeps it for its room
  // The file's size before the operation's first write; -1 while nothing was written.
  std::int64_t SizeBefore = -1;
  // Where the furthest buffer written that a rollback keeps ends: an exclusive cache's flush
  // also writes earlier, unrelated changes, which must stay on disk.
  std::int64_t KeptEnd = 0;
  bool HeaderWritten = false;  // a write outside the buffer runs (header or definitions)
  bool WritingRun = false;
  // By buffer number: 1 for each entry. A byte, not a bit: it is read at every buffer get.
  std::vector<std::uint8_t> Held;
};

}  // namespace dbe

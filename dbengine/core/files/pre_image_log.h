// What one write operation on a buffered file has to put back when it fails: a copy of every
// buffer as it was when the operation first got it (or the note that the buffer did not exist
// yet), the header fields, and what of the file the operation changed on disk.
// Owned by the buffered file while the operation runs.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "dbengine/core/files/buffer.h"

namespace dbe {

struct TPreImage {
  std::unique_ptr<TBuffer> Image;  // nullptr: the buffer was new at the end of the file
  bool Queued = false;             // it was waiting in the dirty list
  bool ReachedDisk = false;        // a write of it was attempted: the file holds other bytes
};

struct TPreImageLog {
  using TBufferMap = std::map<std::int32_t, TPreImage>;

  // Empty again for the next operation; the entries' nodes are kept in Spare.
  void Reset();
  // An entry for the number, made from a spare node when there is one. Requires: not held,
  // number > 0.
  TPreImage& Add(std::int32_t number);
  // Whether the number has an entry: asked at every buffer the operation gets, which for an
  // operation over many rows is a long map.
  bool Holds(std::int32_t number) const {
    const auto at = static_cast<std::size_t>(number);
    return at < Held.size() && Held[at];
  }

  TBufferMap Buffers;  // by buffer number
  std::any Header;                            // the file's SaveHeaderState
  // The file's size before the operation's first write; -1 while nothing was written.
  std::int64_t SizeBefore = -1;
  // Where the furthest buffer written that a rollback keeps ends: an exclusive cache's flush
  // also writes earlier, unrelated changes, which must stay on disk.
  std::int64_t KeptEnd = 0;
  bool HeaderWritten = false;  // a write outside the buffer runs (header or definitions)
  bool WritingRun = false;
  // Nodes of finished operations' entries, reused so that a row write allocates none.
  std::vector<TBufferMap::node_type> Spare;
  std::vector<bool> Held;  // by buffer number: set for each entry of Buffers
};

}  // namespace dbe

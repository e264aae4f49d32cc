// What one write operation on a buffered file has to put back when it fails: a copy of every
// buffer as it was when the operation first got it (or the note that the buffer did not exist
// yet), the header fields, and what of the file the operation changed on disk.
// Owned by the buffered file while the operation runs.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dbengine/core/files/buffer.h"
#include "dbengine/core/files/held_marks.h"

namespace dbe {

struct TPreImage {
  std::int32_t Number = 0;         // the buffer's
  std::unique_ptr<TBuffer> Image;  // nullptr: the buffer was new at the end of the file
  bool Queued = false;             // it was waiting in the dirty list
  bool ReachedDisk = false;        // a write of it was attempted: the file holds other bytes
  // The image's data holds the buffer's bytes [From, To); those outside are the buffer's own,
  // which the operation has not changed (an index leaf taking a key keeps its entries before,
  // and one moving its entries before the key its entries after).
  static constexpr std::int32_t kToEnd = INT32_MAX;
  std::int32_t From = 0;
  std::int32_t To = kToEnd;  // kToEnd: all the image has in use
  bool Whole() const { return From == 0 && To == kToEnd; }
};

// A few bytes of a buffer as they were before the operation, kept instead of a copy of the
// whole buffer where they are all it changes (a subtree count on an insert's way down). A
// buffer has one at most: a second change makes it a whole copy (TPreImage) after all.
struct TBytesImage {
  static constexpr std::size_t kMaxBytes = 8;
  std::int32_t Number = 0;  // the buffer's
  std::int32_t Offset = 0;  // into its data
  std::int32_t Size = 0;    // 1..kMaxBytes
  std::array<std::uint8_t, kMaxBytes> Bytes{};
  bool Modified = false;  // the buffer's flags before the operation changed it
  bool Queued = false;
};

// One entry an insert put into a buffer (an index leaf taking a key), kept in place of a copy
// where that entry is all the operation changed there: a rollback takes it out again
// (TBuffer::TakeBackEntry), Saved putting back the other bytes the insert touched. A second
// change of the buffer takes the copy after all, made from the buffer the same way.
struct TInsertedEntry {
  std::int32_t Number = 0;  // the buffer's
  std::int32_t Entry = 0;   // 1-based, as the insert numbered it
  std::uint64_t Saved = 0;  // the descendant's own (TBuffer::TakeBackEntry)
  bool Modified = false;    // the buffer's flags before the insert
  bool Queued = false;
};

// The entries sit in the order they were taken, in a list whose room outlives the operation: a
// row write takes a handful and allocates none. Whether a number has an entry is asked at every
// buffer the operation gets; the entry itself is wanted only when a write reaches disk.
struct TPreImageLog {
  // Empty again for the next operation; the room of the lists is kept.
  void Reset();
  // Requires: the number has no entry and is > 0; bytes it held are the caller's to fold in.
  void Add(std::int32_t number, std::unique_ptr<TBuffer> image, bool queued,
           std::int32_t from = 0, std::int32_t to = TPreImage::kToEnd);
  // The part copy of the entry now holds the bytes [from, to).
  void Widen(TPreImage& entry, std::int32_t from, std::int32_t to);
  // True when the number has an entry (a copy, a part copy or the note that it is new), or
  // when the operation keeps nothing.
  bool Holds(std::int32_t number) const {
    const std::uint8_t mark = Held.Get(number);
    return KeepsNothing || mark == kHeldEntry || mark == kHeldPart;
  }
  // True when the entry holds all the operation can need (not a part copy), or when the
  // operation keeps nothing: every ask to keep a buffer then ends here.
  bool HoldsWhole(std::int32_t number) const {
    return KeepsNothing || Held.Get(number) == kHeldEntry;
  }
  bool HoldsPart(std::int32_t number) const {
    return Held.Get(number) == kHeldPart;
  }
  // True when the number has bytes kept (TBytesImage) and no entry.
  bool HoldsBytes(std::int32_t number) const {
    return Held.Get(number) == kHeldBytes;
  }
  // True when the number has an inserted entry noted (TInsertedEntry) and nothing else.
  bool HoldsInsert(std::int32_t number) const {
    return Held.Get(number) == kHeldInsert;
  }
  // The number's mark (kHeldEntry ... kHeldInsert), 0 when it holds nothing: one read answers
  // what the Holds* calls ask one by one.
  std::uint8_t HeldMark(std::int32_t number) const {
    return Held.Get(number);
  }
  // A new entry of the size bytes at from, as they are now, with the buffer's flags, held from
  // now on. Filled where it stays: a row write's descent keeps a few bytes at every level, and
  // an entry built aside and copied in is read back right after its narrow stores, which the
  // processor cannot forward. Inline: it is all the common KeepBytes does. Requires: the
  // number holds nothing and is > 0; size is 1..kMaxBytes.
  void AddBytes(std::int32_t number, const std::uint8_t* from, std::int32_t offset,
                std::int32_t size, bool modified, bool queued) {
    TBytesImage& bytes = KeptBytes.emplace_back();
    bytes.Number = number;
    bytes.Offset = offset;
    bytes.Size = size;
    // A count's four bytes, the common size, go in one move.
    if (size == 4) {
      std::memcpy(bytes.Bytes.data(), from, 4);
    } else {
      std::memcpy(bytes.Bytes.data(), from, static_cast<std::size_t>(size));
    }
    bytes.Modified = modified;
    bytes.Queued = queued;
    MarkHeld(number, kHeldBytes);
  }
  // Built in place from the values, as AddBytes is. Requires: the number holds nothing and is
  // > 0.
  void AddInsert(std::int32_t number, std::int32_t entry, std::uint64_t saved, bool modified,
                 bool queued);
  // The number's noted insert. Requires: HoldsInsert(number).
  const TInsertedEntry& FindInsert(std::int32_t number) const;
  // Drops the number's noted insert once an entry (Add) stands for it.
  void ForgetInsert(std::int32_t number);
  // Marks the number's slot. Inline: every entry and kept bytes of an operation pass here.
  void MarkHeld(std::int32_t number, std::uint8_t mark) { Held.Set(number, mark); }
  // The number's kept bytes. Requires: HoldsBytes(number).
  const TBytesImage& FindBytes(std::int32_t number) const;
  // Drops the number's kept bytes once an entry (Add) stands for them.
  void ForgetBytes(std::int32_t number);
  // The number's entry; nullptr when none.
  TPreImage* Find(std::int32_t number);
  // Every entry by buffer number, lowest first: a rollback puts them back in file order.
  std::vector<TPreImage*> InNumberOrder();

  std::vector<TPreImage> Entries;
  std::vector<TBytesImage> KeptBytes;  // of buffers without an entry
  std::vector<TInsertedEntry> InsertedEntries;  // of buffers without an entry or kept bytes
  std::any Header;  // the file's SaveHeaderState; Reset keeps it for its room
  // The file's size before the operation's first write; -1 while nothing was written.
  std::int64_t SizeBefore = -1;
  // Where the furthest buffer written that a rollback keeps ends: an exclusive cache's flush
  // also writes earlier, unrelated changes, which must stay on disk.
  std::int64_t KeptEnd = 0;
  bool HeaderWritten = false;  // a write outside the buffer runs (header or definitions)
  bool WritingRun = false;
  // The operation's failure is undone by dropping the caches (the transaction's rollback): it
  // keeps no entry, and its own rollback puts nothing back.
  bool KeepsNothing = false;
  // By buffer number: kHeldEntry, kHeldPart, kHeldBytes or kHeldInsert. A byte, not a bit: it
  // is read at every get. Kept for the numbers in use only: a file of millions of buffers
  // costs no byte for each.
  static constexpr std::uint8_t kHeldEntry = 1;
  static constexpr std::uint8_t kHeldBytes = 2;
  static constexpr std::uint8_t kHeldPart = 3;
  static constexpr std::uint8_t kHeldInsert = 4;
  THeldMarks Held;
};

}  // namespace dbe

// One cached unit of a table file (a record slot, an index page or a BLOB block) with its
// number, data and state flags. Its owner, a TBufferedFile, keeps it in its index by number and
// in a most-recently-used chain, and gives it its bytes from the file's arena; descendants add
// encryption and page headers to loading and saving.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace dbe {

class TBufferedFile;

class TBuffer {
 public:
  // DataSize := the owner's GetBufferDataSize; the data is zero-filled.
  explicit TBuffer(TBufferedFile& owner);
  virtual ~TBuffer();
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // Modified, Number and the descendant's own fields (a page's header, a block's) of another
  // buffer; the data is the caller's to copy.
  virtual void AssignState(const TBuffer& other);
  // DataSize bytes in; the buffer becomes Modified.
  virtual void SetData(const void* source);
  virtual void GetData(void* destination) const;
  // Zeroes every allocated byte and clears Queued, Keep and Modified. For index pages the
  // argument is the index number.
  virtual void Clear(std::uint8_t init_arg);
  // The owner's GetBufferDataSize bytes in, unless the buffer is pinned, Modified or Keep (a
  // set Keep is then cleared). Clears Modified.
  virtual void LoadFrom(const std::uint8_t* source);
  // Clear(init_arg), then LoadFrom(source): a buffer taking another number's image. A
  // descendant whose Clear keeps nothing of its own may do both in one step.
  virtual void ClearAndLoad(std::uint8_t init_arg, const std::uint8_t* source);
  // The owner's GetBufferDataSize bytes out; clears Queued and Modified.
  virtual void SaveTo(std::uint8_t* destination);
  bool SameAs(const TBuffer& other) const;
  bool SameAsData(const void* data) const;

  void Pin() { ++PinCount; }
  // When this frees the buffer, the owner's search for one to reuse takes it into account.
  void Unpin() {
    if (PinCount > 0 && --PinCount == 0 && FreeToReuse()) BecameFree();
  }
  // Neither modified, queued, Keep nor pinned: the owner may reuse it for another number.
  bool FreeToReuse() const { return !Modified && !Queued && !Keep && PinCount == 0; }
  void SetNumber(std::int32_t number) { Number = number; }
  // Grows Data to size bytes (zero-filled); never shrinks.
  void SetDataSize(std::int32_t size);
  // Data becomes other's bytes as far as other has them in use (BytesInUse), and zeros beyond
  // when that is all of other's room; DataSize is left to the caller. Bytes the copy overwrites
  // are not zeroed first. From a positive offset on only: the bytes before keep what they hold;
  // and up to end only, when end is short of other's bytes in use.
  void CopyDataFrom(const TBuffer& other, std::int32_t offset = 0,
                    std::int32_t end = INT32_MAX);
  // The bytes at offset of the data become the given ones (a pre-image's kept bytes); a
  // descendant forgets what it worked out from the old ones.
  virtual void RestoreBytes(std::int32_t offset, std::span<const std::uint8_t> bytes);
  // Takes out the entry numbered entry that one insert put in, saved giving back the other
  // bytes the insert changed (TBufferedFile::KeepEntryInsert): the data comes back as before
  // the insert, byte for byte. Only a descendant with entries is ever noted so: here, nothing.
  virtual void TakeBackEntry(std::int32_t entry, std::uint64_t saved);
  // The leading bytes that hold the buffer's contents: all it has room for, unless a descendant
  // never reads past a shorter part.
  virtual std::int32_t BytesInUse() const { return allocated_; }

  std::uint8_t* Data() {
    if (zero_pending_) ZeroPending();
    return data_;
  }
  const std::uint8_t* Data() const {
    if (zero_pending_) ZeroPending();
    return data_;
  }
  std::int32_t Allocated() const { return allocated_; }

  TBufferedFile& Owner;
  // Who clears Modified, Queued or Keep of a cached buffer that is not pinned tells the owner
  // (ReconsiderForReuse): its search for a buffer to reuse does not look back by itself.
  bool Modified = false;
  bool Queued = false;  // in the owner's dirty list
  bool Keep = false;    // skip the next LoadFrom: the read area holds older bytes than this
  std::uint16_t PinCount = 0;  // a pinned buffer is never evicted, reloaded or reused
  std::int32_t Number = 0;     // 1-based number in the file
  std::int32_t DataSize = 0;
  TBuffer* Next = nullptr;  // towards the least recently used
  TBuffer* Prev = nullptr;
  // Rises with each move to the head of the owner's chain, so that two cached buffers compare
  // by recency without a walk; 0 while in no chain.
  std::uint64_t Recency = 0;

 private:
  // The bytes move to storage of size bytes, the old ones copied over.
  void Grow(std::int32_t size);
  // The bytes read as zeros from now on.
  void ZeroPending() const;
  void BecameFree();

 protected:
  // The bytes for a load that writes the first count of them: the rest read as zeros. Spares
  // zeroing what the load overwrites.
  std::uint8_t* DataForLoad(std::int32_t count);
  // As Clear's flags and bytes followed by DataForLoad(count): the bytes past count read as
  // zeros, the first count are the caller's to write.
  // Inline: every record a read brings into the cache takes its bytes here.
  std::uint8_t* ClearForLoad(std::int32_t count) {
    Queued = false;
    Keep = false;
    Modified = false;
    zero_pending_ = false;
    const std::int32_t loaded = std::clamp(count, 0, allocated_);
    if (loaded < allocated_) {
      std::memset(data_ + loaded, 0, static_cast<std::size_t>(allocated_ - loaded));
    }
    return data_;
  }
  // Room for room bytes (at least the owner's GetBufferDataSize), DataSize := the owner's
  // GetBufferDataSize: for a descendant whose data may outgrow the file's buffer size, so that
  // the common growth takes no second allocation.
  TBuffer(TBufferedFile& owner, std::int32_t room);
  // For a descendant that holds its bytes itself (size of them, right after its own fields):
  // DataSize := size, the bytes read as zeros until written, and nothing is allocated.
  TBuffer(TBufferedFile& owner, std::uint8_t* bytes, std::int32_t size) noexcept;

 private:
  void GiveBackPiece();

  std::uint8_t* data_ = nullptr;  // a piece of the owner's arena, own_'s or the descendant's
  std::int32_t allocated_ = 0;
  bool from_arena_ = false;
  // The bytes are to read as zeros but were not written yet: they are zeroed when first asked
  // for, or never when a load overwrites them. Buffers are cleared and allocated far more often
  // than their untouched bytes are read.
  mutable bool zero_pending_ = false;

 protected:
  // The object itself lies in a piece of the owner's arena with its bytes: set by a descendant
  // that places itself there, which gives the piece back. Beside the flags above, where it
  // costs no room.
  bool in_arena_piece_ = false;

 private:
  // A size the arena does not cut. With the fields above no larger than the vector they
  // replace, so that a cache of a given size holds as many buffers as before.
  std::unique_ptr<std::uint8_t[]> own_;
};

}  // namespace dbe

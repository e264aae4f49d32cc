#include "dbengine/core/format/blob_chain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/files/table_file_owner.h"

namespace dbe {
namespace {

// One block of a chain, pinned while held.
class TChainBlock {
 public:
  explicit TChainBlock(TBlobFile& file) : file_(file) {}
  TChainBlock(const TChainBlock&) = delete;
  TChainBlock& operator=(const TChainBlock&) = delete;
  ~TChainBlock() { Release(); }

  TBlock* operator->() const { return block_; }
  TBlock* Get() const { return block_; }
  void Release() {
    if (block_ != nullptr) file_.ReleaseBuffer(block_);
    block_ = nullptr;
  }
  // The held block becomes the other one's; the other one holds nothing.
  void TakeFrom(TChainBlock& other) {
    Release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  // False when the cache found the table changed.
  bool Fetch(TDataCursor* cursor, std::int32_t number, std::int32_t blocks_needed) {
    Release();
    file_.ReadAheadBlocks = std::max(1, blocks_needed);
    TBuffer* buffer = nullptr;
    const bool read_ahead = blocks_needed > 1;
    const bool found = file_.GetBuffer(cursor, 0, number, read_ahead,
                                       read_ahead ? TBufferedFile::kForward
                                                  : TBufferedFile::kNoDirection,
                                       buffer);
    file_.ReadAheadBlocks = 1;
    block_ = static_cast<TBlock*>(buffer);
    return found;
  }
  void TakeNew(TDataCursor* cursor) {
    Release();
    if (!file_.TakeFreeBlock(cursor, block_)) file_.RaiseCorrupt();
  }

 private:
  TBlobFile& file_;
  TBlock* block_ = nullptr;
};

// One block of a chain as its reader sees it: the cache's copy when the cache holds the block
// (it may be newer than the file's), else the file's image straight from the read area. Reads
// load nothing into the cache: a value read is mostly read once (a scan, a search, a lookup),
// and loading it would evict as many blocks as it loads, at a copy and a lookup per block.
// The images of a run of consecutive blocks lie one after another in the area: the reader asks
// the file once for the run and steps from block to block within it.
class TChainReadBlock {
 public:
  explicit TChainReadBlock(TBlobFile& file)
      : file_(file),
        cached_(file),
        size_(static_cast<std::size_t>(file.GetBufferSize())),
        room_(file.GetBufferDataSize()) {}

  // False when the cache found the table changed.
  bool Fetch(TDataCursor* cursor, std::int32_t number, std::int32_t blocks_needed) {
    cached_.Release();
    data_ = nullptr;
    following_ = 0;
    const std::uint8_t* image = nullptr;
    std::int32_t following = 0;
    if (!file_.PeekImageRun(cursor, number, blocks_needed, image, following)) return false;
    if (image != nullptr) {
      number_ = number;
      // An encrypted image is decrypted into a copy of its own, one at a time.
      if (!file_.Encrypted) following_ = following;
      TakeImage(image);
      return true;
    }
    if (!cached_.Fetch(cursor, number, blocks_needed)) return false;
    // Pinned twice: the chain came back to a block it holds.
    if (cached_->PinCount > 1) file_.RaiseCorrupt();
    const TBlock& block = *cached_.Get();
    header_ = {block.Previous(), block.Next(), block.Used(), block.RevisionTag(),
               block.TotalLength()};
    return true;
  }

  // The block right behind the held one, when the file served the two from one run; false,
  // holding the same block, otherwise.
  bool StepTo(std::int32_t number) {
    if (following_ <= 0 || number != number_ + 1) return false;
    --following_;
    number_ = number;
    TakeImage(data_ - kBlockHeaderSize + size_);
    return true;
  }

  const TBlockHeader& Header() const { return header_; }
  std::int32_t Number() const { return number_; }
  // Blocks right behind the held one that the file served with it (0 for a cached block).
  std::int32_t RunLeft() const { return following_; }
  // The held block's image, and the distance from one image of a run to the next.
  const std::uint8_t* Image() const { return data_ - kBlockHeaderSize; }
  std::size_t ImageSize() const { return size_; }
  // Holds the block count places behind in the run (at most RunLeft()), as that many StepTo.
  void SkipInRun(std::int32_t count) {
    following_ -= count;
    number_ += count;
    TakeImage(data_ - kBlockHeaderSize + static_cast<std::size_t>(count) * size_);
  }

  // The block's data, count cut to the bytes used. Raises 10029 for a count above the block's
  // room or a used count past it.
  std::span<const std::uint8_t> UsedData(std::int32_t count) const {
    if (data_ == nullptr) return cached_->UsedData(count);
    if (count < 0 || count > room_) file_.RaiseError(LEDRA_INVALIDBLOBLEN);
    return {data_, static_cast<std::size_t>(std::min<std::int32_t>(count, header_.Used))};
  }
  // True when the data lies in the file's read areas (not in the cache, not decrypted).
  bool InArea() const { return data_ != nullptr && !file_.Encrypted; }

 private:
  // Inline: every block of a chain read from a read area passes here.
  [[gnu::always_inline]] void TakeImage(const std::uint8_t* image) {
    if (file_.Encrypted) image = Decrypted(image);
    header_ = DecodeBlockHeader(std::span(image, size_));
    data_ = image + kBlockHeaderSize;
  }
  // The read area keeps the file's bytes: a copy is decrypted.
  const std::uint8_t* Decrypted(const std::uint8_t* image) {
    scratch_.assign(image, image + size_);
    file_.Table.Decrypt(scratch_);
    return scratch_.data();
  }

  TBlobFile& file_;
  TChainBlock cached_;
  const std::size_t size_;   // of a block's image
  const std::int32_t room_;  // its data bytes
  const std::uint8_t* data_ = nullptr;  // the image's data when the cache does not hold it
  std::int32_t number_ = 0;             // the block of data_
  std::int32_t following_ = 0;          // images right behind data_'s that the file served
  TBlockHeader header_;
  std::vector<std::uint8_t> scratch_;
};

std::int32_t BlockCount(TBlobFile& file) { return file.GetLastBufferNumber(); }

// Where a chain's reader puts the value: appended to data, or, while views is given, as views
// of the blocks' data where it lies in the read areas. Appended, not copied into a sized value:
// sizing it first would clear every byte the copy then overwrites.
class TChainValue {
 public:
  TChainValue(TBlobFile& file, std::vector<std::uint8_t>& data,
              std::vector<std::span<const std::uint8_t>>* views)
      : file_(file), data_(data), views_(views) {
    data_.clear();
  }
  // The part's bytes as they lie: a view while the part lies in a read area and every part
  // before did, else copied. False when the areas took other bytes since the first view (a
  // value longer than one read, or a link out of the area): those views are lost.
  bool Add(std::span<const std::uint8_t> part, bool in_area) {
    if (views_ != nullptr && !views_->empty() && file_.AreaGeneration() != generation_) {
      views_->clear();
      lost_ = true;
      return false;
    }
    if (views_ != nullptr && in_area) {
      if (views_->empty()) generation_ = file_.AreaGeneration();
      views_->push_back(part);
      return true;
    }
    if (views_ != nullptr) {
      // The cache's copy of a block stays put only while pinned: from here on all is copied.
      AppendViews(*views_, data_);
      views_->clear();
      views_ = nullptr;
    }
    data_.insert(data_.end(), part.begin(), part.end());
    return true;
  }
  // The value's length, from its first block.
  void Reserve(std::size_t total) {
    total_ = total;
    if (views_ == nullptr) data_.reserve(total);
  }
  std::size_t Total() const { return total_; }
  // The views, while the value is taken as views (the part added last lay in a read area):
  // parts of the same area, read since by nothing, may be added to them directly.
  std::vector<std::span<const std::uint8_t>>* Views() const { return views_; }
  bool Lost() const { return lost_; }

 private:
  TBlobFile& file_;
  std::vector<std::uint8_t>& data_;
  std::vector<std::span<const std::uint8_t>>* views_;
  std::uint64_t generation_ = 0;  // of the areas when the first view was taken
  std::size_t total_ = 0;
  bool lost_ = false;
};

// The blocks a chain has passed, as runs of consecutive numbers: chains mostly run to ever
// higher numbers, block after block, which cannot repeat one and extend the last run in place.
// A number at or below the highest passed is looked for among the runs; past kKeptRuns runs
// every number passed is hashed instead. Reading a typical value allocates nothing for the
// check.
class TVisitedBlocks {
 public:
  // The numbers first..last, passed one after another: as Add of each, false when one was
  // passed already.
  bool AddRun(std::int32_t first, std::int32_t last) {
    if (hashed_ == nullptr && first > highest_ && kept_ > 0 && runs_[kept_ - 1].Last + 1 == first) {
      runs_[kept_ - 1].Last = last;
      highest_ = last;
      return true;
    }
    for (std::int32_t number = first; number <= last; ++number) {
      if (!Add(number)) return false;
    }
    return true;
  }
  // False when the number was passed already. Inline for the common case, a number past every
  // one before while the runs have room.
  [[gnu::always_inline]] bool Add(std::int32_t number) {
    if (hashed_ == nullptr && number > highest_) {
      if (kept_ > 0 && runs_[kept_ - 1].Last + 1 == number) {
        runs_[kept_ - 1].Last = highest_ = number;
        return true;
      }
      if (kept_ < runs_.size()) {
        runs_[kept_++] = {number, number};
        highest_ = number;
        return true;
      }
    }
    return AddAnywhere(number);
  }

 private:
  // Add's other cases: a number at or below the highest passed, the runs full, or the numbers
  // hashed already.
  bool AddAnywhere(std::int32_t number) {
    if (hashed_ == nullptr) {
      if (number <= highest_) {
        for (std::size_t i = 0; i < kept_; ++i) {
          if (number >= runs_[i].First && number <= runs_[i].Last) return false;
        }
        if (kept_ < runs_.size()) {
          runs_[kept_++] = {number, number};
          return true;
        }
      }
      hashed_ = std::make_unique<std::unordered_set<std::int32_t>>();
      for (std::size_t i = 0; i < kept_; ++i) {
        for (std::int32_t passed = runs_[i].First; passed <= runs_[i].Last; ++passed) {
          hashed_->insert(passed);
        }
      }
    }
    highest_ = std::max(highest_, number);
    return hashed_->insert(number).second;
  }

  struct TRun {
    std::int32_t First;
    std::int32_t Last;
  };
  static constexpr std::size_t kKeptRuns = 32;
  std::int32_t highest_ = 0;
  // The first kept_ are in use; left unset, so that a value's read clears nothing for them.
  std::array<TRun, kKeptRuns> runs_;
  std::size_t kept_ = 0;
  std::unique_ptr<std::unordered_set<std::int32_t>> hashed_;  // past kKeptRuns runs
};

// A link read from the file: a block of the file, and not one this chain passed already.
// Inline: a read checks the link of every block it steps to.
[[gnu::always_inline]] inline void CheckLink(TBlobFile& file, std::int32_t number,
                                             std::int32_t block_count, TVisitedBlocks& seen) {
  if (number < 1 || number > block_count || !seen.Add(number)) file.RaiseCorrupt();
}

// The same for a writer, whose chain may add blocks as it goes.
void CheckLink(TBlobFile& file, std::int32_t number, TVisitedBlocks& seen) {
  CheckLink(file, number, BlockCount(file), seen);
}

}  // namespace

std::int32_t BlobBlocksNeeded(std::int64_t length, std::int64_t bytes_done, std::int32_t room) {
  if (length <= 0 || length <= bytes_done || room <= 0) return 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      (length - bytes_done + room - 1) / room, std::numeric_limits<std::int32_t>::max()));
}

namespace {

TChainRead ReadChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                     std::int32_t revision_tag, TChainValue& value, std::int32_t field_number) {
  if (first_block == 0) return TChainRead::kDone;
  const std::int32_t room = file.GetBufferDataSize();
  if (room <= 0) file.RaiseCorrupt();
  // A reader adds no blocks.
  const std::int32_t block_count = BlockCount(file);
  TVisitedBlocks seen;
  CheckLink(file, first_block, block_count, seen);
  TChainReadBlock current(file);
  // The length is not known before the first block: a few blocks come with it, which is
  // the whole of most values.
  if (!current.Fetch(cursor, first_block, file.FirstReadBlocks(field_number))) {
    return TChainRead::kStale;
  }
  if (current.Header().RevisionTag != revision_tag) return TChainRead::kStale;
  const std::int32_t total = current.Header().TotalLength;
  // No chain of this file can hold more than all of its blocks.
  if (total < 0) file.RaiseCorrupt();
  if (total > static_cast<std::int64_t>(block_count) * room) {
    file.RaiseError(LEDRA_ENDOFBLOB);
  }
  file.NoteValueRead(field_number, first_block, BlobBlocksNeeded(total, 0, room));
  value.Reserve(static_cast<std::size_t>(total));
  std::int32_t read = 0;
  while (read < total) {
    const std::int32_t wanted = std::min(room, total - read);
    // A block holding more than the value has left is another value's: a link of the chain
    // leads into another chain, whose bytes would pass for this value's.
    if (current.Header().Used > wanted) file.RaiseCorrupt();
    const std::span<const std::uint8_t> part = current.UsedData(wanted);
    if (!value.Add(part, current.InArea())) return TChainRead::kDone;
    const auto got = static_cast<std::int32_t>(part.size());
    read += got;
    if (got < wanted || read >= total) break;
    std::int32_t next = current.Header().Next;
    if (next == 0) break;
    if (std::vector<std::span<const std::uint8_t>>* views = value.Views();
        views != nullptr && current.InArea()) {
      // The blocks of the run behind, each the next one's in number (a value written in one
      // go), in a loop of their own with the checks of the general step.
      const std::int32_t from = current.Number();
      const std::size_t step = current.ImageSize();
      const std::uint8_t* image = current.Image();
      std::int32_t number = from;
      const std::int32_t left = std::max(0, current.RunLeft());
      // Written through a pointer into room made beforehand, with the counts in locals: the
      // loop keeps them in registers instead of the vector's ends in memory.
      const std::size_t kept = views->size();
      views->resize(kept + static_cast<std::size_t>(left));
      std::span<const std::uint8_t>* out = views->data() + kept;
      std::int32_t remaining = total - read;
      // First the full blocks before the value's last one, each linking to the block right
      // behind it: most of a long value, taken with the fewest checks. A block whose used
      // count is not its room is left to the loop below, which checks it as the general step.
      std::span<const std::uint8_t>* const full_end =
          out + std::min(left, (remaining - 1) / room);
      while (out != full_end && next == number + 1) {
        const std::uint8_t* block = image + step;
        if (ReadUInt16LE(std::span(block + kBlockUsedAt, 2)) != room) break;
        image = block;
        ++number;
        next = ReadInt32LE(std::span(block + kBlockNextAt, 4));
        *out++ = {block + kBlockHeaderSize, static_cast<std::size_t>(room)};
      }
      remaining -= (number - from) * room;
      // A full block that links nowhere ends the chain early, as the general step finds.
      bool done = next == 0;
      for (const std::int32_t last = from + left; !done && number < last && next == number + 1;) {
        image += step;
        ++number;
        const std::int32_t used = ReadUInt16LE(std::span(image + kBlockUsedAt, 2));
        next = ReadInt32LE(std::span(image + kBlockNextAt, 4));
        const std::int32_t wanted = std::min(room, remaining);
        if (used > wanted) file.RaiseCorrupt();
        *out++ = {image + kBlockHeaderSize, static_cast<std::size_t>(used)};
        remaining -= used;
        done = used < wanted || remaining == 0 || next == 0;
      }
      views->resize(kept + static_cast<std::size_t>(number - from));
      read = total - remaining;
      if (number > from) {
        // Their links, checked at once: the numbers rise one by one from a block of the file.
        if (number > block_count || !seen.AddRun(from + 1, number)) file.RaiseCorrupt();
        current.SkipInRun(number - from);
      }
      if (done) break;
    }
    CheckLink(file, next, block_count, seen);
    if (!current.StepTo(next) &&
        !current.Fetch(cursor, next, BlobBlocksNeeded(total, read, room))) {
      return TChainRead::kStale;
    }
  }
  if (read < total) file.RaiseError(LEDRA_ENDOFBLOB);
  return TChainRead::kDone;
}

}  // namespace

TChainRead ReadBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                         std::int32_t revision_tag, std::vector<std::uint8_t>& data,
                         std::int32_t field_number) {
  TChainValue value(file, data, nullptr);
  return ReadChain(file, cursor, first_block, revision_tag, value, field_number);
}

TChainRead ViewBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                         std::int32_t revision_tag,
                         std::vector<std::span<const std::uint8_t>>& views,
                         std::vector<std::uint8_t>& data, std::int32_t field_number,
                         std::int32_t* viewed_bytes) {
  views.clear();
  if (viewed_bytes != nullptr) *viewed_bytes = 0;
  TChainValue value(file, data, file.Encrypted ? nullptr : &views);
  const TChainRead outcome = ReadChain(file, cursor, first_block, revision_tag, value,
                                       field_number);
  // Read again, copied as it goes.
  if (value.Lost()) {
    return ReadBlobChain(file, cursor, first_block, revision_tag, data, field_number);
  }
  // A value taken as views is taken whole: they hold its length.
  if (viewed_bytes != nullptr && outcome == TChainRead::kDone && !views.empty()) {
    *viewed_bytes = static_cast<std::int32_t>(value.Total());
  }
  return outcome;
}

void AppendViews(std::span<const std::span<const std::uint8_t>> views,
                 std::vector<std::uint8_t>& data) {
  std::size_t total = data.size();
  for (const std::span<const std::uint8_t> part : views) total += part.size();
  data.reserve(total);
  for (const std::span<const std::uint8_t> part : views) {
    data.insert(data.end(), part.begin(), part.end());
  }
}

std::int32_t WriteBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                            std::int32_t revision_tag, std::span<const std::uint8_t> data) {
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    file.RaiseError(LEDRA_INVALIDBLOBLEN);
  }
  const auto size = static_cast<std::int32_t>(data.size());
  const std::int32_t room = file.GetBufferDataSize();
  if (room <= 0) file.RaiseCorrupt();
  TVisitedBlocks seen;
  TChainBlock current(file);
  std::int32_t old_total = 0;
  if (first_block != 0) {
    CheckLink(file, first_block, seen);
    if (!current.Fetch(cursor, first_block, 1)) file.RaiseCorrupt();
    old_total = std::max(0, current->TotalLength());
  } else {
    if (size == 0) return 0;  // an empty value needs no chain
    current.TakeNew(cursor);
    first_block = current->Number;
    seen.Add(first_block);
  }
  current->SetRevisionTag(revision_tag);
  current->SetTotalLength(size);
  std::int32_t written = 0;
  while (written < size) {
    const std::int32_t count = std::min(room, size - written);
    written += current->WriteData(0, count, data.data() + written);
    if (written >= size) break;
    TChainBlock following(file);
    const std::int32_t next = current->Next();
    if (next != 0) {
      CheckLink(file, next, seen);
      if (!following.Fetch(cursor, next, BlobBlocksNeeded(old_total, written, room))) {
        file.RaiseCorrupt();
      }
    } else {
      following.TakeNew(cursor);
      seen.Add(following->Number);
      current->SetNext(following->Number);
    }
    // Blocks behind the first carry neither tag nor length.
    following->SetPrevious(current->Number);
    following->SetRevisionTag(0);
    following->SetTotalLength(0);
    current.TakeFrom(following);
  }
  if (written < size) file.RaiseError(LEDRA_ENDOFBLOB);
  return first_block;
}

bool EmptyBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                    std::int32_t expected_tag, std::int32_t new_tag) {
  if (first_block < 1 || first_block > BlockCount(file)) return false;
  TChainBlock first(file);
  if (!first.Fetch(cursor, first_block, 1)) return false;
  if (first->RevisionTag() != expected_tag) return false;
  first->SetRevisionTag(new_tag);
  first->SetTotalLength(0);
  return true;
}

}  // namespace dbe

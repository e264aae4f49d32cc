#include "dbengine/core/format/blob_chain.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_set>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"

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

// Bytes read with a value's first block, before its length is known: a page, which holds the
// whole of most memos; a longer value takes the rest in one more read.
constexpr std::int32_t kFirstReadBytes = 4096;

std::int32_t FirstReadBlocks(TBlobFile& file) {
  return std::max(1, kFirstReadBytes / std::max(1, file.GetBufferSize()));
}

std::int32_t BlockCount(TBlobFile& file) { return file.GetLastBufferNumber(); }

// The blocks a chain has passed. Chains mostly run to ever higher numbers, which cannot repeat
// one: only once a link goes back are the numbers hashed. The numbers of a short chain are kept
// in place, so that reading a typical value allocates nothing for the check.
class TVisitedBlocks {
 public:
  // False when the number was passed already.
  bool Add(std::int32_t number) {
    if (hashed_.empty()) {
      if (number > highest_) {
        highest_ = number;
        if (kept_ < first_.size()) {
          first_[kept_++] = number;
        } else {
          more_.push_back(number);
        }
        return true;
      }
      hashed_.insert(first_.begin(), first_.begin() + kept_);
      hashed_.insert(more_.begin(), more_.end());
    }
    return hashed_.insert(number).second;
  }

 private:
  std::int32_t highest_ = 0;
  // In rising order while nothing is hashed: the first ones here, the rest in more_.
  std::array<std::int32_t, 64> first_{};
  std::size_t kept_ = 0;
  std::vector<std::int32_t> more_;
  std::unordered_set<std::int32_t> hashed_;
};

// A link read from the file: a block of the file, and not one this chain passed already.
void CheckLink(TBlobFile& file, std::int32_t number, TVisitedBlocks& seen) {
  if (number < 1 || number > BlockCount(file) || !seen.Add(number)) file.RaiseCorrupt();
}

}  // namespace

std::int32_t BlobBlocksNeeded(std::int64_t length, std::int64_t bytes_done, std::int32_t room) {
  if (length <= 0 || length <= bytes_done || room <= 0) return 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      (length - bytes_done + room - 1) / room, std::numeric_limits<std::int32_t>::max()));
}

TChainRead ReadBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                         std::int32_t revision_tag, std::vector<std::uint8_t>& data) {
  data.clear();
  if (first_block == 0) return TChainRead::kDone;
  const std::int32_t room = file.GetBufferDataSize();
  if (room <= 0) file.RaiseCorrupt();
  TVisitedBlocks seen;
  CheckLink(file, first_block, seen);
  TChainBlock current(file);
  // The length is not known before the first block: a few blocks come with it, which is
  // the whole of most values.
  if (!current.Fetch(cursor, first_block, FirstReadBlocks(file))) return TChainRead::kStale;
  if (current->RevisionTag() != revision_tag) return TChainRead::kStale;
  const std::int32_t total = current->TotalLength();
  // No chain of this file can hold more than all of its blocks.
  if (total < 0) file.RaiseCorrupt();
  if (total > static_cast<std::int64_t>(BlockCount(file)) * room) {
    file.RaiseError(LEDRA_ENDOFBLOB);
  }
  data.resize(static_cast<std::size_t>(total));
  std::int32_t read = 0;
  while (read < total) {
    if (current->PinCount > 1) file.RaiseCorrupt();
    const std::int32_t wanted = std::min(room, total - read);
    const std::int32_t got = current->ReadData(0, wanted, data.data() + read);
    read += got;
    if (got < wanted || read >= total) break;
    const std::int32_t next = current->Next();
    if (next == 0) break;
    CheckLink(file, next, seen);
    TChainBlock following(file);
    if (!following.Fetch(cursor, next, BlobBlocksNeeded(total, read, room))) return TChainRead::kStale;
    current.TakeFrom(following);
  }
  if (read < total) file.RaiseError(LEDRA_ENDOFBLOB);
  return TChainRead::kDone;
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

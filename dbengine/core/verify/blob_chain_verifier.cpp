#include "dbengine/core/verify/blob_chain_verifier.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/verify/blob_block_handle.h"
#include "dbengine/core/verify/repair_messages.h"

namespace dbe {

bool TBlobChainVerifier::Seen(std::int32_t block) const {
  return std::binary_search(seen_.begin(), seen_.end(), block);
}

void TBlobChainVerifier::MarkSeen(std::int32_t block) {
  seen_.insert(std::upper_bound(seen_.begin(), seen_.end(), block), block);
}

void TBlobChainVerifier::Report(const char* finding, const TBlobChainOwner& owner,
                                bool verify_only) const {
  if (log_) log_(repair_text::RecordFinding(finding, owner.RecordNumber, owner.RecordID, verify_only));
}

bool TBlobChainVerifier::Verify(bool verify_only, std::int32_t& first_block, bool adopt_tags,
                                const TBlobChainOwner& owner) {
  if (first_block == 0) return true;
  seen_.clear();
  const std::int32_t block_count = file_.GetLastBufferNumber();
  std::int64_t total = 0;
  std::int64_t counted = 0;
  bool sound = true;
  const std::int64_t room = file_.GetBufferDataSize();
  {
    // One read takes the first block and, as a scan's chains follow each other in the file,
    // a forward run grows across them.
    TBlobBlockHandle first(file_, first_block, 1);
    if (first->RevisionTag() != owner.RevisionTag) {
      if (!adopt_tags) {
        Report(repair_text::kBlobTagMismatch, owner, verify_only);
        if (!verify_only) first_block = 0;
        return false;
      }
      first->SetRevisionTag(owner.RevisionTag);
    }
    total = first->TotalLength();
    if (!verify_only) first->SetPrevious(0);
  }
  MarkSeen(first_block);

  // The walk keeps one block pinned: the current one.
  auto current = std::make_unique<TBlobBlockHandle>(file_, first_block);
  // The blocks the total still needs after the first: read at once where they follow it.
  const std::int64_t blocks_needed = room > 0 ? (total + room - 1) / room : 1;
  std::int64_t blocks_walked = 1;
  // The current block's used count has been reported already: one line per finding.
  bool size_reported = false;
  if (total > 0) {
    while ((*current)->Next() != 0) {
      TBlock& block = **current;
      auto end_chain_here = [&](const char* finding) {
        Report(finding, owner, verify_only);
        if (!verify_only) block.SetNext(0);
        sound = false;
      };
      if (counted < total) {
        const std::int64_t expected = std::min(room, total - counted);
        if (block.Used() != expected) {
          end_chain_here(repair_text::kBlobBlockSize);
          size_reported = true;
          break;
        }
      }
      const std::int32_t next = block.Next();
      if (next > block_count || next <= 0) {
        end_chain_here(repair_text::kBlobBadPointer);
        break;
      }
      if (Seen(next)) {
        end_chain_here(repair_text::kBlobLoop);
        break;
      }
      MarkSeen(next);
      const auto read_ahead = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(blocks_needed - blocks_walked, 1, block_count));
      auto following = std::make_unique<TBlobBlockHandle>(file_, next, read_ahead);
      ++blocks_walked;
      if ((*following)->PinCount > 1) {  // another user: a block this walk still holds
        following.reset();
        end_chain_here(repair_text::kBlobLoop);
        break;
      }
      if (counted < total) counted += block.Used();
      if (!verify_only) (*following)->SetPrevious(current->Number());
      current = std::move(following);
    }
  }
  if (counted < total) {
    // The chain's last block: a used count past its room or past the value's end (a damaged
    // block header) would have the value read beyond the block.
    TBlock& last = **current;
    const std::int64_t most = std::min(room, total - counted);
    if (last.Used() > most) {
      if (!size_reported) Report(repair_text::kBlobBlockSize, owner, verify_only);
      if (!verify_only) last.SetUsed(static_cast<std::uint16_t>(std::max<std::int64_t>(most, 0)));
      sound = false;
      counted += most;
    } else {
      counted += last.Used();
    }
  }
  current.reset();

  if (counted != total) {
    if (verify_only) {
      Report(repair_text::kBlobSizeMismatch, owner, true);
    } else {
      TBlobBlockHandle first(file_, first_block);
      first->SetTotalLength(static_cast<std::int32_t>(
          std::min<std::int64_t>(counted, std::numeric_limits<std::int32_t>::max())));
      Report(repair_text::kBlobSizeMismatch, owner, false);
    }
    sound = false;
  }
  return sound;
}

void TBlobChainVerifier::FreeChain(std::int32_t first_block) {
  seen_.clear();
  const std::int32_t block_count = file_.GetLastBufferNumber();
  std::int32_t number = first_block;
  while (number > 0 && number <= block_count && !Seen(number)) {
    MarkSeen(number);
    TBlobBlockHandle block(file_, number);
    const std::int32_t next = block->Next();
    block->SetPrevious(0);
    block->SetRevisionTag(0);
    block->SetTotalLength(0);
    block->SetUsed(0);
    block->SetNext(file_.Header().FirstFreeBlock);
    file_.SetFreeBlock(number);
    number = next;
  }
}

}  // namespace dbe

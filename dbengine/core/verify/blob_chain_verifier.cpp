#include "dbengine/core/verify/blob_chain_verifier.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "dbengine/core/format/blob_block.h"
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

TBlobChainVerifier::TWalk TBlobChainVerifier::Walk(std::int32_t first_block, std::int64_t total,
                                                   const TBlobChainOwner& owner,
                                                   bool verify_only) {
  const std::int32_t block_count = file_.GetLastBufferNumber();
  const std::int64_t room = file_.GetBufferDataSize();
  TWalk walk;
  const auto note = [&](const TBlock& block) {
    walk.Blocks.push_back({block.Number, block.Used(), block.Previous()});
  };
  // A finding ends the chain at the current block, which stays only when its damage cannot
  // have reached its data.
  const auto end_chain = [&](const char* finding, bool keep_current) {
    Report(finding, owner, verify_only);
    walk.Sound = false;
    walk.Cut = true;
    walk.ChainBlocks = walk.Blocks.size() - (keep_current ? 0 : 1);
  };

  // The walk keeps one block pinned: the current one.
  auto current = std::make_unique<TBlobBlockHandle>(file_, first_block);
  note(**current);
  // The blocks the total still needs after the first: read at once where they follow it.
  const std::int64_t blocks_needed = room > 0 ? (total + room - 1) / room : 1;
  std::int64_t blocks_walked = 1;
  if (total > 0) {
    while ((*current)->Next() != 0) {
      TBlock& block = **current;
      const bool holds_value = walk.Counted < total;
      if (holds_value && block.Used() != std::min(room, total - walk.Counted)) {
        end_chain(repair_text::kBlobBlockSize, false);
        break;
      }
      // A bad link alone leaves the data whole, unless the damage began at the header's start:
      // its link back is damaged too.
      const bool link_back_intact =
          block.Previous() == walk.LinkBack(walk.Blocks.size() - 1);
      const std::int32_t next = block.Next();
      if (next > block_count || next <= 0) {
        end_chain(repair_text::kBlobBadPointer, link_back_intact);
        break;
      }
      if (Seen(next)) {
        end_chain(repair_text::kBlobLoop, link_back_intact);
        break;
      }
      MarkSeen(next);
      const auto read_ahead = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(blocks_needed - blocks_walked, 1, block_count));
      auto following = std::make_unique<TBlobBlockHandle>(file_, next, read_ahead);
      ++blocks_walked;
      if ((*following)->PinCount > 1) {  // another user: a block this walk still holds
        following.reset();
        end_chain(repair_text::kBlobLoop, link_back_intact);
        break;
      }
      if (holds_value) {
        walk.Counted += block.Used();
        ++walk.ValueBlocks;
      }
      note(**following);
      current = std::move(following);
    }
  }
  const bool current_kept = !walk.Cut || walk.ChainBlocks == walk.Blocks.size();
  if (walk.Counted < total && current_kept) {
    // The chain's last block: a used count past its room or past the value's end is a damaged
    // block header, and the value would be read beyond the block.
    const TBlock& last = **current;
    if (last.Used() > std::min(room, total - walk.Counted)) {
      end_chain(repair_text::kBlobBlockSize, false);
    } else {
      walk.Counted += last.Used();
      ++walk.ValueBlocks;
    }
  }
  return walk;
}

bool TBlobChainVerifier::StartDamaged(std::int32_t block) {
  if (std::binary_search(damaged_starts_.begin(), damaged_starts_.end(), block)) return true;
  const TBlobBlockHandle handle(file_, block);
  const std::int32_t previous = handle->Previous();
  return previous < 0 || previous > file_.GetLastBufferNumber();
}

std::size_t TBlobChainVerifier::WholeValueBlocks(const TWalk& walk) {
  std::size_t whole = walk.ValueBlocks;
  // A block left out for a damaged header whose link back is damaged too: the damage began in
  // the data of the block before it.
  if (walk.Cut && walk.ChainBlocks < walk.Blocks.size()) {
    const std::size_t left_out = walk.ChainBlocks;
    const bool linked = left_out == 0 ||
                        walk.Blocks[left_out].Previous == walk.LinkBack(left_out);
    if (!linked) whole = std::min(whole, left_out - 1);
  }
  const std::int32_t block_count = file_.GetLastBufferNumber();
  for (std::size_t i = 0; i < whole; ++i) {
    const std::int32_t number = walk.Blocks[i].Number;
    if (number < block_count && StartDamaged(number + 1)) return i;
  }
  return whole;
}

void TBlobChainVerifier::MendChain(const TWalk& walk, std::size_t chain_blocks, bool end_here,
                                   std::int64_t whole_bytes) {
  const std::int32_t block_count = file_.GetLastBufferNumber();
  for (std::size_t i = 0; i < chain_blocks; ++i) {
    TBlobBlockHandle block(file_, walk.Blocks[i].Number);
    const std::int32_t link_back = walk.LinkBack(i);
    const std::int32_t found = block->Previous();
    if (found != link_back) {
      if (found < 0 || found > block_count) {
        damaged_starts_.insert(
            std::upper_bound(damaged_starts_.begin(), damaged_starts_.end(), block.Number()),
            block.Number());
      }
      block->SetPrevious(link_back);
    }
    if (i == 0) {
      block->SetTotalLength(static_cast<std::int32_t>(
          std::min<std::int64_t>(whole_bytes, std::numeric_limits<std::int32_t>::max())));
    }
    if (end_here && i + 1 == chain_blocks) block->SetNext(0);
  }
}

bool TBlobChainVerifier::Verify(bool verify_only, std::int32_t& first_block, bool adopt_tags,
                                const TBlobChainOwner& owner) {
  if (first_block == 0) return true;
  seen_.clear();
  std::int64_t total = 0;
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
  }
  MarkSeen(first_block);
  const TWalk walk = Walk(first_block, total, owner, verify_only);
  bool sound = walk.Sound;
  if (verify_only) {
    if (walk.Counted != total) {
      Report(repair_text::kBlobSizeMismatch, owner, true);
      sound = false;
    }
    return sound;
  }

  // An upgrade's block headers come from an older layout: their links back prove nothing.
  const std::size_t whole_blocks = adopt_tags ? walk.ValueBlocks : WholeValueBlocks(walk);
  if (total > 0 && whole_blocks == 0) {
    // Not one block of the value reads whole: the field loses its value.
    Report(repair_text::kBlobTagMismatch, owner, false);
    first_block = 0;
    return false;
  }
  std::int64_t whole_bytes = 0;
  for (std::size_t i = 0; i < whole_blocks; ++i) whole_bytes += walk.Blocks[i].Used;
  std::size_t chain_blocks = walk.Cut ? walk.ChainBlocks : walk.Blocks.size();
  if (whole_blocks < walk.ValueBlocks) chain_blocks = whole_blocks;
  MendChain(walk, chain_blocks, chain_blocks < walk.Blocks.size() || walk.Cut,
            total > 0 ? whole_bytes : 0);
  if (whole_bytes != total) {
    Report(repair_text::kBlobSizeMismatch, owner, false);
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

// Reading and writing one BLOB value as a chain of blocks of the BLOB file: the first block
// carries the value's revision tag and total length, each block links to the next, and a chain
// is never shortened (blocks behind the value's end stay linked and are reused when it grows).
// Every block number read from the file is checked before it is fetched, and every block's used
// count against what the value has left (a link into another value's chain shows there): a
// damaged chain gives 8963, 8711 or 10029, never a crash, another value's bytes or an
// allocation beyond what the file can hold.
// Blocks go through the file's buffer cache only. Requires: the caller holds the table's locks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dbe {

class TBlobFile;
class TDataCursor;

enum class TChainRead {
  kDone,
  // The first block carries another tag (someone rewrote the value) or the cache found the
  // table changed: the caller rereads the record's reference and tries once more.
  kStale,
};

// Blocks of room data bytes each that the rest of a value of length bytes takes once bytes_done
// of it are read: 1 when nothing is left (or the length is 0), the rest rounded up otherwise.
// The reader asks the BLOB file for that many blocks in one transfer.
std::int32_t BlobBlocksNeeded(std::int64_t length, std::int64_t bytes_done, std::int32_t room);

// The value whose chain starts at first_block (0: none, an empty value) into data. The first
// read takes as many blocks as the field's last value did (TBlobFile::FirstReadBlocks); field
// 0 names no field.
TChainRead ReadBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                         std::int32_t revision_tag, std::vector<std::uint8_t>& data,
                         std::int32_t field_number = 0);

// As ReadBlobChain, but the value is not copied where its blocks lie in the file's read areas:
// views receives its parts there, in order, valid while the file's AreaGeneration() stays as
// it is on return. A block the cache holds, or an encrypted file, turns the read into
// ReadBlobChain's: data then holds the value and views is empty. viewed_bytes, where given,
// gets the bytes the views hold in all (0 with none), which spares the caller summing them.
TChainRead ViewBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                         std::int32_t revision_tag,
                         std::vector<std::span<const std::uint8_t>>& views,
                         std::vector<std::uint8_t>& data, std::int32_t field_number = 0,
                         std::int32_t* viewed_bytes = nullptr);
// Appends the bytes of views, part after part, to data: a value taken as views in one piece.
void AppendViews(std::span<const std::span<const std::uint8_t>> views,
                 std::vector<std::uint8_t>& data);

// Writes data into the chain at first_block, or a new chain when it is 0, stamping the tag and
// the total length into the first block. Returns the first block (0 for an empty value without
// a chain).
std::int32_t WriteBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                            std::int32_t revision_tag, std::span<const std::uint8_t> data);

// The value of the chain becomes empty under the new tag; its blocks stay linked for reuse.
// False, touching nothing, when first_block is no block of the file or its first block carries
// another tag than expected_tag (the chain is not the one the record refers to).
bool EmptyBlobChain(TBlobFile& file, TDataCursor* cursor, std::int32_t first_block,
                    std::int32_t expected_tag, std::int32_t new_tag);

}  // namespace dbe

/*
 * Builds BLOB values for tests directly in a table's files. WriteBlobChain takes free blocks,
 * fills them and links them both ways; StoreBlobValue draws a new revision tag, has the chain
 * written with it, then puts the first block number and the same tag into the record's field.
 */
#include "blob_chain_writer.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "dbengine/core/records/record_handle.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_block.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe::verify_test {

std::vector<std::int32_t> WriteBlobChain(TBlobFile& file, std::int32_t size, std::int32_t tag) {
  const std::int32_t room = file.GetBufferDataSize();
  std::vector<TBlock*> blocks;
  // The empty check gives a value of size 0 one block with no data. With room for 400 bytes, size
  // 1000 gives blocks of 400, 400 and 200.
  for (std::int32_t left = size; left > 0 || blocks.empty(); left -= room) {
    TBlock* block = nullptr;
    if (!file.TakeFreeBlock(nullptr, block) || block == nullptr) {
      throw std::runtime_error("no BLOB block");
    }
    const std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min(left, room)), 0x5A);
    block->WriteData(0, static_cast<std::int32_t>(data.size()), data.data());
    blocks.push_back(block);
  }
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Only the first block carries the tag and the total length; later ones carry a link back
    // instead.
    if (i == 0) {
      blocks[i]->SetRevisionTag(tag);
      blocks[i]->SetTotalLength(size);
    } else {
      blocks[i]->SetPrevious(blocks[i - 1]->Number);
    }
    if (i + 1 < blocks.size()) blocks[i]->SetNext(blocks[i + 1]->Number);
    numbers.push_back(blocks[i]->Number);
  }
  // Released only now, because the linking above still writes through these pointers.
  for (TBlock* block : blocks) file.ReleaseBuffer(block);
  return numbers;
}

std::vector<std::int32_t> StoreBlobValue(TDataTable& table, std::int32_t slot,
                                         std::uint16_t field_offset, std::int32_t size) {
  TDataFile& data_file = table.DataFile();
  const std::int32_t tag = data_file.State().AdvanceBlobRevision();
  std::vector<std::int32_t> blocks = WriteBlobChain(table.BlobFile(), size, tag);
  const TRecordHandle stored(data_file, slot);
  // Nine bytes: the presence byte, then the first block number and the tag, four bytes each in
  // little-endian order.
  const std::span<std::uint8_t> value(stored->Data() + field_offset, 9);
  value[0] = 1;
  WriteInt32LE(blocks.front(), value.subspan(1, 4));
  WriteInt32LE(tag, value.subspan(5, 4));
  stored->Modified = true;
  table.MarkHeadersChanged(true, false, true);
  return blocks;
}

}  // namespace dbe::verify_test

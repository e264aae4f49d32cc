// Writes test BLOB values straight into a table's BLOB file as block chains, the way the
// cursor's BLOB writes lay them out, and points a record's BLOB field at them.
#pragma once

#include <cstdint>
#include <vector>

namespace dbe {

class TBlobFile;
class TDataTable;

namespace verify_test {

// A value of size bytes in new blocks, first block tagged; returns the blocks in chain order.
// Throws std::runtime_error when the file hands out no block.
std::vector<std::int32_t> WriteBlobChain(TBlobFile& file, std::int32_t size, std::int32_t tag);

// A new value for the BLOB field at field_offset of the record slot: a fresh revision tag from
// the data header, the chain, and the field's NULL byte, first block and tag. Returns the blocks.
std::vector<std::int32_t> StoreBlobValue(TDataTable& table, std::int32_t slot,
                                         std::uint16_t field_offset, std::int32_t size);

}  // namespace verify_test
}  // namespace dbe

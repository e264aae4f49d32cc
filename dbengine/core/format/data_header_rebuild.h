// A data file whose header or field definitions the disk damaged past reading (garbled, or the
// file cut inside them) given a header again from what its table is known to be: the fields it
// was made with, in their order, its settings and the block sizes its other files still tell.
// The record slots after the definitions keep their bytes and places. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/format/data_file_header.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/table_file_header.h"

namespace dbe {

// The settings a rebuilt header takes where the damaged one no longer tells them.
struct TDataHeaderSettings {
  std::int32_t BlobBlockSize = 512;
  std::int32_t IndexPageSize = 4096;
  std::uint32_t LocaleId = 0;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
};

struct TRebuiltDataHeader {
  // The header and definitions to write in place of the damaged ones.
  TDataFileHeader State;
  // Whole slots of the damaged file, at State.DataOffset(): a partial last one is left out.
  std::int32_t RecordSlots = 0;
  // Active slots whose RecordHash matches the rebuilt layout.
  std::int32_t SoundRecords = 0;
};

// file: the damaged data file's bytes. A stored header that is still this engine's, of the
// known layout and plain, keeps its counters and settings; else they come from settings and
// the records. Definitions that still name a known field keep their places, the others take
// the remaining known fields in order. Nothing when the known fields cannot make a table, or
// when the file holds active records and none of them is sound under the rebuilt layout: the
// fields are not this file's (or it is encrypted), and the records would be read as garbage.
std::optional<TRebuiltDataHeader> RebuildDataHeader(std::span<const std::uint8_t> file,
                                                    std::span<const TFieldDescriptor> known,
                                                    const TDataHeaderSettings& settings,
                                                    const TMD5Digest& signature);

// The block size a BLOB or index file's own header and size tell: the bytes from its first
// block (at first_at) over the blocks its header counts (next_block - 1). Nothing when the
// header is not this engine's, counts no block, or the bytes are not that many whole blocks
// of smallest..largest bytes, a multiple of 8.
std::optional<std::int32_t> BlockSizeOfFile(const TCommonHeader& common, std::int32_t next_block,
                                            std::int64_t file_size, std::int64_t first_at,
                                            const TMD5Digest& signature, std::int32_t smallest,
                                            std::int32_t largest);

}  // namespace dbe

// Checks and mends of the index file's header links and index definitions against the data
// file's field definitions and the page size. Pure: the index file removes the indexes marked
// for removal and writes what was mended.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/header_check.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"

namespace dbe {

using TIndexDefinitions = std::array<TIndexDescriptor, kIndexEntryCount>;

// Largest key of any index: the key length of 4106 bytes, and at most a third of a page's
// entry area so that every page holds three keys.
std::int32_t MaxIndexKeyLength(std::int32_t page_size);

// The free-page head is 0 or a page of the file that is no index's root or data root (taking
// it would clear a live page).
bool IsSoundFreePageHead(const TIndexHeader& header);

// The code of the first fault of the free-page head, a definition or a root page, else
// LEDRA_NONE: LEDRA_INDEXCORRUPT for a free-page head on a live page or an unknown compression,
// LEDRA_HEADERCORRUPT for the rest. fields: the data file's definitions; field number n is
// fields[n - 1].
TErrorCode VerifyIndexHeader(const TIndexHeader& header, const TIndexDefinitions& definitions,
                             std::span<const TFieldDescriptor> fields, std::int32_t page_size);

// Reports every fault through log (each line also makes the result false) and, unless
// verify_only, mends the definitions of the primary index, the secondary indexes in use and the
// text index; an index whose key cannot be mended gets RemoveMark for the caller to delete.
// The page pointers are reported and left: the table's repair rebuilds the indexes, and the
// index file drops an unsound free-page head. Raises nothing. The index file's bytes all stay:
// there is never a surplus to cut.
THeaderRepairResult RepairIndexDefinitions(const TIndexHeader& header,
                                           TIndexDefinitions& definitions,
                                           std::span<const TFieldDescriptor> fields,
                                           std::int32_t page_size, bool verify_only,
                                           const THeaderLog& log);

}  // namespace dbe

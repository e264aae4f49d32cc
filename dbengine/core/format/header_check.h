// Checks and mends of the data and BLOB file headers against their definitions and the file's
// actual size. Pure: the callers read the headers, cut the surplus bytes off the file and write
// the mended headers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_header.h"
#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

// Receives one report line of a header check.
using THeaderLog = std::function<void(const std::string& line)>;

// What a repair leaves for its caller to do with the file.
struct THeaderRepairResult {
  bool Sound = true;                // nothing was wrong
  std::int64_t SurplusBytes = 0;    // cut this many bytes off the end (repairing only)
};

// False when a field's type is unknown: its width, and so the record layout, cannot be worked
// out, and a repair must leave the header and the records as they are.
bool HasKnownLayout(const std::vector<TFieldDescriptor>& fields);

// Offset of the first record slot: the header and F definitions.
std::int64_t DataOffsetOf(std::int32_t field_count);

// The first fault of the data header: 15878 for a locale that is not installed, 8961 for any
// other fault, else LEDRA_NONE. Each definition first gets its PhysicalSize recomputed.
TErrorCode VerifyDataHeader(const TDataHeader& header, std::vector<TFieldDescriptor>& fields,
                            std::int64_t file_size);

// Reports every fault of the data header through log and, unless verify_only, mends the header
// and the definitions (the chain head becomes 0, for the record repair to rebuild). Without a
// known layout (HasKnownLayout) it mends nothing and reports the faults in their verify form,
// but for the field whose type cannot be fixed. Raises nothing.
THeaderRepairResult RepairDataHeader(TDataHeader& header, std::vector<TFieldDescriptor>& fields,
                                     std::int64_t file_size, bool verify_only,
                                     const THeaderLog& log);

// 8961 when the free-block head is not a block of the file (by the header's block count).
TErrorCode VerifyBlobHeader(const TBlobHeader& header);

// Reports the BLOB header's faults and, unless verify_only, mends them. block_size must be
// valid (IsValidBlobBlockSize).
THeaderRepairResult RepairBlobHeader(TBlobHeader& header, std::int32_t block_size,
                                     std::int64_t file_size, bool verify_only,
                                     const THeaderLog& log);

}  // namespace dbe

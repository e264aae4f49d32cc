// How a record read that misses the data file's cache treats the cache.
#pragma once

#include <cstdint>

namespace dbe {

// Whether a read that misses the cache loads the record into it. kLoad: for a reader that may
// come back to the record. kSkip: the file's image is read in its read area and copied from
// there, unless the file is encrypted (its images are not plain): for a walk's step, which reads
// each record once, where loading would cost a buffer per record and evict as many.
enum class TRecordCaching : std::uint8_t { kLoad, kSkip };

}  // namespace dbe

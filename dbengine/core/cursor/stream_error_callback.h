// How a stream load of changes goes on after one change failed: the callback hears the record
// number, the record size, the kind (0 append, 1 modify, 2 delete), whether this was a retry,
// the error, the record the change would write and the record as now stored (empty when there
// is none), and answers 0 fail (the error passes on), 1 abort (the load ends silently), 2 retry,
// any other value skip.
#pragma once

#include <cstdint>
#include <exception>
#include <span>

namespace dbe {

inline constexpr std::int32_t kStreamErrorFail = 0;
inline constexpr std::int32_t kStreamErrorAbort = 1;
inline constexpr std::int32_t kStreamErrorRetry = 2;
inline constexpr std::int32_t kStreamErrorSkip = 3;

using TStreamErrorCallback = std::int32_t (*)(void* user_data, std::int32_t record_number,
                                              std::int32_t record_size, std::int32_t kind,
                                              bool retry, const std::exception& error,
                                              std::span<const std::uint8_t> record,
                                              std::span<const std::uint8_t> stored_record);

}  // namespace dbe

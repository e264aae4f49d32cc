/*
 * Converts the change counter and the table names to and from the lock file's bytes. The encoder
 * measures the list in one pass and fills it in a second, so both passes must cut names alike.
 * Decoding takes each integer and the name list separately.
 */
#include "dbengine/core/format/lock_file_layout.h"

#include <algorithm>
#include <limits>

namespace dbe {
namespace {

void PutInt(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

// A negative count restarts at 1 too, so the result is always positive.
std::int32_t NextLockFileChangeCount(std::int32_t count) {
  return count >= std::numeric_limits<std::int32_t>::max() || count < 0 ? 1 : count + 1;
}

std::vector<std::uint8_t> EncodeLockFile(std::int32_t change_count,
                                         const std::vector<std::string>& names) {
  std::size_t list_bytes = 0;
  for (const auto& name : names) list_bytes += 1 + std::min<std::size_t>(name.size(), 255);
  std::vector<std::uint8_t> out(kLockFileHeaderBytes + list_bytes);
  PutInt(out, 0, change_count);
  // The length counts its own 4 bytes: names "ab" and "c" take 3 + 2 list bytes, so 9 is stored in
  // a 13-byte file.
  PutInt(out, 4, static_cast<std::int32_t>(4 + list_bytes));
  std::size_t at = kLockFileHeaderBytes;
  for (const auto& name : names) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    out[at++] = static_cast<std::uint8_t>(n);
    std::copy_n(name.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
  }
  return out;
}

std::int32_t DecodeLockFileInt(std::span<const std::uint8_t, 4> bytes) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

bool DecodeLockFileNames(std::span<const std::uint8_t> list, std::vector<std::string>& names) {
  names.clear();
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t n = list[at++];
    // Here at is at most the list size, so the subtraction cannot wrap. On failure the names read
    // so far stay in the vector.
    if (n > list.size() - at || names.size() == kMaxLockFileTables) return false;
    names.emplace_back(reinterpret_cast<const char*>(list.data() + at), n);
    at += n;
  }
  return true;
}

}  // namespace dbe

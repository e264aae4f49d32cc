/*
 * Runs the version reader on arbitrary bytes, first on the block extracted from them, if there is
 * one, and then on the bytes themselves. A lookup that finds nothing is acceptable, but a value
 * reaching outside its block fails the step.
 */
#include "version_resource_fuzz.h"

#include <span>

#include "util/version_resource.h"

namespace util::testing {
namespace {

bool QueryAll(std::span<const std::uint8_t> block) {
  for (const char* path : {"\\", "\\VarFileInfo\\Translation",
                           "\\StringFileInfo\\040904b0\\ProductName", "\\a\\b\\c\\d"}) {
    const auto value = QueryVersionValue(block, path);
    if (!value) continue;
    // A value must lie inside the block.
    if (value->bytes.size() > block.size() ||
        (!value->bytes.empty() && (value->bytes.data() < block.data() ||
                                   value->bytes.data() + value->bytes.size() >
                                       block.data() + block.size()))) {
      return false;
    }
    // The text is discarded; the call is there to exercise decoding on whatever was found.
    VersionText(*value);
  }
  return true;
}

}  // namespace

bool FuzzVersionResourceOnce(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto block = ExtractVersionResource(bytes); block && !QueryAll(*block)) return false;
  return QueryAll(bytes);
}

}  // namespace util::testing

// Index definitions for the index tests, built from the few settings they vary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/format/index_descriptor.h"

namespace dbe {

// numbers: the key fields' numbers in key order.
inline TIndexDescriptor Index(const std::string& name, std::vector<std::uint16_t> numbers,
                              std::uint16_t key_size, bool unique) {
  TIndexDescriptor index;
  index.Name = name;
  index.FieldCount = static_cast<std::uint8_t>(numbers.size());
  std::copy(numbers.begin(), numbers.end(), index.FieldNumbers.begin());
  index.KeySize = key_size;
  index.Unique = unique;
  return index;
}

}  // namespace dbe

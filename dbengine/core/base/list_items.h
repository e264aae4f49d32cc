// Copying a list of item pointers or values whole, as the evaluator's list arguments need.
#pragma once

#include <vector>

namespace dbe {

// The list gets the source's items (the same values, so the same pointers for a pointer list),
// their count and at least the source's capacity.
template <typename T>
void CopyListItems(const std::vector<T>& source, std::vector<T>& list) {
  list.clear();
  list.reserve(source.capacity());
  list.insert(list.end(), source.begin(), source.end());
}

}  // namespace dbe

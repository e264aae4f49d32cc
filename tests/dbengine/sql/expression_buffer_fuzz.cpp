#include "expression_buffer_fuzz.h"

#include <memory>
#include <span>
#include <vector>

#include "dbengine/sql/expression_tree_buffer.h"
#include "dbengine/sql/expression_tree_search.h"

namespace dbe::testing {

bool FuzzExpressionBufferOnce(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  std::unique_ptr<TExpToken> tree;
  std::int32_t end = 0;
  try {
    end = ReadExpressionTree(input, tree);
  } catch (const EExpressionBufferCorrupt&) {
    return true;
  }
  if (tree == nullptr) return size == 0 && end == 0;
  if (end < 0 || static_cast<std::size_t>(end) > size) return false;
  // Offsets only mark presence when read: the writer recomputes them, so the bytes may differ
  // there; the tree they read back into may not.
  std::vector<std::uint8_t> written;
  const std::int32_t length = WriteExpressionTree(tree.get(), written);
  if (length != end) return false;
  std::unique_ptr<TExpToken> again;
  try {
    if (ReadExpressionTree(written, again) != length) return false;
  } catch (const EExpressionBufferCorrupt&) {
    return false;
  }
  return SameExpressionTree(tree.get(), again.get());
}

}  // namespace dbe::testing

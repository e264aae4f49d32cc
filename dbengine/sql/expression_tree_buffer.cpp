/*
 * Turns an expression tree into consecutive byte records and back. Writing fixes the node order
 * first, then the positions, then the offsets, and only then emits bytes; reading takes the
 * records in that same order and uses a stack of empty slots to know where each new node belongs.
 * The two converters renumber kinds in place, one before writing and the other after reading, and
 * undo each other for the kinds 4 to 8.
 */
#include "dbengine/sql/expression_tree_buffer.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace dbe {
namespace {

template <typename Visit>
void ForEachNode(TExpToken* root, Visit visit) {
  std::vector<TExpToken*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    TExpToken* node = pending.back();
    pending.pop_back();
    visit(*node);
    if (node->Left) pending.push_back(node->Left.get());
    if (node->Right) pending.push_back(node->Right.get());
    for (const auto& argument : node->Arguments) {
      if (argument) pending.push_back(argument.get());
    }
  }
}

// Only these kinds add to the depth in ReadExpressionTree; a long AND chain does not.
bool IsNesting(const TExpToken& node) {
  return node.Kind == kKindList || node.Kind == kKindFunction;
}

}  // namespace

std::int32_t WriteExpressionTree(TExpToken* root, std::vector<std::uint8_t>& buffer) {
  if (root == nullptr) return 0;
  // Pre-order: each subtree starts where the one before it ended, so positions are the running
  // sum of record sizes. The records are written once every offset is known.
  std::vector<TExpToken*> order;
  std::vector<TExpToken*> pending{root};
  while (!pending.empty()) {
    TExpToken* node = pending.back();
    pending.pop_back();
    order.push_back(node);
    // Pushed last to first and below Right and Left, so records come out as left, right, then
    // arguments in order, which is the order ReadExpressionTree expects.
    for (auto it = node->Arguments.rbegin(); it != node->Arguments.rend(); ++it) {
      if (*it == nullptr) throw std::invalid_argument("written trees have no empty arguments");
      pending.push_back(it->get());
    }
    if (node->Right) pending.push_back(node->Right.get());
    if (node->Left) pending.push_back(node->Left.get());
  }
  // Kept in 64 bits so that a sum beyond the 32-bit range is caught before the cast. Records of
  // 40, 30 and 50 bytes start at 0, 40 and 70.
  std::int64_t position = 0;
  for (TExpToken* node : order) {
    if (position > std::numeric_limits<std::int32_t>::max()) {
      throw std::length_error("expression tree buffer too large");
    }
    node->WritePos = static_cast<std::int32_t>(position);
    position += node->GetRecordSize();
  }
  for (TExpToken* node : order) {
    // 0 can mean absent because only the root is written at position 0.
    node->LeftOffset = node->Left ? node->Left->WritePos : 0;
    node->RightOffset = node->Right ? node->Right->WritePos : 0;
    node->ArgumentsOffset = node->Arguments.empty() ? 0 : node->Arguments.front()->WritePos;
  }
  buffer.clear();
  std::int32_t end = 0;
  for (TExpToken* node : order) end = node->WriteRecord(buffer, node->WritePos);
  return end;
}

std::int32_t ReadExpressionTree(std::span<const std::uint8_t> buffer,
                                std::unique_ptr<TExpToken>& root) {
  root.reset();
  if (buffer.empty()) return 0;
  // Slots still to fill, in reading order from the back; each with the nesting depth of
  // functions and predicates above it.
  struct Slot {
    // Points at the local tree or at a link inside a node already on the heap, whose Arguments
    // vector is not resized while slots refer to it.
    std::unique_ptr<TExpToken>* target;
    TExpToken* parent;
    int depth;
  };
  std::unique_ptr<TExpToken> tree;
  std::vector<Slot> pending{{&tree, nullptr, 0}};
  std::int32_t position = 0;
  while (!pending.empty()) {
    const Slot slot = pending.back();
    pending.pop_back();
    auto node = std::make_unique<TExpToken>();
    position = node->ReadRecord(buffer, position);
    node->Parent = slot.parent;
    TExpToken& current = *node;
    *slot.target = std::move(node);
    // In f(g(x)) the function f has depth 1, g and x have depth 2. Depth 512 passes and 513 is
    // refused.
    const int depth = slot.depth + (IsNesting(current) ? 1 : 0);
    if (depth > kMaxReadNestingDepth) throw EExpressionBufferCorrupt();
    // Every subtree still announced needs a record of its own in what is left of the buffer.
    const std::size_t announced = pending.size() + (current.ArgumentsOffset != 0 ? current.Arguments.size() : 0) +
                                  (current.LeftOffset != 0 ? 1 : 0) + (current.RightOffset != 0 ? 1 : 0);
    if (announced > (buffer.size() - static_cast<std::size_t>(position)) /
                        static_cast<std::size_t>(TExpToken::kRecordOverhead)) {
      throw EExpressionBufferCorrupt();
    }
    // The offsets only mark presence: subtrees follow in sequence.
    if (current.ArgumentsOffset != 0) {
      for (std::size_t i = current.Arguments.size(); i-- > 0;) {
        pending.push_back({&current.Arguments[i], &current, depth});
      }
    } else {
      current.Arguments.clear();
    }
    if (current.RightOffset != 0) pending.push_back({&current.Right, &current, depth});
    if (current.LeftOffset != 0) pending.push_back({&current.Left, &current, depth});
  }
  // Handed over only when complete: after an exception root is null and the partial tree is freed.
  root = std::move(tree);
  return position;
}

void ConvertTokenKindsForWrite(TExpToken* root) {
  ForEachNode(root, [](TExpToken& node) {
    // One switch per node maps each kind once; separate steps in sequence could turn 5 into 4 and
    // then into 12.
    switch (node.Kind) {
      case 4: node.Kind = 12; break;
      case 5: node.Kind = 4; break;
      case 6: node.Kind = 5; break;
      case 7: node.Kind = 6; break;
      case 8: node.Kind = 10; break;
      default: break;
    }
  });
}

void ConvertTokenKindsAfterRead(TExpToken* root) {
  ForEachNode(root, [](TExpToken& node) {
    switch (node.Kind) {
      case 4: node.Kind = 5; break;
      case 5: node.Kind = 6; break;
      case 6: node.Kind = 7; break;
      case 10: node.Kind = 8; break;
      case 12: node.Kind = 4; break;
      default: break;
    }
  });
}

}  // namespace dbe

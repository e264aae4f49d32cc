// A walk over an expression tree that keeps its own stack: a condition may be a chain of a
// hundred thousand operands, far too deep for recursion.
#pragma once

#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// Calls visit(node) for every node of the tree, each after all of its children.
// for_each_child(node, add) calls add(child) for each child the walk should descend into.
template <typename ForEachChild, typename Visit>
void VisitChildrenFirst(const TExpToken& root, ForEachChild for_each_child, Visit visit) {
  struct Entry {
    const TExpToken* node;
    bool children_done;
  };
  std::vector<Entry> pending{{&root, false}};
  while (!pending.empty()) {
    const Entry entry = pending.back();
    pending.pop_back();
    if (entry.children_done) {
      visit(*entry.node);
      continue;
    }
    pending.push_back({entry.node, true});
    for_each_child(*entry.node, [&pending](const TExpToken* child) {
      pending.push_back({child, false});
    });
  }
}

}  // namespace dbe

// ExpressionToText: one line of SQL-like text for a tree, as execution plans print the
// conditions they evaluate. It is built from the text the parser kept in every node, so folded
// constants and reduced comparisons print as they were written.
#pragma once

#include <string>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// Clears text first; a null node leaves it empty. Walks with an explicit stack.
void ExpressionToText(const TExpToken* node, std::string& text);

}  // namespace dbe

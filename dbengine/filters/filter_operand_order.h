// Orders the operands of a filter's OR and AND chains so that those reading no BLOB or memo
// column come first: the evaluator's short-circuit then often decides a record before its BLOB
// is read. Only chains whose operands cannot raise an error are reordered, so the outcome of
// every record stays the same.
#pragma once

#include "dbengine/sql/exp_token.h"

namespace dbe {

void OrderCheapOperandsFirst(TExpToken& tree);

}  // namespace dbe

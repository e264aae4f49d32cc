// EvaluateExpression: the value of a verified expression tree for one record. Column nodes are
// filled through the caller's callback, operators follow the language's NULL rules, and every
// built-in function is computed here; each node's value lands in its own buffer, the root's
// being the result. Chains of operators are walked without recursion; functions and predicates
// recurse into their arguments, whose nesting the parser and the tree reader bound.
// A tree is evaluated by one thread at a time.
#pragma once

#include <cstdint>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TExpressionHost;

// Fills the column node with the record's value: Value, IsNull, and for strings and memos
// DataSize = text length + 1; a NULL field arrives as zero bytes.
using TEvaluateColumnCallback = void (*)(void* owner, const void* record, TExpToken& column);

struct TEvaluationContext {
  const void* Record = nullptr;  // opaque to the evaluator; null when folding constants
  void* Owner = nullptr;         // first argument of the callback
  TEvaluateColumnCallback Callback = nullptr;
  std::uint32_t Locale = 0;      // comparisons and case mapping; 0 = byte order
  TExpressionHost* Host = nullptr;  // text search, auto-increment, sub-queries; null = unbound
  // The callback fills a string or memo column with exactly its text: DataSize - 1 characters,
  // none of them zero, and the zero behind them.
  bool ExactColumnTexts = false;
};

// Raises engine error 11949 for a column met without a callback, and EMathError where the
// language lets a floating-point fault through.
void EvaluateExpression(TExpToken& node, const TEvaluationContext& context);
void EvaluateExpression(TExpToken& node, const void* record, void* owner,
                        TEvaluateColumnCallback callback, std::uint32_t locale);

// EXTRACT: the part that the result node's code names, of a date, time or timestamp source.
void ExtractDateTimePart(const TExpToken& source, TExpToken& result);

// A call of a custom SQL function through the engine's hook; no result or any error makes the
// node NULL.
void EvaluateCustomFunction(TExpToken& node, const TEvaluationContext& context);

}  // namespace dbe

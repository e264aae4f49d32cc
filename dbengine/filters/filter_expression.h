// A filter's expression made ready for the optimizer: parsed from its text (or taken as parsed),
// verified with its columns bound to the cursor's table fields, checked to be boolean, a
// top-level comparison with its constant on the left mirrored, and reduced.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;
class TCursorColumnReader;
class TExpressionHost;

// Every failure raises 10051 ("filter expression" as the context). The parts without a column
// are folded into constants with host answering what the evaluator asks of it.
std::unique_ptr<TExpToken> PrepareFilterExpression(TDataCursor& cursor,
                                                   TCursorColumnReader& columns,
                                                   TExpressionHost* host, std::string_view text,
                                                   std::unique_ptr<TExpToken> tree,
                                                   bool case_insensitive,
                                                   bool no_partial_compare);

// A tree another engine prepared (a remote client's filter): every column is bound again by
// its name to this cursor's table and must keep the data type it arrived with, and the tree must
// be boolean; it is not reduced again. 10051 otherwise.
std::unique_ptr<TExpToken> BindReceivedFilterExpression(TDataCursor& cursor,
                                                        std::unique_ptr<TExpToken> tree);

// 10051 with the message, placed at the node (line 1, column 1 without one).
[[noreturn]] void RaiseInvalidFilter(TDataCursor& cursor, const std::string& message,
                                     const TExpToken* at);

// When the top of the tree (through unary operators only) is a comparison whose left side
// refers to no column and whose right side does, its operands change places and the operator
// is mirrored.
void NormalizeFilterComparison(TExpToken& tree);

}  // namespace dbe

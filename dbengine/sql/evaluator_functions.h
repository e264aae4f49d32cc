// The built-in functions of the evaluator, by family; each computes one function node of a
// verified tree, evaluating its arguments through EvaluateExpression. Internal to the evaluator.
#pragma once

#include <string>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/sql/exp_token.h"
#include "dbengine/sql/expression_evaluator.h"

namespace dbe {

// Raises the engine error with the message as its text's argument.
[[noreturn]] void RaiseEvaluationError(TErrorCode code, const std::string& message);

// Any function node (kind 8): dispatches to the families below.
void EvaluateFunctionCall(TExpToken& node, const TEvaluationContext& context);

// Each returns false when the code is not of its family.
bool EvaluateStringFunction(TExpToken& node, const TEvaluationContext& context);
bool EvaluateNumericFunction(TExpToken& node, const TEvaluationContext& context);

// UPPER or LOWER (the node's code) of an evaluated argument: its value taken over, and a text
// terminated within the buffer mapped in place.
void MapCaseOfValue(TExpToken& node, const TExpToken& source, std::uint32_t locale);

// Evaluates the argument at the index; null (and nothing evaluated) when it is missing.
TExpToken* EvaluatedArgument(TExpToken& node, std::int32_t index,
                             const TEvaluationContext& context);

// Takes over the source's value, type, size, scale and NULL flag, as UPPER does with its
// argument. The buffer follows the value's size, not a larger one that the source reserved.
void TakeOverValue(TExpToken& node, const TExpToken& source);

}  // namespace dbe

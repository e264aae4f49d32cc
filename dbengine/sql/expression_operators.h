// The operators of the expression language on evaluated operand nodes: NOT and the signs, the
// comparisons with their NULL rules, AND and OR, arithmetic (+ also joining texts) and the
// compare operator that the reducer makes for partial and case-insensitive text comparisons.
// Each writes the value and NULL flag of its result node, whose type the verifier fixed; an
// operand pair the language does not define leaves the result's value as it was. Comparisons use
// the collation of the locale given (0 = plain byte order).
#pragma once

#include <cstdint>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// NOT, sign minus, sign plus.
void ApplyUnaryOperator(TExpCode op, const TExpToken& operand, TExpToken& result);

// Comparisons, AND, OR, +, -, *, / and MOD; only the low 7 bits of op count. Floating-point
// overflow and invalid operations raise EMathError; integer arithmetic wraps.
void ApplyBinaryOperator(TExpCode op, const TExpToken& left, const TExpToken& right,
                         TExpToken& result, std::uint32_t locale);

// + joining a text onto the left operand's text, when left holds a value made for this join
// alone (an operator's, remade at every evaluation): the result takes over the left's storage
// and appends, so that a chain of n joins copies each byte a few times instead of n times. The
// left operand keeps no value. False, with nothing changed, for operands + does not join this way.
bool ConcatenateOnto(TExpToken& left, const TExpToken& right, TExpToken& result);

// = and <> of two texts over the first partial_length characters (0 = whole texts), ignoring
// case on request, with the NULL rules of = and <>.
void ApplyStringComparison(TExpCode op, std::int32_t partial_length, bool case_insensitive,
                           const TExpToken& left, const TExpToken& right, TExpToken& result,
                           std::uint32_t locale);

// Whether op holds between the two values with the comparison rules and NULL rules of the
// language; nullopt for a pair the comparisons do not define.
enum class TCompareOutcome : std::uint8_t { kFalse, kTrue, kUndefined };
TCompareOutcome CompareValues(TExpCode op, const TExpToken& left, const TExpToken& right,
                              std::uint32_t locale);

}  // namespace dbe

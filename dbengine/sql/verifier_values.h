// Values and sizes the verifier reads from nodes: whole numbers (lengths, scales, repeat
// counts), date-time texts, and the size of joined texts.
#pragma once

#include <cstdint>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// The value of a smallint, integer, word or largeint node; 0 for any other type.
std::int64_t WholeNumberValue(const TExpToken& node);

// The size of the two texts joined: both without the first one's terminator, never below the
// size of an empty text (also for operands whose size is not known yet: a LIST has size 0)
// and never beyond the 32-bit range.
std::int32_t ConcatenatedSize(const TExpToken& left, const TExpToken& right);

// Reads the node's text as a date (2), time (10) or timestamp (11) on a copy of the text; when
// it reads, the node's value becomes the stored form with the type's size and scale 0, and the
// result is true. Otherwise the node is unchanged and the result false.
bool ConvertDateTimeText(TExpToken& node, TFieldDataType type);

}  // namespace dbe

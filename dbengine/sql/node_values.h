// Reading and writing the value of an expression node in its data type's encoding, for the
// operators, the evaluator and the reducer. Readers never look past the node's buffer: a value
// shorter than its type reads as zero bytes beyond what the buffer holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "dbengine/sql/exp_token.h"
#include "platform/classlib/currency.h"

namespace dbe {

// A string or a memo: values compared and joined as text.
bool IsTextual(const TExpToken& node);
// Smallint, integer, word (the 32-bit integer family), and with largeint the integer types.
bool IsShortInteger(TFieldDataType type);
bool IsIntegerType(TFieldDataType type);
// The integer types, float and BCD.
bool IsNumericType(TFieldDataType type);

// The text up to its first zero byte, within DataSize and the buffer.
std::string_view NodeText(const TExpToken& node);
// Gives the node DataSize = size and a buffer that holds at least size bytes; unlike
// SetDataSize, it grows the buffer when the size is unchanged but the buffer is not.
void ReserveValue(TExpToken& node, std::int32_t size);
// The text and its terminator; DataSize becomes length + 1.
void SetNodeText(TExpToken& node, std::string_view text);
// The first size bytes (at most the buffer) set to zero.
void ZeroValue(TExpToken& node, std::int32_t size);
// NULL with DataSize zero bytes.
void SetNull(TExpToken& node);

// Fixed-width readers by width; missing bytes read as zero.
std::uint16_t ReadWord(const TExpToken& node);
std::int16_t ReadSmallInt(const TExpToken& node);
std::int32_t ReadInteger(const TExpToken& node);
std::int64_t ReadLargeInt(const TExpToken& node);
double ReadFloat(const TExpToken& node);
// The BCD value as currency; a malformed record reads as 0.
classlib::Currency ReadCurrency(const TExpToken& node);
// An integer type's value widened (word zero-extended); 0 for the other types.
std::int64_t ReadWhole(const TExpToken& node);

void WriteWord(TExpToken& node, std::uint16_t value);
void WriteSmallInt(TExpToken& node, std::int16_t value);
void WriteInteger(TExpToken& node, std::int32_t value);
void WriteLargeInt(TExpToken& node, std::int64_t value);
void WriteFloat(TExpToken& node, double value);
// Currency re-encoded as a BCD record with the scale; raises EOverflow when the record cannot
// hold it.
void WriteCurrency(TExpToken& node, classlib::Currency value, std::uint8_t scale);
// 1 or 0 for a boolean node, 0xFFFF or 0 for any other.
void WriteBoolean(TExpToken& node, bool value);
// An integral result in the node's own type: smallint, word, integer, date and time keep the
// low bits, largeint all of them, float and timestamp the value as a double.
void WriteWholeAs(TExpToken& node, std::int64_t value);

}  // namespace dbe

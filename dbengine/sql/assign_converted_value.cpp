/*
 * Moves a value between expression nodes whose data types may differ. AssignConvertedValue takes
 * one of three paths: a NULL source clears the target, a BLOB on either side is copied byte for
 * byte, and other pairs go through a fixed scratch buffer that ConvertFieldValue rewrites in
 * place. Both copying paths grow the target's buffer before they write to it. Booleans are
 * normalized last, whichever path ran.
 */
#include "dbengine/sql/assign_converted_value.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "dbengine/core/values/value_bytes.h"
#include "dbengine/sql/value_conversion.h"

namespace dbe {

namespace {

// The evaluator's scratch value: 512 characters and a terminator.
constexpr std::size_t kScratchSize = 513;

// A negative DataSize counts as 0; cast directly, it would become a huge unsigned length.
std::size_t SizeOf(const TExpToken& token) {
  return static_cast<std::size_t>(std::max<std::int32_t>(token.DataSize, 0));
}

// The target's buffer holds at least its DataSize bytes.
void EnsureBuffer(TExpToken& target) {
  if (target.BufferSize() < target.DataSize) target.SetBufferSize(target.DataSize);
}

void ZeroValue(TExpToken& target) { std::fill(target.Value.begin(), target.Value.end(), 0); }

// A zero byte at position size - 1, where the buffer has it.
void Terminate(TExpToken& target) {
  const std::size_t size = SizeOf(target);
  if (size > 0 && size <= target.Value.size()) target.Value[size - 1] = 0;
}

void AssignBlobValue(TExpToken& target, const TExpToken& source) {
  const std::size_t source_size = std::min(SizeOf(source), source.Value.size());
  if (target.DataType == kDataTypeString) {
    EnsureBuffer(target);
    // The text is cut to the target's size, its last byte reserved for the terminator: 8 source
    // bytes into a DataSize of 5 copy 5, then Terminate zeroes the fifth, leaving 4 characters.
    const std::size_t count = std::min({source_size, SizeOf(target), target.Value.size()});
    std::copy_n(source.Value.begin(), count, target.Value.begin());
    Terminate(target);
  } else {
    target.SetDataSize(static_cast<std::int32_t>(source_size));
    EnsureBuffer(target);
    std::copy_n(source.Value.begin(), source_size, target.Value.begin());
  }
  target.IsNull = 0;
}

void AssignConvertedScalar(TExpToken& target, const TExpToken& source) {
  std::array<std::uint8_t, kScratchSize> scratch{};
  const std::size_t source_size = std::min({SizeOf(source), source.Value.size(), kScratchSize});
  std::copy_n(source.Value.begin(), source_size, scratch.begin());
  // A longer text is cut to 512 characters so that it stays terminated.
  if (source.DataType == kDataTypeString) scratch[kScratchSize - 1] = 0;
  // The scratch holds the source on entry and the result on return, so the target's value stays
  // untouched until the outcome is known. Sizes are passed in 16 bits, so a larger target size
  // goes in as 65535.
  const bool converted = ConvertFieldValue(
      source.DataType, static_cast<std::uint16_t>(source_size), source.Scale, target.DataType,
      static_cast<std::uint16_t>(std::min<std::size_t>(SizeOf(target), 0xFFFF)), target.Scale,
      scratch);
  EnsureBuffer(target);
  ZeroValue(target);
  if (!converted) {
    target.IsNull = 1;
    return;
  }
  const std::size_t count = std::min({SizeOf(target), kScratchSize, target.Value.size()});
  std::copy_n(scratch.begin(), count, target.Value.begin());
  if (target.DataType == kDataTypeString) Terminate(target);
  target.IsNull = 0;
}

}  // namespace

void AssignConvertedValue(TExpToken& target, const TExpToken& source) {
  if (source.IsNull != 0) {
    target.IsNull = 1;
    if (target.DataType == kDataTypeBlob) target.SetDataSize(1);
    ZeroValue(target);
  } else if (source.DataType == kDataTypeBlob || target.DataType == kDataTypeBlob) {
    AssignBlobValue(target, source);
  } else {
    AssignConvertedScalar(target, source);
  }
  if (target.DataType == kDataTypeBoolean && target.Value.size() >= 2) {
    WriteUInt16LE(NormalizeBoolean(ReadUInt16LE(target.Value)), target.Value);
  }
}

}  // namespace dbe

// The two conversions of a custom SQL function call: the engine's packed arguments into
// parameters the application's handler reads, and the handler's variant result into the
// value block of the function's declared type.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dbengine/components/query_params.h"
#include "dbengine/core/format/field_descriptor.h"
#include "platform/classlib/variant.h"

namespace dbc {

// One parameter per descriptor, named after it: a slot is a presence byte at the descriptor's
// offset, then the value in the engine's layout; a BLOB or long text slot holds its length and
// the position of its bytes in the same buffer.
// Requires: the buffer holds every slot and referenced value the descriptors name (the
// expression evaluator packs it so).
TLEDRAParams ParamsFromEngine(std::int32_t count, const std::uint8_t* buffer,
                              const dbe::TFieldDescriptor* descriptors);

// The value block of the declared type, or nothing (a NULL result) for an empty or Null
// result, a variant the declared type cannot take, or a failed conversion. A declared string
// whose text exceeds 512 characters, and a declared BLOB, take text only: with a terminating
// zero for a string or a memo, the raw characters for other BLOBs.
std::optional<std::vector<std::uint8_t>> ResultToEngine(const classlib::TVariant& result,
                                                        dbe::TFieldDataType declared_type,
                                                        dbe::TFieldSubType declared_sub_type);

}  // namespace dbc

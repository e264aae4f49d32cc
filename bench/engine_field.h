// A field of a table the engine benchmarks make through a cursor: its descriptor with the
// number and record offset given, sized as the engine sizes it.
#pragma once

#include <cstdint>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/field_data_type.h"

namespace bench {

inline dbe::TFieldDescriptor EngineField(const char* name, dbe::TFieldDataType type,
                                         std::uint16_t size, std::uint16_t number,
                                         std::uint16_t offset) {
  dbe::TFieldDescriptor descriptor;
  descriptor.Name = name;
  descriptor.DataType = type;
  descriptor.Size = size;
  descriptor.FieldNumber = number;
  dbe::ComputePhysicalSize(descriptor);
  descriptor.Offset = offset;
  return descriptor;
}

}  // namespace bench

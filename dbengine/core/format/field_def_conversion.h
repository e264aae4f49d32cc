// The conversion of an engine field definition into the values from which the dataset
// components build their field definitions.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/format/field_descriptor.h"
#include "platform/classlib/field_type.h"

namespace dbe {

// A string field's stored letter case; the values are the descriptor's CharCase byte.
enum TFieldCharCase : std::uint8_t { fcNoChange, fcLowerCase, fcUpperCase };

// The type follows the data type and subtype (FieldTypeOf); the size is the descriptor's Size
// for strings, bytes and variable bytes, its Scale for BCD, else 0. A CharCase byte above 2
// reads as no change. The other values are copied.
void FieldDescriptorToFieldDef(const TFieldDescriptor& descriptor, std::int32_t& field_no,
                               std::string& name, classlib::TFieldType& field_type,
                               std::uint16_t& size, bool& required, std::string& default_value,
                               std::string& min_value, std::string& max_value,
                               std::string& description, TFieldCharCase& char_case,
                               std::uint8_t& compression);

}  // namespace dbe

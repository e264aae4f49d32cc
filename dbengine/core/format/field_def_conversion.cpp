/*
 * Copies an engine field definition into separate output values, translating the few whose meaning
 * depends on the data type or needs a range check.
 */
#include "dbengine/core/format/field_def_conversion.h"

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

void FieldDescriptorToFieldDef(const TFieldDescriptor& descriptor, std::int32_t& field_no,
                               std::string& name, classlib::TFieldType& field_type,
                               std::uint16_t& size, bool& required, std::string& default_value,
                               std::string& min_value, std::string& max_value,
                               std::string& description, TFieldCharCase& char_case,
                               std::uint8_t& compression) {
  field_no = descriptor.FieldNumber;
  name = descriptor.Name;
  field_type = FieldTypeOf(descriptor.DataType, descriptor.SubType);
  // One output carries two meanings: a string of Size 20 gives 20, a BCD field of Scale 4 gives 4,
  // and an integer gives 0 whatever its Size holds.
  switch (descriptor.DataType) {
    case kDataTypeString:
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      size = descriptor.Size;
      break;
    case kDataTypeBcd:
      size = descriptor.Scale;
      break;
    default:
      size = 0;
      break;
  }
  required = descriptor.Required;
  default_value = descriptor.DefaultValue;
  min_value = descriptor.MinValue;
  max_value = descriptor.MaxValue;
  description = descriptor.Description;
  // The byte is tested before the cast, so a stored 3 becomes fcNoChange and no value outside the
  // enum gets out.
  char_case = descriptor.CharCase <= fcUpperCase ? static_cast<TFieldCharCase>(descriptor.CharCase)
                                                 : fcNoChange;
  compression = descriptor.Compression;
}

}  // namespace dbe

/*
 * Checks how FieldDescriptorToFieldDef turns a stored field descriptor into the separate values of
 * a field definition, which it returns through output parameters. One test runs a table of type,
 * subtype, size and scale combinations; the other follows the remaining values through a single
 * descriptor, then repeats the call with an out-of-range character case.
 */
#include "dbengine/core/format/field_def_conversion.h"

#include <gtest/gtest.h>

namespace dbe {
namespace {

TEST(FieldDefConversionTest, TypeAndSizeFollowTheDataType) {
  // The first members after the name are the descriptor's input, and field_type and def_size are
  // the expected output. Size survives for the string and byte rows; BCD yields its scale instead,
  // so size 0 with scale 4 gives 4. The integer's stray 9 and the unknown code's 5 both become 0.
  struct Row {
    const char* name;
    TFieldDataType type;
    TFieldSubType sub_type;
    std::uint16_t size;
    std::uint8_t scale;
    classlib::TFieldType field_type;
    std::uint16_t def_size;
  } rows[] = {
      {"string", kDataTypeString, 0, 40, 0, classlib::ftString, 40},
      {"fixed char", kDataTypeString, kSubTypeFixedChar, 8, 0, classlib::ftFixedChar, 8},
      {"wide string", kDataTypeString, kSubTypeWideChar, 8, 0, classlib::ftWideString, 8},
      {"guid", kDataTypeString, kSubTypeGuid, 38, 0, classlib::ftGuid, 38},
      {"bytes", kDataTypeBytes, 0, 16, 0, classlib::ftBytes, 16},
      {"varbytes", kDataTypeVarBytes, 0, 16, 0, classlib::ftVarBytes, 16},
      {"bcd takes its scale", kDataTypeBcd, 0, 0, 4, classlib::ftBCD, 4},
      {"memo", kDataTypeBlob, kSubTypeMemo, 0, 0, classlib::ftMemo, 0},
      {"graphic", kDataTypeBlob, kSubTypeGraphic, 0, 0, classlib::ftGraphic, 0},
      {"plain blob", kDataTypeBlob, 0, 0, 0, classlib::ftBlob, 0},
      {"auto-increment", kDataTypeInteger, kSubTypeAutoInc, 0, 0, classlib::ftAutoInc, 0},
      {"currency", kDataTypeFloat, kSubTypeMoney, 0, 0, classlib::ftCurrency, 0},
      {"integer with a stray size", kDataTypeInteger, 0, 9, 0, classlib::ftInteger, 0},
      {"timestamp", kDataTypeTimestamp, 0, 0, 0, classlib::ftDateTime, 0},
      {"unknown code", 200, 0, 5, 0, classlib::ftUnknown, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh descriptor for each row keeps one row's values from reaching the next.
    TFieldDescriptor descriptor;
    descriptor.DataType = row.type;
    descriptor.SubType = row.sub_type;
    descriptor.Size = row.size;
    descriptor.Scale = row.scale;
    // The outputs start uninitialized, so the checks below rely on the conversion assigning them,
    // even for an unknown type code.
    std::int32_t field_no;
    std::string name, default_value, min_value, max_value, description;
    classlib::TFieldType field_type;
    std::uint16_t size;
    bool required;
    TFieldCharCase char_case;
    std::uint8_t compression;
    FieldDescriptorToFieldDef(descriptor, field_no, name, field_type, size, required,
                              default_value, min_value, max_value, description, char_case,
                              compression);
    EXPECT_EQ(field_type, row.field_type);
    EXPECT_EQ(size, row.def_size);
  }
}

TEST(FieldDefConversionTest, CopiesTheOtherValues) {
  TFieldDescriptor descriptor;
  // Read as a signed 16-bit number this would be -2, so the value tells the two ways of widening
  // apart.
  descriptor.FieldNumber = 0xFFFE;
  descriptor.Name = "Clip";
  descriptor.DataType = kDataTypeString;
  descriptor.Size = 10;
  descriptor.Required = true;
  descriptor.DefaultValue = 'd';
  descriptor.MinValue = 'a';
  descriptor.MaxValue = 'z';
  descriptor.Description = "text";
  descriptor.CharCase = 2;
  descriptor.Compression = 6;
  std::int32_t field_no;
  std::string name, default_value, min_value, max_value, description;
  classlib::TFieldType field_type;
  std::uint16_t size;
  bool required;
  TFieldCharCase char_case;
  std::uint8_t compression;
  FieldDescriptorToFieldDef(descriptor, field_no, name, field_type, size, required,
                            default_value, min_value, max_value, description, char_case,
                            compression);
  EXPECT_EQ(field_no, 65534) << "the 16-bit number widens without sign";
  EXPECT_EQ(name, "Clip");
  EXPECT_TRUE(required);
  EXPECT_EQ(default_value, "d");
  EXPECT_EQ(min_value, "a");
  EXPECT_EQ(max_value, "z");
  EXPECT_EQ(description, "text");
  EXPECT_EQ(char_case, fcUpperCase);
  EXPECT_EQ(compression, 6);

  // 7 matches no known character case and must fall back to fcNoChange. The outputs are reused, so
  // char_case still holds fcUpperCase from the first call and the check also proves that it is
  // overwritten.
  descriptor.CharCase = 7;
  FieldDescriptorToFieldDef(descriptor, field_no, name, field_type, size, required,
                            default_value, min_value, max_value, description, char_case,
                            compression);
  EXPECT_EQ(char_case, fcNoChange);
}

}  // namespace
}  // namespace dbe

// Custom SQL function definitions: their engine descriptions, the same-name rule, the refusal
// of changes while the engine runs, and the conversion of a handler's result to the declared
// type.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/custom_function_call.h"
#include "dbengine/components/custom_functions.h"
#include "dbengine/core/values/field_data_type.h"

namespace dbc {
namespace {

using classlib::TVariant;

// Works on the default engine's settings, which hold the function list. Tests define functions
// there first and then read the descriptors or start the engine.
class CustomFunctionsTest : public ComponentTest {
 protected:
  TLEDRAEngineInstance& Settings() { return GetDefaultEngine()->Settings(); }
  // Returns a reference to the entry inside the engine's list, not a copy, so later changes
  // through it affect the list. Name and result type are set before the parameters are added.
  TLEDRAFunction& Define(const std::string& name, classlib::TFieldType result,
                         std::vector<classlib::TFieldType> params) {
    TLEDRAFunction& function = Settings().Functions().Add();
    function.SetName(name);
    function.SetResultType(result);
    for (classlib::TFieldType type : params) function.Params().Add().SetDataType(type);
    return function;
  }
};

TEST_F(CustomFunctionsTest, DescriptorsGiveEngineTypesAndBlobKindsAsBlob) {
  // A memo is described by two values, the general BLOB type and a memo subtype, while the string
  // and integer parameters keep types of their own.
  Define("Shout", classlib::ftMemo, {classlib::ftString, classlib::ftInteger});
  const std::vector<dbe::TCustomFunctionInfo> list =
      Settings().Functions().FillEngineDescriptors();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "Shout");
  EXPECT_EQ(list[0].ResultType, dbe::kDataTypeBlob);
  EXPECT_EQ(list[0].ResultSubType, dbe::kSubTypeMemo);
  ASSERT_EQ(list[0].Arguments.size(), 2u);
  EXPECT_EQ(list[0].Arguments[0].DataType, dbe::kDataTypeString);
  EXPECT_EQ(list[0].Arguments[1].DataType, dbe::kDataTypeInteger);
}

TEST_F(CustomFunctionsTest, AnIncompleteDefinitionStopsTheEngineStart) {
  // Each case breaks one rule. The last has 65 parameters, one more than the 64 its message names.
  struct Case {
    const char* name;
    classlib::TFieldType result;
    std::vector<classlib::TFieldType> params;
    const char* message;
  } cases[] = {
      {"no result type", classlib::ftUnknown, {}, "No function result type for function 'G'"},
      {"no parameter type", classlib::ftInteger, {classlib::ftUnknown},
       "Function parameter data type missing for function 'G'"},
      {"65 parameters", classlib::ftInteger,
       std::vector<classlib::TFieldType>(65, classlib::ftInteger),
       "Function 'G' has more than 64 parameters"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Removes the previous case's G; left in place, it would share its name with the new one and
    // bring its own fault to the start.
    Settings().Functions().Clear();
    Define("G", row.result, row.params);
    try {
      Settings().SetActive(true);
      // Reached when no exception came. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "the engine started";
    } catch (const classlib::EDatabaseError& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
    // A refused start must leave the engine inactive, otherwise the next case could not change the
    // list.
    EXPECT_FALSE(Settings().GetActive());
  }
}

TEST_F(CustomFunctionsTest, SameNamedFunctionsShowTheFirstOnesNameAndType) {
  Define("Twice", classlib::ftInteger, {});
  // Added by hand rather than through Define, which would set a result type on the second function
  // and so write over the first one's.
  TLEDRAFunction& second = Settings().Functions().Add();
  second.SetName("TWICE");
  // The match ignores case, and the second function reports the spelling of the first, "Twice",
  // not the "TWICE" it was given.
  EXPECT_EQ(second.Name(), "Twice");
  EXPECT_EQ(second.ResultType(), classlib::ftInteger);
  // Written through the first one, too.
  second.SetResultType(classlib::ftFloat);
  EXPECT_EQ(Settings().Functions()[0].ResultType(), classlib::ftFloat);
  // Compares addresses: with two entries of the same name, the lookup must return the first one
  // itself.
  EXPECT_EQ(&Settings().Functions().FunctionByName("twice"), &Settings().Functions()[0]);
  try {
    Settings().Functions().FunctionByName("Thrice");
    ADD_FAILURE() << "found";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_STREQ(error.what(), "Function 'Thrice' not found");
  }
}

// The refusal covers the function's name, a parameter nested below it and replacement of the whole
// list. After the refusals the old name must still be there, and stopping the engine lifts the
// block.
TEST_F(CustomFunctionsTest, ChangesAreRefusedWhileTheEngineIsActive) {
  TLEDRAFunction& function = Define("F", classlib::ftInteger, {classlib::ftInteger});
  Settings().SetActive(true);
  function.SetName("F");  // unchanged: allowed
  EXPECT_THROW(function.SetName("G"), classlib::EDatabaseError);
  EXPECT_THROW(function.Params()[0].SetDataType(classlib::ftFloat), classlib::EDatabaseError);
  EXPECT_THROW(Settings().SetFunctions(TLEDRAFunctions()), classlib::EDatabaseError);
  EXPECT_EQ(function.Name(), "F");
  Settings().SetActive(false);
  function.SetName("G");
  EXPECT_EQ(function.Name(), "G");
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The vector must hold at least sizeof(double) bytes.
double ReadDouble(const std::vector<std::uint8_t>& bytes) {
  double value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Needs no fixture, as the conversion is a free function taking a value, a type and a subtype.
TEST(CustomFunctionResultTest, ResultsTakeTheDeclaredType) {
  const std::string long_text(600, 'x');
  std::vector<std::uint8_t> long_block(long_text.begin(), long_text.end());
  // String results carry a terminating zero, so 600 characters make a block of 601 bytes.
  long_block.push_back(0);
  std::vector<std::uint8_t> seven(8);
  const double seven_value = 7.0;
  std::memcpy(seven.data(), &seven_value, 8);
  struct Case {
    const char* name;
    TVariant result;
    dbe::TFieldDataType type;
    dbe::TFieldSubType sub_type;
    // nullopt stands for no value. It is expected for Null and for an empty variant, and also when
    // the result cannot be converted, as with "abc" for an integer or a number for a BLOB. A text
    // gets a closing zero for a memo but not for a binary BLOB: "ab" gives three bytes there and
    // two here.
    std::optional<std::vector<std::uint8_t>> block;
  } cases[] = {
      {"600 characters for a string", TVariant(long_text), dbe::kDataTypeString, 0, long_block},
      {"short text for a string", TVariant("abc"), dbe::kDataTypeString, 0,
       std::vector<std::uint8_t>{'a', 'b', 'c', 0}},
      {"Null", TVariant::Null(), dbe::kDataTypeInteger, 0, std::nullopt},
      {"empty", TVariant(), dbe::kDataTypeInteger, 0, std::nullopt},
      {"integer for a float", TVariant(std::int32_t{7}), dbe::kDataTypeFloat, 0, seven},
      {"text for a binary BLOB", TVariant("ab"), dbe::kDataTypeBlob, dbe::kSubTypeBinary,
       std::vector<std::uint8_t>{'a', 'b'}},
      {"text for a memo", TVariant("ab"), dbe::kDataTypeBlob, dbe::kSubTypeMemo,
       std::vector<std::uint8_t>{'a', 'b', 0}},
      {"a number for a BLOB", TVariant(1.5), dbe::kDataTypeBlob, dbe::kSubTypeMemo, std::nullopt},
      {"text that is no number", TVariant("abc"), dbe::kDataTypeInteger, 0, std::nullopt},
      {"true for a Boolean", TVariant(true), dbe::kDataTypeBoolean, 0,
       std::vector<std::uint8_t>{1, 0}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ResultToEngine(row.result, row.type, row.sub_type), row.block);
  }
  // Reads the block back as a number. The optional is dereferenced unchecked, so this relies on
  // the integer 7 converting to a float block.
  EXPECT_EQ(ReadDouble(*ResultToEngine(TVariant(std::int32_t{7}), dbe::kDataTypeFloat, 0)), 7.0);
}

}  // namespace
}  // namespace dbc

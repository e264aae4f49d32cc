// A table with a field of every kind the verifier tells apart, and a custom function F(integer)
// returning an integer declared through the engine's function-list hook.
#pragma once

#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "verifier_fixture.h"

namespace dbe::testing {

// The engine calls this through its function-list hook, so the signature must fit the hook even
// though two parameters go unused. It appends to the list handed in.
inline void DeclareCustomFunctions(void*, std::vector<TCustomFunctionInfo>& functions,
                                   std::int32_t) {
  functions.push_back({.Name = "F",
                       .ResultType = kDataTypeInteger,
                       .Arguments = {{kDataTypeInteger, kSubTypeNone}}});
  // A boolean result lets a custom function stand as a condition by itself.
  functions.push_back({.Name = "IsOdd",
                       .ResultType = kDataTypeBoolean,
                       .Arguments = {{kDataTypeInteger, kSubTypeNone}}});
}

// The base constructor has already installed the field list in the verifier, so the fields added
// here must be visible through that earlier binding.
class SampleTableTest : public VerifierTest {
 protected:
  SampleTableTest() {
    // The hook is set before Startup, so the functions are on offer from the moment the engine
    // runs.
    engine_.DataEngine().SetFunctionListHook(nullptr, &DeclareCustomFunctions);
    engine_.DataEngine().Startup("ledra.lck");
    fields_.Add("Active", classlib::ftBoolean);
    fields_.Add("c", classlib::ftBoolean);
    fields_.Add("Name", classlib::ftString, 20);
    fields_.Add("Fixed", classlib::ftFixedChar, 10);
    // Given as a full definition because the wide subtype is set by hand.
    fields_.Add({.Name = "WideColumn", .DataType = kDataTypeString,
                 .SubType = kSubTypeWideChar, .Size = 20});
    fields_.Add("Notes", classlib::ftMemo);
    fields_.Add("Picture", classlib::ftGraphic);
    fields_.Add("Data", classlib::ftBlob);
    fields_.Add("Bin", classlib::ftBytes, 16);
    fields_.Add("SmallIntColumn", classlib::ftSmallint);
    fields_.Add("W", classlib::ftWord);
    fields_.Add("IntegerColumn", classlib::ftInteger);
    fields_.Add("a", classlib::ftInteger);
    fields_.Add("x", classlib::ftInteger);
    fields_.Add("Hits", classlib::ftInteger);
    fields_.Add("Id", classlib::ftAutoInc);
    fields_.Add("Big", classlib::ftLargeint);
    fields_.Add("Price", classlib::ftCurrency);
    fields_.Add("Ratio", classlib::ftFloat);
    // The full definition carries the scale, which results such as Amount * 2 are checked against.
    fields_.Add({.Name = "Amount", .DataType = kDataTypeBcd, .Size = 10, .Scale = 2});
    fields_.Add("D1", classlib::ftDate);
    fields_.Add("D2", classlib::ftDate);
    fields_.Add("Tm", classlib::ftTime);
    fields_.Add("Stamp", classlib::ftDateTime);
    // A timestamp like Stamp, not a time like Tm, so T1 - D1 mixes a timestamp with a date.
    fields_.Add("T1", classlib::ftDateTime);
  }
};

}  // namespace dbe::testing

// The provider interface's stand-ins: the parameter list, the defaults of a dataset that serves
// no provider operation, and a field's value in the new-value state.
#include <gtest/gtest.h>

#include <string>

#include "memory_data_set.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/params.h"
#include "platform/classlib/provider_support.h"

namespace classlib_test {
namespace {

using namespace classlib;

TEST(ParamsTest, NamesAreFoundWithoutLetterCase) {
  TParams params;
  TParam& first = params.Add("Low", ftInteger);
  // The second name is stored in lower case and asked for below in upper case. The lookup ignores
  // case, while Name still returns the spelling it was added with.
  params.Add("high");
  // A hundred further entries would make a plain contiguous array reallocate, so the address
  // comparison below fails if the list ever stores its parameters that way.
  for (int i = 0; i < 100; ++i) params.Add("p" + std::to_string(i));
  EXPECT_EQ(&first, params.FindParam("LOW"));  // references survive later additions
  EXPECT_EQ(params.ParamByName("HIGH").Name, "high");
  EXPECT_EQ(params.FindParam("none"), nullptr);
  try {
    // FindParam reports a miss with a null pointer, ParamByName with an exception that quotes the
    // name as it was asked for.
    params.ParamByName("none");
    ADD_FAILURE() << "found";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Parameter 'none' not found");
  }
}

TEST(ProviderSupportTest, ADatasetWithoutProviderServiceRefusesStatementsAndCommands) {
  // Overrides nothing, so each call below runs the interface's own default body.
  struct Plain : IProviderSupport {};
  Plain plain;
  const struct {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"statement", [&] { plain.PSExecuteStatement("DELETE FROM t", TParams(), nullptr); },
       "This dataset cannot run SQL statements"},
      {"command", [&] { plain.PSExecute(); }, "This dataset cannot execute a command"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "ran";
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), row.message);
    }
  }
  // The queries do not throw: each gives the value that means nothing is there.
  EXPECT_FALSE(plain.PSInTransaction());
  EXPECT_FALSE(plain.PSGetDefaultOrder().has_value());
  EXPECT_EQ(plain.PSGetParams(), nullptr);
}

TEST(ProviderSupportTest, NewValueIsTheEditedValue) {
  MemoryDataSet data_set({{"Title", ftString, 20}});
  data_set.Open();
  data_set.Append();
  data_set.FieldByName("Title").SetAsString("first");
  data_set.Post();
  // Posting "first" and editing again makes the stored value differ from the edited one, so
  // NewValue has to choose between them.
  data_set.Edit();
  data_set.FieldByName("Title").SetAsString("second");
  EXPECT_EQ(data_set.FieldByName("Title").NewValue().AsString(), "second");
  // Reading NewValue must not leave the data set in another state, or the edit could not go on.
  EXPECT_EQ(data_set.State(), dsEdit);
  data_set.Cancel();
  data_set.Close();
}

}  // namespace
}  // namespace classlib_test

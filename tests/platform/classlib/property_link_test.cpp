// TPropertyLink: published properties read and write the caller's variables by path (letter
// case ignored); a value of another kind or an unknown path changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/property_link.h"

namespace {

// The link works on the caller's own variables: a write through it shows up in folder and checked
// at once. Both are declared before the link and so outlive it.
TEST(PropertyLinkTest, PublishedVariablesAreReadAndWrittenByPath) {
  bool checked = false;
  std::string folder = "/start";
  classlib::TPropertyLink link("SaveDialogExportClips");
  link.PublishBool("Checked", checked);
  link.PublishText("InitialDir", folder);

  EXPECT_EQ(link.Name(), "SaveDialogExportClips");
  // The path is given in lower case on purpose, to show that it still finds "InitialDir".
  EXPECT_EQ(link.GetPropertyValue("initialdir"), classlib::TPropertyValue{std::string("/start")});
  EXPECT_TRUE(link.SetPropertyValue("InitialDir", std::string("/chosen")));
  EXPECT_EQ(folder, "/chosen");
  EXPECT_TRUE(link.SetPropertyValue("Checked", true));
  EXPECT_TRUE(checked);
  EXPECT_EQ(link.GetPropertyValue("Checked"), classlib::TPropertyValue{true});

  struct Case {
    const char* name;
    const char* path;
    classlib::TPropertyValue value;
  };
  // The first two rows use a known path with a value of the wrong kind, and the third a text value
  // with an unpublished path.
  const Case refused[] = {
      {"a text for a Boolean", "Checked", std::string("yes")},
      {"a number for a text", "InitialDir", std::int64_t{3}},
      {"an unknown path", "Filter", std::string("*.csv")},
  };
  for (const Case& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(link.SetPropertyValue(row.path, row.value));
  }
  // Both variables still hold what the accepted writes gave them, so a refused write leaves no
  // trace.
  EXPECT_TRUE(checked);
  EXPECT_EQ(folder, "/chosen");
  EXPECT_FALSE(link.GetPropertyValue("Filter").has_value());
}

}  // namespace

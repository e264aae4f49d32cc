// The property saver over its storage: keys in the list's order after the placement, entries
// naming missing components or unknown user properties store nothing, a missing key or a bad
// value leaves the property, and a font button's eight properties round-trip.
#include "platform/classlib/rs_prop_saver.h"

#include <gtest/gtest.h>

#include "platform/classlib/check_box.h"
#include "platform/classlib/font_button.h"
#include "platform/classlib/ini_value.h"
#include "platform/classlib/number_edit.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace classlib {
namespace {

class PropSaverTest : public ::testing::Test {
 protected:
  // Only names the file. Nothing is on disk until a test calls storage_.Save() or writes the bytes
  // itself.
  PropSaverTest() {
    storage_.SetFileName(dir_ / "s.ini");
    components_.Add(check_);
    components_.Add(number_);
    components_.Add(font_);
  }

  // Both hooks capture the fixture and not the local saver, so they stay valid when the saver is
  // returned by value. The saver must not outlive the fixture.
  TrsPropSaver MakeSaver(const std::vector<std::string>& properties) {
    TrsPropSaver saver(storage_, "Form.rsPropSaver1", components_, properties);
    saver.OnGetUserProperty = [this](const std::string& name) -> std::optional<TPropertyValue> {
      // An empty optional tells the saver that the property is unknown, and no key is written for
      // it.
      if (name == "Counter") return std::int64_t{counter_};
      return std::nullopt;
    };
    saver.OnSetUserProperty = [this](const std::string& name, std::string_view stored) {
      // Recorded as raw text before decoding, so a test sees what the saver passed even when the
      // text does not decode.
      seen_.push_back(name + "=" + std::string(stored));
      // The zero gives the type to decode to. The std::get below relies on it, since it throws if
      // another alternative is held.
      const auto value = DecodeIniValue(stored, std::int64_t{0});
      if (name == "Counter" && value) counter_ = std::get<std::int64_t>(*value);
    };
    return saver;
  }

  testing_support::TempDir dir_;
  TrsStorage storage_;
  TComponents components_;
  TCheckBox check_{"Check", true};
  TNumberEdit number_{"Number", 5, 10};
  TFontButton font_{"FontButton", TFont{}};
  std::int64_t counter_ = 7;
  std::vector<std::string> seen_;
};

TEST_F(PropSaverTest, WritesPlacementThenTheListInOrderAndNothingForPhantoms) {
  // Gone is no registered component, Unknown is refused by the user property hook, and Check has
  // no such property. Each must vanish without disturbing the order of its neighbours.
  TrsPropSaver saver = MakeSaver({"Number.Value", "Gone.Checked", "Check.Checked", "Counter,\"\",\"Counter\",EUD",
                                  "Unknown,\"\",\"Unknown\",EUD", "Check.NoSuchProperty"});
  TFormPlacement placement{10, -20, 300, 200, wsMaximized};
  saver.SetPlacement(placement, ppPosition | ppSize | ppState);
  // The saver writes only into the storage in memory; the storage's own Save is what produces the
  // file read below.
  saver.Save();
  storage_.Save();
  EXPECT_EQ(testing_support::ReadFileBytes(dir_ / "s.ini"),
            "[Form.rsPropSaver1]\r\nLeft=10\r\nTop=-20\r\nWidth=300\r\nHeight=200\r\nWindowState=wsMaximized\r\n"
            "Number.Value=5\r\nCheck.Checked=\"True\"\r\nCounter=7\r\n\r\n");
}

TEST_F(PropSaverTest, LoadsWhatDecodesAndLeavesTheRest) {
  testing_support::WriteFileBytes(dir_ / "s.ini",
                                  "[Form.rsPropSaver1]\r\nNumber.Value=11\r\nCheck.Checked=False\r\n"
                                  "Width=-5\r\nHeight=90\r\nWindowState=wsSideways\r\n");
  storage_.Load();
  // The file has no Counter key, so the second field of this entry, 3, is handed to the hook
  // instead.
  TrsPropSaver saver = MakeSaver({"Number.Value", "Check.Checked", "Counter,\"3\",\"Counter\",EUD"});
  TFormPlacement placement{1, 2, 3, 4, wsNormal};
  // The saver writes its results into this placement, which must therefore live until Load is
  // done. Without ppPosition, Left 1 and Top 2 stay. Of the rest, a Width of -5 and the unknown
  // state name are refused one by one, and only Height becomes 90.
  saver.SetPlacement(placement, ppSize | ppState);
  int clicks = 0;
  check_.OnClick = [&clicks](TComponent&) { ++clicks; };
  saver.Load();
  EXPECT_EQ(number_.Value(), 5);  // 11 is above the maximum
  EXPECT_FALSE(check_.Checked());
  EXPECT_EQ(clicks, 1);  // loading runs the click handler, as a user's click would
  EXPECT_EQ(placement, (TFormPlacement{1, 2, 3, 90, wsNormal}));
  EXPECT_EQ(seen_, std::vector<std::string>{"Counter=3"});  // a missing key gives the default
  EXPECT_EQ(counter_, 3);
}

TEST_F(PropSaverTest, AFontButtonRoundTripsItsEightProperties) {
  // Size and Height describe one measure: 12 points at 96 pixels per inch are 12 * 96 / 72 = 16
  // pixels, stored negated as -16.
  font_.SetFont(TFont{"Courier New", 12, fpFixed, fsBold | fsStrikeOut, 0x00336699});
  std::vector<std::string> properties;
  for (const char* part : {"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Size", "Style"}) {
    properties.push_back(std::string("FontButton.Font.") + part);
  }
  TrsPropSaver saver = MakeSaver(properties);
  saver.Save();
  EXPECT_EQ(storage_.Data().Contents(),
            "[Form.rsPropSaver1]\r\nFontButton.Font.Charset=1\r\nFontButton.Font.Color=$00336699\r\n"
            "FontButton.Font.Height=-16\r\nFontButton.Font.Name=\"Courier New\"\r\n"
            "FontButton.Font.Orientation=0\r\nFontButton.Font.Pitch=fpFixed\r\nFontButton.Font.Size=12\r\n"
            "FontButton.Font.Style=[fsBold,fsStrikeOut]\r\n\r\n");
  const TFont saved = font_.Font();
  // Back to the default font, so that equality after Load can come only from the stored keys. They
  // are still in memory, hence no file is read here.
  font_.SetFont(TFont{});
  saver.Load();
  EXPECT_EQ(font_.Font(), saved);
}

}  // namespace
}  // namespace classlib

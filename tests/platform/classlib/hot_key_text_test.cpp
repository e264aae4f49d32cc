/*
 * Checks the text ShortCutToText gives for a shortcut value: Shift, Ctrl and Alt in that order,
 * then the key's name, joined by plus signs. The text is empty for 0 and for a key without a name,
 * even when a modifier is set.
 */
#include <gtest/gtest.h>

#include "platform/classlib/hot_key.h"

namespace classlib {
namespace {

TEST(ShortCutToTextTest, ModifiersInTheirOrderThenTheKeysName) {
  const struct {
    TShortCut shortcut;
    const char* text;
  } cases[] = {
      {0, ""},
      {static_cast<TShortCut>(scCtrl | scAlt | 'Q'), "Ctrl+Alt+Q"},  // 49233
      {static_cast<TShortCut>(scShift | scCtrl | scAlt | '7'), "Shift+Ctrl+Alt+7"},
      {static_cast<TShortCut>(scCtrl | 0x74), "Ctrl+F5"},
      {static_cast<TShortCut>(scAlt | 0x21), "Alt+PgUp"},
      {static_cast<TShortCut>(scShift | 0x67), "Shift+Num 7"},
      {static_cast<TShortCut>(scCtrl | 0x2E), "Ctrl+Del"},
      {static_cast<TShortCut>(scCtrl | 0xFF), ""},  // a key without a name
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.shortcut);
    EXPECT_EQ(ShortCutToText(row.shortcut), row.text);
  }
}

}  // namespace
}  // namespace classlib

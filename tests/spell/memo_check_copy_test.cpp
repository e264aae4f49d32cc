// A dialog check of a memo through its edit-control copy: the copy lies where the memo's view
// shows the text, so the word's screen rectangle (which places the dialog) is the one the user
// sees; a memo no view shows gives the word no place on the screen.
#include "spell/memo_check_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/classlib/edit_control.h"
#include "platform/classlib/message_loop.h"
#include "platform/classlib/rich_memo.h"
#include "small_engine.h"
#include "spell/orto_spell.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

// A view at a fixed place on the screen.
class PlacedMemoView final : public classlib::TRichMemoScreenView {
 public:
  explicit PlacedMemoView(classlib::TMemoScreenPlace place) : place_(place) {}
  void Refresh() override {}
  std::optional<classlib::TMemoScreenPlace> ScreenPlace() const override { return place_; }

 private:
  classlib::TMemoScreenPlace place_;
};

// The screen rectangle of the word the check presents first, for the selection check of the
// memo's "dgo" on its second line.
TParserRect FirstWordRect(classlib::TRichMemo& memo) {
  testing_support::TempDir dir;
  TOrtoSpell spell(nullptr, nullptr);
  testing::ConfigureSmallEngine(spell, dir.str());
  memo.SetText("the fox\r\nran dgo\r\nhome");
  memo.SetSelStart(13);
  memo.SetSelLength(3);
  TParserRect rect;
  spell.OnPromptWord = [&](TControlParser* parser, const std::string& word, bool) {
    EXPECT_EQ(word, "dgo");
    if (parser != nullptr) rect = parser->GetSelectionScreenRect();
    classlib::MainLoop().Post([&spell] { spell.Cancel(); });
  };
  classlib::TEditControl copy;
  TMemoCheckCopy check(spell, memo, copy);
  check.CheckSelection();
  EXPECT_FALSE(spell.CheckRunning());
  return rect;
}

TEST(MemoCheckCopyTest, TheWordLiesWhereTheMemosViewShowsIt) {
  classlib::TRichMemo memo("MemoRichEdit");
  classlib::TMemoScreenPlace place;
  place.Left = 200;
  place.Top = 100;
  place.Width = 300;
  place.Height = 120;
  place.LineHeight = 15;
  place.AverageCharWidth = 7;
  memo.SetView(std::make_unique<PlacedMemoView>(place));
  const TParserRect rect = FirstWordRect(memo);
  // Column 4 of line 1 to column 7, one line high.
  EXPECT_EQ(rect.left, 200 + 4 * 7);
  EXPECT_EQ(rect.top, 100 + 15);
  EXPECT_EQ(rect.right, 200 + 7 * 7);
  EXPECT_GE(rect.bottom, 100 + 2 * 15);
  EXPECT_LE(rect.bottom, 100 + 3 * 15);
}

TEST(MemoCheckCopyTest, AMemoNoViewShowsGivesTheWordNoPlace) {
  classlib::TRichMemo memo("MemoRichEdit");
  EXPECT_FALSE(memo.ScreenPlace().has_value());
  const TParserRect rect = FirstWordRect(memo);
  EXPECT_EQ(rect.left, -1);
  EXPECT_EQ(rect.bottom, -1);
}

}  // namespace
}  // namespace spell

// The hotkeys that paste the newest clip as plain text or through the quick-paste template,
// before any clip was stored in this run: the newest clip is the one of the group "New" the
// grid shows last, so a newer clip already deleted to the recycle bin is never the one pasted,
// whichever group the grid showed before.
#include <gtest/gtest.h>

#include <string>

#include "mainwindow/form/main_form.h"
#include "quick_paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

class PasteNewestClipTest : public QuickPasteTest {
 protected:
  std::ptrdiff_t Pastes(std::int32_t index) {
    return program_->platform.Count("TMainForm::PasteClipByIndex " + std::to_string(index));
  }
  // The grid shows that group, as after a click on it in the tree.
  void ShowGroup(std::int32_t group) {
    ASSERT_TRUE(main().Store()->TableGroups.Locate("Index", classlib::TVariant(std::to_string(group)), 0));
    main().TimerFilterUpdateTimer();
  }
};

struct NewestCase {
  const char* name;
  bool plain_text;
  std::int32_t shown_group;
};

class PasteNewestClipCases : public PasteNewestClipTest,
                             public ::testing::WithParamInterface<NewestCase> {};

TEST_P(PasteNewestClipCases, ADeletedNewerClipIsNotTheOnePasted) {
  const NewestCase& row = GetParam();
  const std::int32_t kept = AddClip({.text = "the newest clip left", .minutes_ago = 20});
  const std::int32_t deleted = AddClip({.text = "a clip deleted since", .minutes_ago = 10});
  // Deleted as the Delete key does: moved into the recycle bin.
  ASSERT_TRUE(main().Store()->MoveSelectedClipsToGroupId(deleted, -1, ""));
  main().TimerFilterUpdateTimer();
  ShowGroup(row.shown_group);
  // Nothing stored in this run: the hotkey looks for the newest clip itself.
  ASSERT_EQ(main().NewestClipIndex(), -1);
  if (row.plain_text) {
    main().PasteNewestClipAsPlainText();
  } else {
    main().PasteNewestClipWithTemplate();
  }
  EXPECT_EQ(main().NewestClipIndex(), kept);
  EXPECT_EQ(Pastes(deleted), 0);
  EXPECT_EQ(Pastes(kept), 1);
  EXPECT_NE(ClipboardAnsiText().find("the newest clip left"), std::string::npos)
      << ClipboardAnsiText();
}

INSTANTIATE_TEST_SUITE_P(
    HotkeysAndGroups, PasteNewestClipCases,
    ::testing::Values(NewestCase{"PlainTextGridOnNew", true, 4},
                      NewestCase{"PlainTextGridOnRecycleBin", true, 7},
                      NewestCase{"TemplateGridOnNew", false, 4},
                      NewestCase{"TemplateGridOnAllClips", false, 1}),
    [](const ::testing::TestParamInfo<NewestCase>& info) { return std::string(info.param.name); });

// The clip the program remembers as the newest (the last one stored, or after a restart the
// highest Index of the table) may have been deleted since: the newest of "New" is pasted instead.
TEST_F(PasteNewestClipTest, ARememberedNewestClipDeletedSinceIsNotPasted) {
  const std::int32_t kept = AddClip({.text = "the newest clip left", .minutes_ago = 20});
  CopyText("copied and then deleted");
  RunFor(1500);
  const std::int32_t deleted = main().NewestClipIndex();
  ASSERT_NE(deleted, kept);
  ASSERT_TRUE(main().Store()->MoveSelectedClipsToGroupId(deleted, -1, ""));
  main().TimerFilterUpdateTimer();
  main().PasteNewestClipAsPlainText();
  EXPECT_EQ(Pastes(deleted), 0);
  EXPECT_EQ(Pastes(kept), 1);
  EXPECT_EQ(main().NewestClipIndex(), kept);
}

}  // namespace
}  // namespace mainwindow

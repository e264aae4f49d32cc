// The quick-paste menus as they are filled: the main menu against its golden dump, the section
// counts and modes, accelerators, title cleaning, group-hotkey lists and virtual groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "quick_paste_fixture.h"
#include "support/file_bytes.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

// The folder the test started in: the source path may be relative to it, and the program
// under test makes its own folder the current one.
const std::string kStartFolder = std::filesystem::current_path().string();

std::string GoldenPath(const std::string& name) {
  std::string here = __FILE__;
  if (!here.starts_with("/")) here = kStartFolder + "/" + here;
  return here.substr(0, here.rfind('/')) + "/golden/" + name;
}

class QuickPasteMenuTest : public QuickPasteTest {
 protected:
  // The fixture database of the golden dump: clips of the last hour in "New", one favourite.
  void AddGoldenClips() {
    AddClip({.text = "alpha & omega", .minutes_ago = 60});
    AddClip({.text = "kb", .title = "Report (12 kb)", .excerpt = "size note stays", .minutes_ago = 50});
    AddClip({.text = "p", .title = "Draft (old)", .excerpt = "paren title hidden", .minutes_ago = 40});
    marked_ = AddClip({.text = "l",
                       .title = "A very long title that exceeds twenty",
                       .excerpt = "long title cut",
                       .minutes_ago = 30});
    AddClip({.text = "pic",
             .title = "Picture",
             .minutes_ago = 20,
             .format_num = 1,
             .file_list = "/nonexistent/pic.png|caption"});
    AddClip({.text = "shell", .excerpt = "line one\\nline two", .minutes_ago = 10,
             .application_path = "/bin/sh"});
    AddClip({.text = "a favourite", .parent = 5, .minutes_ago = 5});
  }
  std::int32_t marked_ = -1;
};

TEST_F(QuickPasteMenuTest, MainMenuMatchesItsGoldenDump) {
  AddGoldenClips();
  main().SetStackMarker(marked_, false);
  classlib::TMenu menu{"menu", ""};
  ASSERT_TRUE(main().FillQuickPaste(menu));
  const std::string dump = Dump(menu);
  const std::string golden_path = GoldenPath("quick_paste_menu.txt");
  if (std::getenv("QVN_WRITE_GOLDEN") != nullptr) std::ofstream(golden_path) << dump;
  EXPECT_EQ(dump, testing_support::ReadFileBytes(golden_path));
  // The clip item's hint carries the excerpt with its line breaks.
  classlib::TMenuItem* shell = FindCaption(menu, "&2 - line one\\nline two");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->Hint, "line one\r\nline two");
}

TEST_F(QuickPasteMenuTest, CountZeroRemovesTheThreeGroupSections) {
  AddGoldenClips();
  options().acNumberEditQuickPasteCount.SetValue(0);
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste(menu);
  const std::string dump = Dump(menu);
  EXPECT_EQ(dump.find("Favorite Clips"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("All Clips"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("omega"), std::string::npos) << dump;
  // The menu begins with the quick actions, the quick section and its separator gone.
  EXPECT_EQ(menu.Items().front()->Caption(), "&1 - Quick Action: google");
}

TEST_F(QuickPasteMenuTest, TwentyClipsWithCountFifteenGiveSixteenItems) {
  struct Case {
    const char* name;
    int count;
    int items;
    const char* last;  // the last clip item: the oldest row shown
  } const cases[] = {{"count 15", 15, 16, "&G - clip 4"},
                     {"count 1", 1, 2, "&2 - clip 18"},
                     {"count 0", 0, 0, ""}};
  for (int i = 0; i < 20; ++i) {
    AddClip({.text = "clip " + std::to_string(i), .minutes_ago = 100.0 - i});
  }
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    options().acNumberEditQuickPasteCount.SetValue(row.count);
    classlib::TMenu menu{"menu", ""};
    main().FillQuickPaste_GroupString(menu, "4");
    EXPECT_EQ(ClipItemCount(menu), row.items);
    if (row.items > 0) {
      // The row that sorts last (the newest) comes first.
      EXPECT_EQ(menu.Items().front()->Caption(), "&1 - clip 19");
      EXPECT_EQ(menu.Items()[static_cast<std::size_t>(row.items - 1)]->Caption(), row.last);
    }
  }
}

// Clips of one modification time keep the order they were added in: the section shows the last
// ones added, newest first, in a plain group and in the virtual quick group alike.
TEST_F(QuickPasteMenuTest, TiedTimesShowTheLastClipsAdded) {
  for (int i = 0; i < 20; ++i) AddClip({.text = "clip " + std::to_string(i), .minutes_ago = 30});
  options().acNumberEditQuickPasteCount.SetValue(15);
  for (const char* group : {"4", "6"}) {
    SCOPED_TRACE(group);
    classlib::TMenu menu{"menu", ""};
    main().FillQuickPaste_GroupString(menu, group);
    ASSERT_EQ(ClipItemCount(menu), 16);
    EXPECT_EQ(menu.Items().front()->Caption(), "&1 - clip 19");
    EXPECT_EQ(menu.Items()[15]->Caption(), "&G - clip 4");
  }
}

TEST_F(QuickPasteMenuTest, AcceleratorsByPosition) {
  struct Case {
    int position;
    const char* accelerator;
  } const cases[] = {{0, "&0 - "}, {1, "&1 - "},   {9, "&9 - "},  {10, "&A - "}, {24, "&O - "},
                     {25, "&P - "}, {26, "    "}, {100, "    "}, {-1, "    "}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(TMainForm::MakeMenuAccelerator(row.position), row.accelerator);
  }
  // Clip 26 of a section shows four blanks in place of an accelerator.
  for (int i = 0; i < 30; ++i) AddClip({.text = "n" + std::to_string(i), .minutes_ago = 100.0 - i});
  options().acNumberEditQuickPasteCount.SetValue(40);
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste_GroupString(menu, "4");
  EXPECT_EQ(menu.Items()[24]->Caption(), "&P - n5");
  EXPECT_EQ(menu.Items()[25]->Caption(), "    n4");
}

TEST_F(QuickPasteMenuTest, AmpersandsShowLiterally) {
  AddClip({.text = "fish & chips", .title = "R&D"});
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste_GroupString(menu, "4");
  EXPECT_EQ(menu.Items().front()->Caption(), "&1 - R&&D - fish && chips");
  EXPECT_EQ(menu.Items().front()->Hint, "fish && chips");
}

// A clip with neither title nor text (an HTML-only copy) is no bare number in the menu.
TEST_F(QuickPasteMenuTest, AClipWithoutTitleOrTextHasAReadableCaption) {
  AddClip({.text = "", .title = "", .excerpt = ""});
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste_GroupString(menu, "4");
  EXPECT_EQ(menu.Items().front()->Caption(), "&1 - *multi-format blob data*");
}

TEST_F(QuickPasteMenuTest, TitleCleaning) {
  struct Case {
    const char* name;
    bool override_brackets;
    bool no_paren;
    const char* title;
    const char* cleaned;
  } const cases[] = {
      {"plain", false, true, "Plain", "Plain"},
      {"paren hidden", false, true, "Draft (old)", ""},
      {"size note kept", false, true, "Image (12 kb)", "Image (12 kb)"},
      {"size note is lower case", false, true, "Image (12 KB)", ""},
      {"paren shown without the option", false, false, "Draft (old)", "Draft (old)"},
      {"bracketed part", true, true, "x [Short] y (z)", "Short"},
      {"bracket without close", true, false, "x [Short", "x [Short"},
      {"empty", false, true, "", ""},
      {"missing picture note kept", false, true, "Pic (IMAGE FILE IS MISSING)",
       "Pic (IMAGE FILE IS MISSING)"},
      {"missing file note kept", false, true, "Pic (file not found)", "Pic (file not found)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    options().CheckBoxClipTitleOverride.SetChecked(row.override_brackets);
    options().CheckBoxOnlyShowTitleNoParen.SetChecked(row.no_paren);
    EXPECT_EQ(main().CleanQuickPasteTitle(row.title), row.cleaned);
  }
  options().CheckBoxQpShowTitle.SetChecked(false);
  EXPECT_EQ(main().CleanQuickPasteTitle("Plain"), "");
}

TEST_F(QuickPasteMenuTest, GroupListGivesOneSectionPerValidPiece) {
  options().RadioGroupShowQuickGroups.SetItemIndex(1);  // submenus show the caption
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste_GroupString(menu, "7;;x;9");
  EXPECT_EQ(Dump(menu),
            "[7] &1 - Hotkey Triggered {ImageListGroups:4} (submenu)\n"
            "[-1] -\n"
            "[-1] -\n"
            "[9] &2 - Hotkey Triggered {ImageListGroups:13} (submenu)\n"
            "[-1] -\n"
            "[-1] -\n"
            "[-2] &W - Show main window\n"
            "[-1] -\n"
            "[-3] &X - Cancel\n");
  options().RadioGroupShowQuickGroups.SetItemIndex(0);
  main().FillQuickPaste_GroupString(menu, "7;;x;9");
  EXPECT_EQ(Dump(menu), "[-1] -\n[-1] -\n[-2] &W - Show main window\n[-1] -\n[-3] &X - Cancel\n");
}

TEST_F(QuickPasteMenuTest, VirtualGroupListsItsFilterAndItsOwnClips) {
  const std::int32_t urls = main().Store()->lookupGroupIdByTitle("Clips with URLs");
  ASSERT_GT(urls, 0);
  AddClip({.text = "see http://example.org", .parent = 4});
  AddClip({.text = "filed here directly", .parent = urls});
  AddClip({.text = "neither", .parent = 4});
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste_GroupString(menu, std::to_string(urls));
  const std::string dump = Dump(menu);
  EXPECT_NE(dump.find("see http://example.org"), std::string::npos) << dump;
  EXPECT_NE(dump.find("filed here directly"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("neither"), std::string::npos) << dump;
}

TEST_F(QuickPasteMenuTest, GroupSubmenuFillsWhenItOpensAndEmptiesWhenItCloses) {
  AddClip({.text = "a favourite", .parent = 5});
  classlib::TMenu menu{"menu", ""};
  main().FillQuickPaste(menu);
  classlib::TMenuItem* faves = FindCaption(menu, "&Q - Favorite Clips");
  ASSERT_NE(faves, nullptr);
  EXPECT_TRUE(faves->Items().empty());
  faves->OnPopup();
  ASSERT_EQ(faves->Items().size(), 1u);
  EXPECT_EQ(faves->Items()[0]->Caption(), "&1 - a favourite");
  faves->OnCloseUp();
  EXPECT_TRUE(faves->Items().empty());
}

}  // namespace
}  // namespace mainwindow

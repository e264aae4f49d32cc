// The quick-paste menu's two items on the last clip, "More actions on last clip" and "Print Last
// Clip", show the newest clip's text as it is stored at each fill: an edit of that clip in the
// clip panel shows at the next quick paste, not the text as it was captured; so does the tray
// menu's print item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/form/main_form.h"
#include "quick_paste_fixture.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

class LastClipCaptionsTest : public QuickPasteTest {
 protected:
  // The captions of the two items after a fresh fill of the hotkey's menu.
  std::vector<std::string> LastClipCaptions() {
    classlib::TMenu& menu = main().FormQuickPaste().QuickPopupMenu;
    main().FillQuickPaste(menu);
    std::vector<std::string> captions;
    for (const auto& item : menu.Items()) {
      const std::string& caption = item->Caption();
      if (caption.starts_with("&P - ") || caption.starts_with("&Y - ")) captions.push_back(caption);
    }
    return captions;
  }
};

TEST_F(LastClipCaptionsTest, AnEditOfTheNewestClipShowsAtTheNextFill) {
  CopyText("the text as copied");
  RunFor(300);
  const std::int32_t newest = main().NewestClipIndex();
  ASSERT_NE(newest, -1);
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip (the text as copied)",
                                      "&Y - Print Last Clip  -  the text as copied"}));

  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), newest);
  main().ClipPanel.MemoRichEdit.SetText("the text\r\nas edited");
  main().Hide();
  // The tray menu's print item, captioned as that menu opens, shows the same text.
  main().TrayPopupMenuPopup();
  const classlib::TMenuItem* print = main().acTrayIcon.PopupMenu.Find("ItemTrayPrintLastClip");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->Caption(), "&Print Last Clip  -  the text\\nas edited");
  EXPECT_EQ(LastClipCaptions(),
            (std::vector<std::string>{"&P - More actions on last clip (the text\r\nas edited)",
                                      "&Y - Print Last Clip  -  the text\\nas edited"}));
}

}  // namespace
}  // namespace mainwindow

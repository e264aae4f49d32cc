// Quick actions: their items in the clip editor's submenu and in the quick-paste menu, web
// addresses with the text escaped as one query component, and programs started with the text as one
// whole argument, however it is quoted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "quick_paste_fixture.h"
#include "support/temp_dir.h"

namespace mainwindow {
namespace {

using testing_support::QuickPasteTest;

// Replaces opening an address and starting a program with recorders, so tests can check which of
// the two was chosen and with what text, without leaving the process.
class QuickActionsTest : public QuickPasteTest {
 protected:
  // The base setup has to run first, because it creates the main form whose hooks are replaced
  // here.
  void SetUp() override {
    QuickPasteTest::SetUp();
    main().OpenQuickActionAddress = [this](const std::string& address) {
      opened_.push_back("open " + address);
    };
    main().LaunchQuickActionProgram = [this](const std::string& command, const std::string& text) {
      opened_.push_back("run " + command + " with " + text);
    };
  }
  // One entry for each action, in order, beginning with "open" for an address or "run" for a
  // program.
  std::vector<std::string> opened_;
};

// A command that begins with a web address is opened with the text filled in and escaped. Anything
// else is run, and the hook receives the command with $$1 still in place and the text separately,
// so substitution comes later.
TEST_F(QuickActionsTest, CommandsByKind) {
  struct Case {
    const char* name;
    const char* line;
    // Text as the application holds it, in an 8-bit code page: the byte E9 has to become the UTF-8
    // pair C3 A9 before it is escaped.
    const char* text;
    // Escaping uses %20 for a blank, not a plus sign, and covers the characters that separate
    // query parts: "50%&#+=" becomes 50%25%26%23%2B%3D at each $$1.
    const char* opened;
  } const cases[] = {
      {"web address escapes blanks and quotes", "search | https://example.org/?q=$$1",
       "a \"b\" c", "open https://example.org/?q=a%20%22b%22%20c"},
      {"the text stays one query component", "s|http://x.org/?q=$$1&l=$$1", "50%&#+=",
       "open http://x.org/?q=50%25%26%23%2B%3D&l=50%25%26%23%2B%3D"},
      {"letters outside ASCII as UTF-8", "s|http://x.org/?q=$$1", "caf\xE9",
       "open http://x.org/?q=caf%C3%A9"},
      {"address only in the arguments of a long path", "t | /usr/local/bin/tool http://x $$1", "v",
       "run /usr/local/bin/tool http://x $$1 with v"},
      {"no bar: the label is the command", "notepad", "ignored", "run notepad with ignored"},
      {"empty command after the bar", "  edit |  ", "t", "run edit with t"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The recorder is shared by all rows, so it is emptied to leave exactly one entry to compare.
    opened_.clear();
    options().MemoQuickActions.SetLines({row.line});
    main().RunQuickAction(0, row.text);
    EXPECT_EQ(opened_, std::vector<std::string>{row.opened});
  }
}

// Applying the options must rebuild the submenu by itself; the test does not call the menu
// builder.
TEST_F(QuickActionsTest, AppliedOptionsRebuildTheEditorSubmenu) {
  options().MemoQuickActions.SetLines({"only | prog $$1"});
  main().ApplyOptions();
  ASSERT_EQ(main().TbxSubmenuItemQuickAction.Items().size(), 1u);
  EXPECT_EQ(main().TbxSubmenuItemQuickAction.Items()[0]->Caption(), "&1 - only");
}

TEST_F(QuickActionsTest, EditorSubmenuItemsAreNumberedFromOne) {
  options().MemoQuickActions.SetLines({"google | https://www.google.com/search?q=$$1", "notepad"});
  main().BuildQuickActionsMenu();
  // The numbers serve as keyboard shortcuts and start at 1. Only the web address gets the toolbar
  // picture; the program has none.
  EXPECT_EQ(Dump(main().TbxSubmenuItemQuickAction),
            "[0] &1 - google {TBImageListToolbar:19}\n"
            "[1] &2 - notepad\n");
  // The editor's selection is the text, or the whole text without one.
  main().ClipPanel.MemoRichEdit.SetText("whole text");
  main().TbxSubmenuItemQuickAction.Items()[0]->Click();
  // Offset 6 with length 4 picks "text" out of "whole text", so the second click sends only that
  // word.
  main().ClipPanel.MemoRichEdit.SetSelStart(6);
  main().ClipPanel.MemoRichEdit.SetSelLength(4);
  main().TbxSubmenuItemQuickAction.Items()[0]->Click();
  EXPECT_EQ(opened_, (std::vector<std::string>{"open https://www.google.com/search?q=whole%20text",
                                               "open https://www.google.com/search?q=text"}));
}

TEST_F(QuickActionsTest, PopupItemsByMode) {
  options().MemoQuickActions.SetLines({"one | http://a/$$1", "two | http://b/$$1"});
  struct Case {
    const char* name;
    int mode;
    const char* dump;
    // Inline items are numbered 6 and 7 after the counter's 5, yet the caller's counter stays at
    // 5. The submenu numbers its items from 1 and moves the counter to 6. Hidden mode adds just
    // the separator.
    int counter_after;
  } const cases[] = {
      {"inline from the counter", 2,
       "[0] &6 - Quick Action: one {TBImageListToolbar:19}\n"
       "[1] &7 - Quick Action: two {TBImageListToolbar:19}\n"
       "[-1] -\n",
       5},
      {"submenu", 1,
       "[0] &O - Quick Actions on Selected Text {TBImageListToolbar:39} (submenu)\n"
       "  [0] &1 - Quick Action: one {TBImageListToolbar:19}\n"
       "  [1] &2 - Quick Action: two {TBImageListToolbar:19}\n",
       6},
      {"hidden", 0, "[-1] -\n", 5},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    classlib::TMenu menu{"menu", ""};
    // Menu and counter are made anew for each row, so one mode cannot affect the next.
    int counter = 5;
    main().AddQuickActionsToPopupMenu(menu, counter, "&O - ", row.mode,
                                      "Quick Actions on Selected Text",
                                      [](classlib::TMenuItem*) {}, 39);
    EXPECT_EQ(Dump(menu), row.dump);
    EXPECT_EQ(counter, row.counter_after);
  }
}

TEST_F(QuickActionsTest, PopupPickActsOnTheClipboardText) {
  options().MemoQuickActions.SetLines({"look | https://example.org/?q=$$1"});
  options().RadioGroupShowQuickActions.SetItemIndex(1);  // a submenu: numbered from 1
  CopyText("on clipboard");
  RunFor(500);
  // The script acts in place of the user while the quick-paste form is open modally, so it must be
  // installed before the hotkey call. Casting to a reference throws if another form is opened
  // instead.
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& host = dynamic_cast<TFormQuickPaste&>(form);
    FindCaption(host.QuickPopupMenu, "&1 - Quick Action: look")->Click();
    return classlib::mrOk;
  };
  main().DoQuickPasteHotkey();
  EXPECT_EQ(opened_, std::vector<std::string>{"open https://example.org/?q=on%20clipboard"});
}

// The program really starts (no test hook): a script that writes each argument it got on a
// line of its own.
TEST_F(QuickActionsTest, AProgramGetsTheTextAsOneArgument) {
  // Removes the recorder that the setup installed, so the application's own way of starting a
  // program is used.
  main().LaunchQuickActionProgram = nullptr;
  testing_support::TempDir dir;
  const std::string script = dir.str() + "/record.sh";
  const std::string out = dir.str() + "/args.txt";
  // The script writes to a .part file and renames it when finished. The waiting loop below
  // therefore finds either no file or the complete output, not half of it.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" << out
                        << ".part\"\nmv \"" << out << ".part\" \"" << out << "\"\n";
  // The script is started as a program, so its owner needs execute permission.
  chmod(script.c_str(), 0700);
  options().MemoQuickActions.SetLines({"record | " + script + " --flag $$1"});
  // Quotes, a semicolon and both forms of command substitution would be split or run if a shell
  // read the text. They have to arrive as plain characters.
  const std::string text = "a \"b\" c; rm -rf x $(id) `id` 'q'";
  main().RunQuickAction(0, text);
  std::string recorded;
  // The program runs on its own, so the result is polled: up to 100 rounds of 50 ms, about 5
  // seconds, ending as soon as the file has content.
  for (int wait = 0; wait < 100 && recorded.empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(out);
    std::ostringstream content;
    content << in.rdbuf();
    recorded = content.str();
  }
  // Exactly two lines mean two arguments: the flag, and the whole text in place of $$1 although
  // the command puts no quotes around it.
  EXPECT_EQ(recorded, "[--flag]\n[" + text + "]\n");
}

}  // namespace
}  // namespace mainwindow

// The format rule editor: every field of a rule through the editor into the rule text and
// back, the popup of known format names, and the options dialog's rule list commands that
// open it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "mainwindow/settings/advanced_rule_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/rs_storage.h"
#include "platform/desktop/message_box.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "platform/sim/sim_modal_driver.h"
#include "platform/sim/sim_trace.h"
#include "platform/sim/virtual_clock.h"

namespace mainwindow {
namespace {

// Runs format rules through the real editor and options dialog, with scripted answers in place of
// the user. The options dialog's commands open the editor modally, the driver's script fills its
// fields and returns OK or Cancel, and the accepted values land in the blob's rule set, whose text
// form the tests compare. The presenter here answers the delete question and keeps its wording.
// Since the script stays installed until it is replaced, each test sets the answer before the
// command that opens the editor.
class YesNoAnswer final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {}
  bool AskYesNo(const std::string& text, const std::string&, desktop::MessageBoxIcon) override {
    questions.push_back(text);
    return yes;
  }
  bool yes = true;
  std::vector<std::string> questions;
};

// The members are built in the order they are declared, and the later ones take references to the
// earlier: trace needs clock, driver needs trace, blob needs registry, editor needs blob and
// driver, options needs storage and blob. Moving a declaration can hand a constructor an object
// that does not exist yet.
class RuleEditorTest : public ::testing::Test {
 protected:
  RuleEditorTest()
      : trace(clock), driver(trace), blob(registry), editor(blob, &driver), options(storage, blob),
        presenter_scope(presenter) {
    // Hands the dialog the shared editor and a callback in place of a real beep, so refused
    // commands can be counted.
    options.SetRuleEditor(editor, [this] { ++beeps; });
  }

  // The user fills the editor's fields and presses OK.
  void AnswerWith(const std::string& apps, const std::string& formats, std::int64_t min,
                  std::int64_t max, int action) {
    // The values are copied into the script, so it stays valid after this call returns and gives
    // the same answer to each later show.
    driver.Script = [=, this](classlib::TForm&) {
      editor.EditApplications.SetText(apps);
      editor.EditFormats.SetText(formats);
      editor.NumberEditMinSize.SetValue(min);
      editor.NumberEditMaxSize.SetValue(max);
      editor.ComboBoxRuleAction.SetItemIndex(action);
      return classlib::mrOk;
    };
  }

  // The blob's live rule set, the same one the options dialog edits, not a copy.
  capture::BlobRuleSet& Rules() { return blob.getRuleSet(); }

  sim::VirtualClock clock;
  sim::SimTrace trace;
  sim::SimModalDriver driver;
  sim::ClipboardFormatRegistrySim registry;
  capture::KvClipBlob blob;
  TAdvancedRuleForm editor;
  classlib::TrsStorage storage;
  TOptionsForm options;
  YesNoAnswer presenter;
  // Declared after presenter and so destroyed before it; the presenter outlives the scope that
  // refers to it.
  desktop::ScopedMessageBoxPresenter presenter_scope;
  int beeps = 0;
};

TEST_F(RuleEditorTest, TheEditorsOwnButtonsEndIt) {
  // The dialog shows its own "&OK" and "Cancel"; a view adds no other pair.
  const classlib::TComponents& content = *editor.ContentPart();
  const struct {
    const char* name;
    const char* caption;
    bool is_default;
    bool is_cancel;
    classlib::TModalResult result;
  } cases[] = {{"ButtonAccept", "&OK", true, false, classlib::mrOk},
               {"BitBtn1", "Cancel", false, true, classlib::mrCancel}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    auto* button = dynamic_cast<classlib::TButton*>(content.FindComponent(row.name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), row.caption);
    EXPECT_EQ(button->Default, row.is_default);
    EXPECT_EQ(button->Cancel, row.is_cancel);
    // The script returns mrNone, so the result checked below can come only from the button's
    // click.
    driver.Script = [button](classlib::TForm&) {
      button->Click();
      return classlib::mrNone;
    };
    EXPECT_EQ(editor.ShowModal(), row.result);
    EXPECT_FALSE(editor.Visible());
  }
}

// Each row makes the trip twice: fields to rule text through the options dialog, then text to
// fields to text through LoadRule and StoreRule, where the second text must equal the first.
TEST_F(RuleEditorTest, EveryFieldRoundTripsThroughTheRuleText) {
  struct Case {
    const char* name;
    const char* apps;
    const char* formats;
    // Sizes are entered as 64-bit numbers but written as signed 32-bit ones: 4294967295 has all 32
    // bits set and appears as -1 in the text.
    std::int64_t min, max;
    int action;
    const char* text;
  };
  const Case cases[] = {
      {"both lists empty cover everything", "", "", 0, 0, 0,
       "enabled:1|||apps:|||formats:|||sizemin:0|||sizemax:0|||action:0|||"},
      {"applications lowered and trimmed", " Notepad.EXE , Write.exe", "CF_TEXT", 1, 0, 1,
       "enabled:1|||apps:notepad.exe,write.exe|||formats:CF_TEXT|||sizemin:1|||sizemax:0|||action:1|||"},
      {"format names kept as typed", "", "CF_TEXT, cf_text ,HTML Format", 0, 4096, 2,
       "enabled:1|||apps:|||formats:CF_TEXT,cf_text,HTML Format|||sizemin:0|||sizemax:4096|||action:2|||"},
      {"sizes past 2^31 keep their bits, store without hash", "a.exe", "CF_DIB", 4294967295, 4294967295, 3,
       "enabled:1|||apps:a.exe|||formats:CF_DIB|||sizemin:-1|||sizemax:-1|||action:3|||"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Empties the set so that the rule added by this row is the only one and sits at index 0.
    Rules().clearRules();
    AnswerWith(row.apps, row.formats, row.min, row.max, row.action);
    options.ItemAddRuleClick();
    ASSERT_EQ(Rules().getRuleCount(), 1u);
    const std::string text = Rules().getRule(0).saveToString();
    EXPECT_EQ(text, row.text);
    // Read back from the text into the editor and stored again: the same text.
    capture::BlobRule reread;
    reread.loadFromString(blob, text);
    // The editor still holds the typed values, so loading replaces them with what the text says
    // before they are stored again.
    editor.LoadRule(reread);
    capture::BlobRule again;
    editor.StoreRule(blob, again);
    EXPECT_EQ(again.saveToString(), text);
    EXPECT_EQ(editor.ComboBoxRuleAction.ItemIndex(), row.action);
  }
  // A typed name in other letter case is kept, and never matches the table's name.
  EXPECT_EQ(Rules().getRuleCount(), 1u);
}

// Format names are matched with their letter case: "cf_text" stays in the rule as typed, but its
// id is the unresolved marker and not that of CF_TEXT.
TEST_F(RuleEditorTest, OtherLetterCaseIsKeptAndUnresolved) {
  AnswerWith("", "cf_text", 0, 0, 1);
  options.ItemAddRuleClick();
  const capture::BlobRule& rule = Rules().getRule(0);
  EXPECT_EQ(rule.getFormatsString(), "cf_text");
  EXPECT_EQ(rule.getFormatIds(), std::vector<std::int32_t>{capture::kUnresolvedFormatId});
}

TEST_F(RuleEditorTest, HandEditedActionIsShownAsNoChoiceAndKept) {
  capture::BlobRule rule;
  // Action 7 has no entry in the combo box, so loading selects nothing (-1), and storing with no
  // choice must leave the rule's 7 alone.
  rule.loadFromString(blob, "enabled:1|||apps:x.exe|||formats:|||sizemin:0|||sizemax:0|||action:7|||");
  editor.LoadRule(rule);
  EXPECT_EQ(editor.ComboBoxRuleAction.ItemIndex(), -1);
  editor.StoreRule(blob, rule);
  EXPECT_EQ(rule.getAction(), 7);
  // A new rule must not inherit the empty choice or the application list of the rule edited before
  // it.
  editor.ResetForNewRule();
  EXPECT_EQ(editor.ComboBoxRuleAction.Text(), "Store the format");
  EXPECT_EQ(editor.EditApplications.Text(), "");
}

TEST_F(RuleEditorTest, PopupOfKnownFormatNames) {
  // A registered name joins the popup once the blob has looked it up; it is listed after the
  // predefined names.
  const std::uint32_t html = registry.RegisterFormat("HTML Format");
  blob.getFormatName(html);  // met by a capture
  editor.ButtonShowFormatsClick();
  const auto& items = editor.PopupMenuFormats.Items();
  ASSERT_GE(items.size(), 26u);
  EXPECT_EQ(items[0]->Caption(), "CF_TEXT");
  EXPECT_EQ(items.back()->Caption(), "HTML Format");
  // Rebuilt, not added to, at every click.
  editor.ButtonShowFormatsClick();
  EXPECT_EQ(editor.PopupMenuFormats.Items().size(), items.size());
  ASSERT_EQ(editor.ButtonShowFormats.DropdownMenu, &editor.PopupMenuFormats);

  // A pick appends to the field: the outer blanks are trimmed, and ", " is put in between unless
  // the field is empty or already ends in a comma. So "  CF_DIB  " plus CF_TEXT gives "CF_DIB,
  // CF_TEXT".
  struct Pick {
    const char* before;
    std::vector<const char*> picks;
    const char* after;
  };
  const Pick picks[] = {
      {"", {"CF_TEXT", "CF_UNICODETEXT"}, "CF_TEXT, CF_UNICODETEXT"},
      {"CF_TEXT,", {"CF_BITMAP"}, "CF_TEXT,CF_BITMAP"},
      {"  CF_DIB  ", {"CF_TEXT"}, "CF_DIB, CF_TEXT"},
  };
  for (const Pick& row : picks) {
    SCOPED_TRACE(row.before);
    editor.EditFormats.SetText(row.before);
    for (const char* name : row.picks) {
      for (const auto& item : editor.PopupMenuFormats.Items()) {
        if (item->Caption() == name) item->Click();
      }
    }
    EXPECT_EQ(editor.EditFormats.Text(), row.after);
  }
  // The blank after the comma goes when the rule is stored.
  editor.EditFormats.SetText("CF_TEXT, CF_UNICODETEXT");
  capture::BlobRule rule;
  editor.StoreRule(blob, rule);
  EXPECT_EQ(rule.getFormatsString(), "CF_TEXT,CF_UNICODETEXT");
}

TEST_F(RuleEditorTest, RuleListCommands) {
  AnswerWith("a.exe", "CF_TEXT", 10, 20, 1);
  options.ItemAddRuleClick();
  AnswerWith("b.exe", "", 0, 0, 0);
  options.ItemAddRuleClick();
  ASSERT_EQ(options.ListViewAdvancedRules.Count(), 2);
  const classlib::TListItem& first = options.ListViewAdvancedRules.Item(0);
  EXPECT_EQ(first.Caption, "a.exe");
  // The columns after the caption are formats, smallest size, largest size and the action's
  // wording.
  EXPECT_EQ(first.SubItems, (std::vector<std::string>{"CF_TEXT", "10", "20", "Reject"}));
  EXPECT_TRUE(first.Checked);

  // Without a selection, edit, delete and move beep and change nothing.
  options.ItemEditRuleClick();
  options.ItemDeleteRuleClick();
  options.MoveSelectedRule(1);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(Rules().getRuleCount(), 2u);

  // The check marks become the enabled flags; editing keeps the flag; cancel changes nothing.
  options.ListViewAdvancedRules.ToggleCheck(1);
  // The click selects row 1, which edit, delete and move all need; the toggle before it has
  // cleared that row's check mark.
  options.ListViewAdvancedRules.ClickItem(1);
  const std::string before = Rules().saveToString();
  driver.Script = [](classlib::TForm&) { return classlib::mrCancel; };
  options.ItemEditRuleClick();
  // The editor was loaded from the selected rule even though the dialog was then cancelled.
  EXPECT_EQ(editor.EditApplications.Text(), "b.exe");
  // The cleared check mark has reached the rule although the edit itself was dropped.
  EXPECT_FALSE(Rules().getRule(1).getEnabled());
  AnswerWith("c.exe", "CF_DIB", 0, 5, 3);
  options.ItemEditRuleClick();
  // The editor has no field for the enabled flag, so the 0 from the cleared check mark has to
  // survive the replaced values.
  EXPECT_EQ(Rules().getRule(1).saveToString(),
            "enabled:0|||apps:c.exe|||formats:CF_DIB|||sizemin:0|||sizemax:5|||action:3|||");
  EXPECT_NE(before, Rules().saveToString());

  options.ListViewAdvancedRules.ClickItem(1);
  // Minus one moves the rule up, from index 1 to 0; the rule set and the list must change
  // together, check mark included.
  options.MoveSelectedRule(-1);
  EXPECT_EQ(Rules().getRule(0).getAppsString(), "c.exe");
  EXPECT_EQ(options.ListViewAdvancedRules.Item(0).Caption, "c.exe");
  EXPECT_FALSE(options.ListViewAdvancedRules.Item(0).Checked);

  // Answering no leaves both rules and the selection in place, so the second click on the same
  // command can delete without selecting again.
  presenter.yes = false;
  options.ListViewAdvancedRules.ClickItem(0);
  options.PopupMenuAdvancedRules.Find("ItemDeleteRule")->Click();
  EXPECT_EQ(Rules().getRuleCount(), 2u);
  presenter.yes = true;
  options.PopupMenuAdvancedRules.Find("ItemDeleteRule")->Click();
  ASSERT_EQ(Rules().getRuleCount(), 1u);
  EXPECT_EQ(Rules().getRule(0).getAppsString(), "a.exe");
  EXPECT_EQ(presenter.questions.back(), "Are you sure you want to delete the selected rule?");
  EXPECT_EQ(trace.Text().find("modal AdvancedRuleForm") != std::string::npos, true);
}

}  // namespace
}  // namespace mainwindow

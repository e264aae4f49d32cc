// The user tools editors headless, with each modal show answered by a script as a user would:
// "Tool Options" lists, adds, edits, deletes and moves tools and writes them back only on OK;
// "Tool Properties" enables OK with a title and a program, folds its macros out and inserts
// them, and fills title and folder from a browsed program.
#include "actions/tools_manager_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/view_factory.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/message_box.h"
#include "support/scripted_views.h"

namespace {

using actions::TToolManagerEditor_SingleItem;
using actions::TToolsManager;
using actions::TToolsManagerEditor;
using actions::TToolsManagerEditor_Form;

using testing_support::ScriptedViews;

// Takes the place of real message boxes so that the tests run unattended. Both ways of showing a
// box end in Show, which keeps the text and drops caption, buttons and icon.
class RecordedBoxes final : public desktop::MessageBoxPresenter {
 public:
  void Show(const std::string& text, const std::string&, desktop::MessageBoxButtons) override {
    texts.push_back(text);
  }
  void ShowWithIcon(const std::string& text, const std::string& caption,
                    desktop::MessageBoxButtons buttons, desktop::MessageBoxIcon) override {
    Show(text, caption, buttons);
  }
  std::vector<std::string> texts;
};

// Answers each file dialog with the next scripted path (nothing: Cancel) and keeps the requests.
class ScriptedFileDialogs final : public desktop::FileDialogs {
 public:
  std::optional<std::string> Run(const desktop::FileDialogRequest& request) override {
    // Recorded before the answer is looked up, so cancelled dialogs are counted too.
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    // Copied out before the erase, which would leave a reference to the front element dangling.
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // Used up from the front. An empty entry means Cancel, and so does running out of entries.
  std::vector<std::optional<std::string>> answers;
  std::vector<desktop::FileDialogRequest> requests;
};

// The keys under which a test stores its script for each of the two forms.
constexpr char kOptions[] = "ToolsManagerEditor_Form";
constexpr char kProperties[] = "ToolManagerEditor_SingleItem";

// Starts each test with two tools in the list: "A", which the user owns, and "B", which comes from
// another file. Tests put scripts into views_, call Edit, and then look at the list, the menu or
// the recorded boxes.
class ToolsEditorTest : public ::testing::Test {
 protected:
  ToolsEditorTest() {
    editor_.SetToolsManager(&tools_);
    // Sends the editor's modal shows to the scripts; without it a test would wait for a user.
    editor_.Views = &views_;
    tools_.SetToolMenuItem(&menu_);
    tools_.Add("A", "/usr/bin/a", "", "", "", "");
    // The last argument names the file the tool comes from, which is what makes "B" locked in the
    // editor.
    tools_.Add("B", "/usr/bin/b", "", "", "", "/etc/shared_tools.ini");
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (std::int32_t i = 0; i < tools_.GetCount(); ++i) titles.push_back(tools_.Get(i));
    return titles;
  }
  // A cast to a reference throws std::bad_cast on a mismatch, so a script that is handed the wrong
  // form fails at once.
  static TToolsManagerEditor_Form& Options(classlib::TForm& form) {
    return dynamic_cast<TToolsManagerEditor_Form&>(form);
  }
  static TToolManagerEditor_SingleItem& Properties(classlib::TForm& form) {
    return dynamic_cast<TToolManagerEditor_SingleItem&>(form);
  }

  ScriptedViews views_;
  RecordedBoxes boxes_;
  // Refers to boxes_, so it has to be declared after it and is destroyed before it.
  desktop::ScopedMessageBoxPresenter presenter_{boxes_};
  TToolsManager tools_;
  TToolsManagerEditor editor_;
  classlib::TMenuItem menu_{"ItemUserTools", "&User Tools"};
};

TEST_F(ToolsEditorTest, CancelLeavesTheListAlone) {
  // Deletes "A" in the form and then cancels. The list still holds both tools afterwards, because
  // the form works on rows of its own until OK.
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    Options(form).SelectRow(0);
    Options(form).Button3.Click();
    return classlib::mrCancel;
  };
  EXPECT_FALSE(editor_.Edit());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
  editor_.SetToolsManager(nullptr);
  EXPECT_FALSE(editor_.Edit()) << "nothing to edit";
}

TEST_F(ToolsEditorTest, AddEditAndMoveWrittenBackOnOk) {
  // Both shows of "Tool Properties" run the same script, and this counter tells them apart: 1 is
  // the Add, 2 is the Edit.
  int properties_shows = 0;
  views_.scripts[kProperties] = [&](classlib::TForm& form) {
    TToolManagerEditor_SingleItem& dialog = Properties(form);
    ++properties_shows;
    if (properties_shows == 1) {  // Add: a separator with a program
      EXPECT_EQ(dialog.EditTitle.Text(), "");
      EXPECT_FALSE(dialog.ButtonOK.IsUsable());
      dialog.EditTitle.SetText("-");
      dialog.EditProgram.SetText("/usr/bin/sep");
    } else {  // Edit of "A"
      EXPECT_EQ(dialog.EditProgram.Text(), "/usr/bin/a");
      dialog.EditTitle.SetText("A2");
      dialog.EditParameters.SetText("-v");
    }
    EXPECT_TRUE(dialog.ButtonOK.IsUsable());
    dialog.ButtonOK.Click();
    // mrNone leaves the outcome to the OK click above. Scripts that press no button return mrOk or
    // mrCancel themselves.
    return classlib::mrNone;
  };
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    TToolsManagerEditor_Form& options = Options(form);
    EXPECT_FALSE(options.Button2.IsUsable()) << "nothing selected: no Edit";
    // Calls the handler directly, past the disabled button. That properties_shows ends at 2 proves
    // that no dialog opened here.
    options.Button2Click();  // does nothing
    options.Button1.Click();
    EXPECT_EQ(options.ListView1.ItemIndex(), 2) << "the new row is selected";
    options.UpBtn.Click();  // "-" between A and B
    // The moved row keeps the selection, so "A" has to be selected again before Edit.
    options.SelectRow(0);
    options.Button2.Click();
    options.ButtonOK.Click();
    return classlib::mrNone;
  };
  EXPECT_TRUE(editor_.Edit());
  EXPECT_EQ(properties_shows, 2);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A2", "-", "B"}));
  EXPECT_EQ(tools_.Get4(0), "-v");
  // The source file travels with its tool: "B" has moved from index 1 to 2 and still names it.
  EXPECT_EQ(tools_.Get_sourcefiles(2), "/etc/shared_tools.ini");
  // Writing back also rebuilds the menu, which has no items of its own here, so it holds just the
  // three tools.
  ASSERT_EQ(menu_.Items().size(), 3u);
  EXPECT_EQ(menu_.Items()[1]->Caption(), "-");
}

TEST_F(ToolsEditorTest, ListShowsEachToolAsAHeaderlessRowAndADoubleClickEditsIt) {
  // Gives "A" a working folder and parameters, so that its row has more than a program to show.
  tools_.Put3(0, "/tmp");
  tools_.Put4(0, "\"%infile%\"");
  views_.scripts[kProperties] = [](classlib::TForm& form) {
    TToolManagerEditor_SingleItem& dialog = Properties(form);
    EXPECT_EQ(dialog.EditTitle.Text(), "A");
    dialog.EditTitle.SetText("A by double click");
    dialog.ButtonOK.Click();
    return classlib::mrNone;
  };
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    const classlib::TListView& list = Options(form).ListView1;
    EXPECT_FALSE(list.ShowColumnHeaders);
    // With a single column only the captions are in view. The subitems still carry the rest of the
    // tool: program, folder and parameters first, the source file last.
    EXPECT_EQ(list.Columns().size(), 1u);
    EXPECT_EQ(list.Columns()[0].Width, 170);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0).Caption, "A");
    EXPECT_EQ(list.Item(0).SubItems,
              (std::vector<std::string>{"/usr/bin/a", "/tmp", "\"%infile%\"", "", ""}));
    EXPECT_EQ(list.Item(1).SubItems.back(), "/etc/shared_tools.ini");
    // Runs the "Tool Properties" script inside this one, and returns once that dialog is closed.
    // The list reference then sees the new caption, as it refers to the live control.
    Options(form).ListView1.DoubleClickItem(0);
    EXPECT_EQ(list.Item(0).Caption, "A by double click");
    EXPECT_TRUE(Options(form).Button3.IsUsable()) << "the double-clicked row stays selected";
    Options(form).ButtonOK.Click();
    return classlib::mrNone;
  };
  EXPECT_TRUE(editor_.Edit());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A by double click", "B"}));
}

TEST_F(ToolsEditorTest, ToolsFromAnotherFileCannotBeEditedOrDeleted) {
  // Meant never to run. If the dialog did open for "B", its title would become "Changed" and the
  // row check below would fail.
  views_.scripts[kProperties] = [](classlib::TForm& form) {
    Properties(form).EditTitle.SetText("Changed");
    return classlib::mrOk;
  };
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    TToolsManagerEditor_Form& options = Options(form);
    options.SelectRow(1);
    // Delete and Edit each answer with the same message box instead of acting, hence two equal
    // texts at the end.
    options.Button3.Click();
    options.Button2.Click();
    EXPECT_EQ(options.Rows().size(), 2u);
    EXPECT_EQ(options.Rows()[1].caption, "B");
    return classlib::mrOk;
  };
  // True because the form was closed with OK, even though no row has changed.
  EXPECT_TRUE(editor_.Edit());
  const std::string text = "This item is from /etc/shared_tools.ini and cannot be edited manually.";
  EXPECT_EQ(boxes_.texts, (std::vector<std::string>{text, text}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ToolsEditorTest, DeletingEveryRowEmptiesTheListAndItsMenu) {
  // "B" cannot be deleted in the editor, so it is swapped here for "C", a tool without a source
  // file.
  tools_.Delete(1);
  tools_.Add("C", "/usr/bin/c", "", "", "", "");
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    TToolsManagerEditor_Form& options = Options(form);
    options.SelectRow(1);
    options.Button3.Click();
    EXPECT_EQ(options.ListView1.ItemIndex(), 0) << "the row before the deleted one";
    // Needs no new SelectRow: the first deletion left row 0 selected, so this click removes "A".
    // With no rows left the index is -1 and Delete is disabled.
    options.Button3.Click();
    EXPECT_EQ(options.ListView1.ItemIndex(), -1);
    EXPECT_FALSE(options.Button3.IsUsable());
    return classlib::mrOk;
  };
  EXPECT_TRUE(editor_.Edit());
  EXPECT_EQ(tools_.GetCount(), 0);
  EXPECT_TRUE(menu_.Items().empty());
}

TEST_F(ToolsEditorTest, MovingPastEitherEndChangesNothing) {
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    TToolsManagerEditor_Form& options = Options(form);
    options.SelectRow(0);
    // Up on the first row and Down on the last one leave the order and the selection as they are.
    options.UpBtn.Click();
    options.SelectRow(1);
    options.DownBtn.Click();
    EXPECT_EQ(options.Rows()[0].caption, "A");
    EXPECT_EQ(options.ListView1.ItemIndex(), 1);
    // A move that is possible, to show that the buttons do work: "B" goes to the top and the
    // selection follows it to row 0.
    options.UpBtn.Click();
    EXPECT_EQ(options.Rows()[0].caption, "B");
    EXPECT_EQ(options.ListView1.ItemIndex(), 0);
    return classlib::mrCancel;
  };
  EXPECT_FALSE(editor_.Edit());
}

// Works on the dialog directly, without the editor or a modal show, so its controls can be checked
// after each click.
TEST(ToolPropertiesTest, MacrosFoldOutAndInsertQuoted) {
  TToolManagerEditor_SingleItem dialog(nullptr);
  EXPECT_FALSE(dialog.MacrosBtn.Visible()) << "no macros, no button";
  // The text before the bar becomes the caption and the text after it the description, whose
  // leading blank stays. Without a bar the description is empty. The blanks around %tmpdir% no
  // longer show when it is inserted further down.
  dialog.SetMacros({actions::SplitCapDesc(" %tmpdir% | directory"),
                    actions::SplitCapDesc("\"%infile%\"| temp. input file (holding original text; full path)"),
                    actions::SplitCapDesc("bare")});
  EXPECT_EQ(dialog.Macros()[1].description, " temp. input file (holding original text; full path)");
  EXPECT_EQ(dialog.Macros()[2].description, "");
  // The designed list: caption and description side by side, no header.
  EXPECT_FALSE(dialog.MacroList.ShowColumnHeaders);
  EXPECT_EQ(dialog.MacroList.Columns().size(), 2u);
  ASSERT_EQ(dialog.MacroList.Count(), 3);
  EXPECT_EQ(dialog.MacroList.Item(1).Caption, "\"%infile%\"");
  EXPECT_EQ(dialog.MacroList.Item(1).SubItems,
            std::vector<std::string>{" temp. input file (holding original text; full path)"});
  EXPECT_EQ(dialog.MacroList.ItemIndex(), 0);
  EXPECT_TRUE(dialog.MacrosBtn.Visible());
  EXPECT_FALSE(dialog.MacroList.Visible());
  // While folded in, the form is shorter by exactly the height of the macro list. Folding out
  // brings it back to 240.
  EXPECT_EQ(dialog.Placement.Height, 240 - TToolManagerEditor_SingleItem::kMacroListHeight);
  EXPECT_EQ(dialog.MacrosGlyph, "MACRO_DOWN");
  dialog.MacrosBtn.Click();
  EXPECT_TRUE(dialog.MacroList.Visible());
  EXPECT_TRUE(dialog.ButtonInsert.Visible());
  EXPECT_EQ(dialog.Placement.Height, 240);
  EXPECT_EQ(dialog.MacrosGlyph, "MACRO_UP");
  dialog.EditParameters.SetText("a");
  dialog.ButtonInsert.Click();  // the first row is selected
  // The macro is added behind the existing text, with a blank between them and quotes around it.
  EXPECT_EQ(dialog.EditParameters.Text(), "a \"%tmpdir%\"");
  dialog.MacroList.DoubleClickItem(1);
  EXPECT_EQ(dialog.EditParameters.Text(), "a \"%tmpdir%\" \"%infile%\"")
      << "a caption with its own quotes keeps just those";
  // In an empty box the macro goes in without a leading blank.
  dialog.EditParameters.SetText("");
  dialog.MacroList.DoubleClickItem(2);
  EXPECT_EQ(dialog.EditParameters.Text(), "\"bare\"");
}

TEST(ToolPropertiesTest, BrowseFillsOnlyEmptyTitleAndFolder) {
  TToolManagerEditor_SingleItem dialog(nullptr);
  ScriptedFileDialogs files;
  dialog.Dialogs = &files;
  // The same path twice: the first pick fills the empty boxes, the second shows that filled ones
  // are kept.
  files.answers = {"/opt/tools/fmt.sh", "/opt/tools/fmt.sh"};
  dialog.ButtonBrowse.Click();
  EXPECT_EQ(dialog.EditProgram.Text(), "/opt/tools/fmt.sh");
  // The title is the file name without folder and extension; the working folder is the folder of
  // the program.
  EXPECT_EQ(dialog.EditTitle.Text(), "fmt");
  EXPECT_EQ(dialog.EditWorkingDir.Text(), "/opt/tools");
  EXPECT_TRUE(dialog.ButtonOK.IsUsable());
  dialog.EditTitle.SetText("Mine");
  dialog.EditWorkingDir.SetText("/tmp");
  dialog.ButtonBrowse.Click();
  EXPECT_EQ(dialog.EditTitle.Text(), "Mine");
  EXPECT_EQ(dialog.EditWorkingDir.Text(), "/tmp");
  ASSERT_EQ(files.requests.size(), 2u);
  for (const desktop::FileDialogRequest& request : files.requests) {
    EXPECT_EQ(request.kind, desktop::FileDialogKind::kOpen);
    EXPECT_EQ(request.title, "Select Item");
    EXPECT_EQ(request.filter, "Programs|*.exe|All Files|*.*");
    EXPECT_TRUE(request.must_exist);
    // At the second request the program box already holds /opt/tools/fmt.sh, so this check relies
    // on that file not existing on the machine.
    EXPECT_EQ(request.file_name, "") << "no existing program to start at";
  }
  // The title is still there, so this shows that a title alone does not enable OK.
  dialog.EditProgram.SetText("");
  EXPECT_FALSE(dialog.ButtonOK.IsUsable());
}

TEST(ToolPropertiesTest, TheFoldersAndFilesOfferedAndCancelLeavesTheBoxes) {
  TToolManagerEditor_SingleItem dialog(nullptr);
  ScriptedFileDialogs files;
  dialog.Dialogs = &files;
  // Has to be a file that exists on the machine, since only an existing program is offered to the
  // dialog.
  const std::string program = "/bin/sh";
  dialog.EditProgram.SetText(program);
  dialog.EditWorkingDir.SetText("/tmp");
  // Cancel for the program, Cancel for the folder, then a folder for the second click on that
  // button.
  files.answers = {std::nullopt, std::nullopt, "/var"};
  dialog.ButtonBrowse.Click();
  dialog.ButtonWorkingDir.Click();
  EXPECT_EQ(dialog.EditProgram.Text(), program);
  EXPECT_EQ(dialog.EditWorkingDir.Text(), "/tmp");
  dialog.ButtonWorkingDir.Click();
  EXPECT_EQ(dialog.EditWorkingDir.Text(), "/var");
  ASSERT_EQ(files.requests.size(), 3u);
  EXPECT_EQ(files.requests[0].file_name, program) << "an existing program is offered";
  EXPECT_EQ(files.requests[1].kind, desktop::FileDialogKind::kFolder);
  EXPECT_EQ(files.requests[1].title, "Working &Dir:");
  // Taken while the box still held /tmp, which exists and is therefore offered as the starting
  // folder.
  EXPECT_EQ(files.requests[1].initial_dir, "/tmp");
  dialog.EditWorkingDir.SetText("/no/such/folder");
  files.answers = {std::nullopt};
  dialog.ButtonWorkingDir.Click();
  EXPECT_EQ(files.requests.back().initial_dir, "") << "a missing folder is not offered";
}

TEST_F(ToolsEditorTest, TheEditorHandsItsFileDialogsToToolProperties) {
  ScriptedFileDialogs files;
  // Must be set before Edit, which hands it on to the dialog it opens.
  editor_.Dialogs = &files;
  files.answers = {"/usr/local/bin/fmt"};
  views_.scripts[kOptions] = [](classlib::TForm& form) {
    Options(form).Button1.Click();  // Add
    return classlib::mrOk;
  };
  views_.scripts[kProperties] = [](classlib::TForm& form) {
    Properties(form).ButtonBrowse.Click();
    return classlib::mrOk;
  };
  ASSERT_TRUE(editor_.Edit());
  ASSERT_EQ(files.requests.size(), 1u);
  // Nobody typed a title: "fmt" comes from the browsed program, because the box of a new tool
  // starts out empty.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "fmt"}));
}

}  // namespace

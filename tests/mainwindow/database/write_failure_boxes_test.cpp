// A write to the clip database that fails (a file-size limit stands in for a full disk or a
// file that takes no write) while a person edits, deletes, files or groups clips: one box with
// the program's text, and no second box with the engine's raw text from a later step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "group_tree_fixture.h"
#include "mainwindow/group_tree/edit_group_form.h"
#include "support/scoped_file_size_limit.h"

namespace testing_support {
namespace {

class WriteFailureBoxesTest : public GroupTreeTest {
 protected:
  // Focuses the group and lets the tree and the grid follow.
  static void FocusGroup(ProgramInstance& program, const std::string& title) {
    program.main->cxDBTreeListGroups.FocusNode(KeyOf(program, title));
    program.RunFor(300);
  }
  // The first clip the grid lists, selected.
  static void SelectFirstClip(ProgramInstance& program, const std::string& group) {
    FocusGroup(program, group);
    program.main->tvClips.SelectRow(0, true);
  }
};

struct FailureCase {
  const char* name;
  // How the one box starts.
  const char* box_starts;
  // Runs before the writes fail.
  std::function<void(ProgramInstance&)> prepare;
  std::function<void(ProgramInstance&)> act;
};

TEST_F(WriteFailureBoxesTest, AFailedWriteGivesOneBoxWithTheProgramsText) {
  const auto edit_and_save = [](ProgramInstance& program) {
    dbc::TLEDRATable& clips = Table(program);
    clips.Edit();
    clips.FieldByName("Title").SetAsString("Edited title");
    program.main->PostTableClips();
  };
  const auto rename_dialog = [](ProgramInstance& program) {
    program.platform.Modal().Script = [](classlib::TForm& form) {
      auto* dialog = dynamic_cast<mainwindow::TEditGroupForm*>(&form);
      if (dialog == nullptr) return classlib::mrCancel;
      dialog->EditTitle.SetText("Renamed");
      dialog->ButtonOk.Click();
      return dialog->ModalResult;
    };
  };
  const FailureCase cases[] = {
      {"rename a group", "Error EX22: ",
       [&](ProgramInstance& program) {
         FocusGroup(program, "My Notes");
         rename_dialog(program);
       },
       [](ProgramInstance& program) {
         program.main->TBXToolbarGroups.Find("ItemEditGroup")->Click();
       }},
      {"create a group", "Error EX20: ",
       [](ProgramInstance& program) { FocusGroup(program, "My Notes"); },
       [](ProgramInstance& program) {
         program.main->TBXToolbarGroups.Find("ItemNewGroup")->Click();
       }},
      {"delete a group", "Error EX34: ",
       [](ProgramInstance& program) {
         FocusGroup(program, "My Notes");
         program.main->TBXToolbarGroups.Find("ItemNewGroup")->Click();
         program.RunFor(300);
         FocusGroup(program, "New Group");
       },
       [this](ProgramInstance& program) {
         boxes_.answers.assign(4, true);
         program.main->TBXToolbarGroups.Find("ItemDeleteGroup")->Click();
       }},
      {"drag a group onto another", "Error EX22: ",
       [](ProgramInstance& program) { FocusGroup(program, "My Notes"); },
       [](ProgramInstance& program) {
         classlib::TDBTreeList& tree = program.main->cxDBTreeListGroups;
         tree.BeginNodeDrag(KeyOf(program, "My Notes"));
         tree.DragOver(tree, KeyOf(program, "Clipboard"));
         tree.DragDrop(tree, KeyOf(program, "Clipboard"));
         tree.EndDrag();
       }},
      {"move clips to a group", "Error EX30: ",
       [](ProgramInstance& program) { SelectFirstClip(program, "Clipboard"); },
       [](ProgramInstance& program) {
         Store(program).ClipsDroppedOnGroup(
             static_cast<std::int32_t>(KeyOf(program, "My Notes")));
       }},
      {"delete clips", "Error EX30: ",
       [](ProgramInstance& program) { SelectFirstClip(program, "Clipboard"); },
       [](ProgramInstance& program) { Store(program).DeleteSelectedClips(); }},
      {"edit a clip and save", "The disk is full: the change to the clip could not be saved.",
       [](ProgramInstance& program) { FocusGroup(program, "Clipboard"); },
       [&](ProgramInstance& program) { edit_and_save(program); }},
      {"edit a clip, save and go to the next", "The disk is full: the change to the clip could not be saved.",
       [](ProgramInstance& program) { FocusGroup(program, "Clipboard"); },
       [&](ProgramInstance& program) {
         edit_and_save(program);
         program.main->tvClips.FocusRowByUser(1);
       }},
      {"move a pasted clip to the top", "The disk is full: the pasted clip could not be moved",
       [](ProgramInstance& program) { FocusGroup(program, "Clipboard"); },
       [](ProgramInstance& program) {
         program.main->UpdateDateOfClipOnPaste(FocusedIndex(program));
       }},
  };
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    auto program = StartWithGroupedClips();
    mainwindow::TMainForm& main = *program->main;
    program->loop.SetExceptionHandler(
        [&main](const std::exception& error) { main.ApplicationException(error); });
    row.prepare(*program);
    boxes_.boxes.clear();
    {
      // Every write past the first byte of a file fails, as on a disk with no room left.
      const ScopedFileSizeLimit no_room(1);
      // Through the loop, as a click arrives: what escapes goes to the program's last handler.
      program->loop.Post([&] { row.act(*program); });
      program->RunFor(2000);
    }
    // The steps after the failure that run on a disk with room again.
    program->RunFor(2000);
    std::string texts;
    for (const RecordedBox& box : boxes_.boxes) texts += "[" + box.text + "] ";
    ASSERT_EQ(boxes_.boxes.size(), 1u) << texts;
    EXPECT_EQ(boxes_.boxes.front().text.rfind(row.box_starts, 0), 0u) << texts;
    program->loop.SetExceptionHandler(nullptr);
  }
}

}  // namespace
}  // namespace testing_support

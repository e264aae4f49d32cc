// The clip operations of the main window: merging selected clips, importing lines (typed or
// from a dropped file), the import's group picker and "Visit URL".
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/clip_list/web_page_address.h"
#include "support/file_bytes.h"

namespace testing_support {
namespace {

// Drives the main window's clip commands through a whole simulated program whose table starts with
// three clips. A test first installs a modal script, which plays the user inside the dialog, and
// then calls the form's handler, because the dialog opens and closes within that call. The results
// are read back from the stored clips, the grid, the status bar or the recorded message boxes. The
// grid order is read rather than assumed, so expected texts are built from the rows as listed.
class ClipOperationsTest : public ClipListTest {
 protected:
  // With three starting clips, a later count of 3 means nothing was added, and index 3 in the
  // stored list is the first new clip.
  void SetUp() override {
    program_ = StartWithClips({{2, "", "a", ""}, {2, "", "b", ""}, {2, "", "c", ""}});
    RunFor(*program_, 200);
  }
  mainwindow::TMainForm& Main() { return *program_->main; }
  // Selects the grid rows of the texts, in that order of the grid.
  void SelectTexts(const std::vector<std::string>& texts) {
    // Matches on grid column 3, the clip text. Rows are collected in a set, so the order of the
    // texts passed in has no effect, a repeated text adds nothing, and a text that no row shows is
    // skipped without an error.
    classlib::TDBGrid& grid = Main().tvClips;
    std::set<int> rows;
    for (int row = 0; row < grid.RowCount(); ++row) {
      for (const std::string& text : texts) {
        if (grid.CellText(row, 3) == text) rows.insert(row);
      }
    }
    grid.SetSelection(rows);
  }
  // Accepts the merge dialog and keeps what it previewed.
  void AcceptMerge(std::string* preview) {
    // The script holds the caller's pointer, so the string must live until the handler has run.
    // The preview is copied before OK is clicked, while the dialog still shows what the user would
    // have accepted. The script stays installed until another one replaces it.
    program_->platform.Modal().Script = [preview](classlib::TForm& form) {
      auto& dialog = dynamic_cast<mainwindow::TMergeClipsForm&>(form);
      *preview = dialog.RichEditMergePreview.Text();
      dialog.ButtonOk.Click();
      return classlib::mrOk;
    };
  }
  // The clip rows' (Title, ClipText, ParentId), in table order.
  struct StoredClip {
    std::string title, text;
    std::int32_t parent;
  };
  std::vector<StoredClip> StoredClips() {
    // This walks the program's own table and leaves its cursor past the last row. A caller that
    // wants to edit or delete a row afterwards has to position the table again.
    dbc::TLEDRATable& table = Table(*program_);
    std::vector<StoredClip> clips;
    for (table.First(); !table.Eof(); table.Next()) {
      clips.push_back({table.FieldByName("Title").AsString(),
                       table.FieldByName("ClipText").AsString(),
                       table.FieldByName("ParentId").AsInteger()});
    }
    return clips;
  }
  // The grid's texts of the rows in grid order.
  std::vector<std::string> GridTexts() {
    std::vector<std::string> texts;
    for (int row = 0; row < Main().tvClips.RowCount(); ++row) {
      texts.push_back(Main().tvClips.CellText(row, 3));
    }
    return texts;
  }

  std::unique_ptr<ProgramInstance> program_;
};

TEST_F(ClipOperationsTest, MergeJoinsTheSelectedClipsWithTheSeparator) {
  struct Case {
    const char* name;
    // Choices are kept in typed form: the C++ text "\\n" is a backslash and an n, which the merge
    // turns into CR LF. Where there are several choices, the first one is the separator. With an
    // empty list the fallback is used, and that one has bare LF line breaks.
    classlib::TStringLines choices;
    bool reverse;
    std::string separator;
  } cases[] = {
      {"first choice", {"\\n----------\\n", ", "}, false, "\r\n----------\r\n"},
      {"reverse", {"\\n----------\\n"}, true, "\r\n----------\r\n"},
      {"no choices", {}, false, "\n----------\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    program_->options->MemoMergeChoices.SetLines(row.choices);
    program_->options->CheckBoxCombineReverseOrder.SetChecked(row.reverse);
    SelectTexts({"a", "b", "c"});
    // Read before the merge, since the merged clip may become a grid row itself. If the grid lists
    // c, b, a, the plain cases expect that order and the reversed case expects a, b, c.
    std::vector<std::string> order = GridTexts();
    order.resize(3);
    if (row.reverse) std::reverse(order.begin(), order.end());
    std::string preview;
    AcceptMerge(&preview);
    Main().ItemMergeClipsClick();
    EXPECT_EQ(preview, order[0] + row.separator + order[1] + row.separator + order[2]);
    // A new clip lands at the end of the table, so back() is the merged one. Comparing its text
    // with the preview shows that what the dialog displayed is what was stored.
    const std::vector<StoredClip> clips = StoredClips();
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.back().title, "Merged clips (3)");
    EXPECT_EQ(clips.back().text, preview);
    // The merged clip is not part of the next case's selection.
    Table(*program_).Last();
    // Last() above puts the cursor on the merged clip after StoredClips ran past the end. Deleting
    // it brings the table back to three clips, which the next case's selection and row order
    // depend on.
    Table(*program_).Delete();
    RunFor(*program_, 200);
  }
}

TEST_F(ClipOperationsTest, TheDialogsSeparatorAndOrderReshapeThePreviewOfTheSameClips) {
  SelectTexts({"a", "b", "c"});
  std::vector<std::string> order = GridTexts();
  order.resize(3);
  std::vector<std::string> previews;
  // Everything here happens inside the single ItemMergeClipsClick call below, so the captured
  // locals are still alive. Each change to the separator or the check box must show in the preview
  // at once, before OK.
  program_->platform.Modal().Script = [&](classlib::TForm& form) {
    auto& dialog = dynamic_cast<mainwindow::TMergeClipsForm&>(form);
    dialog.EditSeparator.SetText("+");
    previews.push_back(dialog.RichEditMergePreview.Text());
    dialog.CheckBoxCombineReverseOrder.SetChecked(true);
    previews.push_back(dialog.RichEditMergePreview.Text());
    // Two typed characters, a backslash and a t, which must come out as one tab in the preview.
    dialog.EditSeparator.SetText("\\t");
    previews.push_back(dialog.RichEditMergePreview.Text());
    dialog.ButtonOk.Click();
    return classlib::mrOk;
  };
  Main().ItemMergeClipsClick();
  EXPECT_EQ(previews, (std::vector<std::string>{order[0] + "+" + order[1] + "+" + order[2],
                                                order[2] + "+" + order[1] + "+" + order[0],
                                                order[2] + "\t" + order[1] + "\t" + order[0]}));
  const std::vector<StoredClip> clips = StoredClips();
  ASSERT_FALSE(clips.empty());
  // The stored text follows the dialog's state at the moment of OK, so it equals the third preview
  // and neither of the earlier two.
  EXPECT_EQ(clips.back().text, previews.back());
}

// Leaves the merge choices as the program starts with them, which pins the default separator to
// dashes between CR LF pairs.
TEST_F(ClipOperationsTest, MergeInGridOrderGivesTheDashedText) {
  SelectTexts({"a", "b", "c"});
  ASSERT_EQ(GridTexts().size(), 3u);
  std::string preview;
  AcceptMerge(&preview);
  Main().ItemMergeClipsClick();
  // The grid is read after the merge here, without running the program in between. The expectation
  // needs the first three rows to be the original clips still.
  const std::vector<std::string> texts = GridTexts();
  const std::string dashes = "\r\n----------\r\n";
  EXPECT_EQ(preview, texts[0] + dashes + texts[1] + dashes + texts[2]);
}

TEST_F(ClipOperationsTest, MergeOfOneClipOnlySaysSo) {
  SelectTexts({"a"});
  bool shown = false;
  // The script only records that a dialog was opened. The refusal has to arrive as a message box
  // instead, and those are collected separately in boxes_.
  program_->platform.Modal().Script = [&](classlib::TForm&) {
    shown = true;
    return classlib::mrOk;
  };
  Main().ItemMergeClipsClick();
  EXPECT_FALSE(shown);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text,
            "You need to select two or more clips before you can merge them.");
  EXPECT_EQ(boxes_.boxes[0].caption, "Information");
  EXPECT_EQ(StoredClips().size(), 3u);
}

TEST_F(ClipOperationsTest, MergeDialogOkPutsTheSeparatorFirstAndCancelMakesNothing) {
  // The separator used later, ", ", starts as the second choice, so the test can tell moving it to
  // the front from adding it again.
  program_->options->MemoMergeChoices.SetLines({"\\n----------\\n", ", ", "\\n"});
  SelectTexts({"a", "b"});
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& dialog = dynamic_cast<mainwindow::TMergeClipsForm&>(form);
    dialog.EditSeparator.SetText(", ");
    // Cancelling after a separator was typed must leave the table at its three clips.
    dialog.ButtonCancel.Click();
    return classlib::mrCancel;
  };
  Main().ItemMergeClipsClick();
  EXPECT_EQ(StoredClips().size(), 3u);
  std::string preview;
  program_->platform.Modal().Script = [&](classlib::TForm& form) {
    auto& dialog = dynamic_cast<mainwindow::TMergeClipsForm&>(form);
    dialog.EditSeparator.SetText(", ");  // the preview follows the typed separator
    preview = dialog.RichEditMergePreview.Text();
    dialog.ButtonOk.Click();
    return classlib::mrOk;
  };
  SelectTexts({"a", "b"});
  Main().ItemMergeClipsClick();
  const std::vector<std::string> texts = GridTexts();
  // Both orders are accepted because the test does not fix how the grid sorts the two clips.
  EXPECT_TRUE(preview == "a, b" || preview == "b, a") << preview;
  // The accepted separator moves from index 1 to index 0 and the others keep their order. The list
  // still has three entries, so the choice was moved and not duplicated.
  EXPECT_EQ(program_->options->MemoMergeChoices.Lines(),
            (classlib::TStringLines{", ", "\\n----------\\n", "\\n"}));
}

TEST_F(ClipOperationsTest, ImportMakesOneClipPerNonEmptyLine) {
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& dialog = dynamic_cast<mainwindow::TImportForm&>(form);
    EXPECT_EQ(dialog.LabeledEditTitlePattern.Text(), "Imported %datetime%");
    // Of these lines the blank one is dropped and "  two  " loses its outer spaces, leaving "one"
    // and "two". With the three starting clips that makes five.
    dialog.RichEditImportText.SetText("one\r\n\r\n  two  \r\n");
    dialog.ButtonOk.Click();
    return classlib::mrOk;
  };
  Main().DoImportClips("");
  const std::vector<StoredClip> clips = StoredClips();
  ASSERT_EQ(clips.size(), 5u);
  EXPECT_EQ(clips[3].text, "one");
  EXPECT_EQ(clips[4].text, "two");
  for (const StoredClip& clip : {clips[3], clips[4]}) {
    // The title pattern has been filled in: the fixed prefix remains, and the absence of a percent
    // sign shows that the placeholder was replaced.
    EXPECT_EQ(clip.title.rfind("Imported ", 0), 0u) << clip.title;
    EXPECT_EQ(clip.title.find('%'), std::string::npos) << clip.title;
  }
  EXPECT_EQ(Main().StatusBar.Panel(0).Text, "2 clips successfully added.");
}

TEST_F(ClipOperationsTest, ImportOfOnlyEmptyLinesAddsNothing) {
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    auto& dialog = dynamic_cast<mainwindow::TImportForm&>(form);
    // A line holding just a space counts as empty, because lines are trimmed first. The accepted
    // import still reports its count, which is zero.
    dialog.RichEditImportText.SetText("\r\n \r\n");
    dialog.ButtonOk.Click();
    return classlib::mrOk;
  };
  Main().DoImportClips("");
  EXPECT_EQ(StoredClips().size(), 3u);
  EXPECT_EQ(Main().StatusBar.Panel(0).Text, "0 clips successfully added.");
}

TEST_F(ClipOperationsTest, AFileDroppedOnTheImportBoxReplacesItsText) {
  const std::string file = app_ / "lines.txt";
  // The file uses LF and has no final line break. The box receives CR LF after both lines, so the
  // last line gains an ending it did not have.
  WriteFileBytes(file, "first\nsecond");
  mainwindow::TImportForm& dialog = Main().ImportForm();
  dialog.RichEditImportText.SetText("old");
  dialog.FileDropper.Drop({file});
  EXPECT_EQ(dialog.RichEditImportText.Text(), "first\r\nsecond\r\n");
  // A file that cannot be found clears the box; the text of the previous drop does not stay
  // behind.
  dialog.FileDropper.Drop({app_ / "missing.txt"});
  EXPECT_EQ(dialog.RichEditImportText.Text(), "");
}

TEST_F(ClipOperationsTest, GroupPickerShowsTheTreeByDepthWithoutBinOrVirtualGroups) {
  clipstore::ClipStore& store = Store(*program_);
  std::string title = "Grandchild";
  const std::int32_t grandchild = store.MakeNewGroup(title, store.GroupIdClipboardNew);
  mainwindow::TGroupPicker picker{"picker"};
  Main().FillGroupPicker(picker, grandchild);
  std::map<std::int32_t, std::string> shown;
  for (const auto& item : picker.Groups()) shown[item.Value] = item.Description;
  EXPECT_EQ(shown[store.GroupIdClipboard], "Clipboard");
  // One dot is added per level below the top: Clipboard has none, its child one, and the group
  // made above two.
  EXPECT_EQ(shown[store.GroupIdClipboardNew], ".New");
  EXPECT_EQ(shown[grandchild], "..Grandchild");
  // Absent groups are checked with count(), since indexing the map would insert an entry for them.
  EXPECT_EQ(shown.count(store.GroupIdRecycleBin), 0u);
  EXPECT_EQ(shown.count(store.GroupIdFavorites), 0u);
  EXPECT_EQ(picker.Value(), grandchild);
  // An id that belongs to no group makes the picker fall back to the capture group, so it still
  // has a value.
  Main().FillGroupPicker(picker, 999999);
  EXPECT_EQ(picker.Value(), Main().GetCaptureGroupId());
}

TEST_F(ClipOperationsTest, QuickNoteAddsANoteClipToThePickedGroup) {
  clipstore::ClipStore& store = Store(*program_);
  const struct {
    const char* name;
    std::string title;
    std::string note;  // as the memo holds it: CR LF between lines
    bool pick_group;
    std::string stored_title, stored_text;
  } cases[] = {
      {"no group", "t", "n", false, "", ""},
      {"title and note", "Call", "Alice\r\ntoday", true, "Call", "Alice\r\ntoday"},
      {"title only becomes the note", "just this", "", true, "", "just this"},
      {"nothing typed", "", "", true, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Counted anew in each case, because clips added by earlier cases stay in the table.
    const std::size_t before = StoredClips().size();
    program_->platform.Modal().Script = [&](classlib::TForm& form) {
      auto& note = dynamic_cast<mainwindow::TQuickNoteForm&>(form);
      note.acEditTitle.SetText(row.title);
      note.RichEditNote.SetText(row.note);
      note.CheckBoxMarkQuickAddAsFave.SetChecked(false);
      if (row.pick_group) {
        EXPECT_TRUE(note.cxImageComboBoxGroup.SelectValue(store.GroupIdClipboardOld));
      } else {
        // Index -1 means no group is chosen. The note is then dropped, although the dialog returns
        // mrOk and both fields have text.
        note.cxImageComboBoxGroup.SetItemIndex(-1);
      }
      return classlib::mrOk;
    };
    Main().DoAddNoteClip();
    const std::vector<StoredClip> clips = StoredClips();
    // An empty stored_text marks the cases that must add nothing: no group, or nothing typed.
    if (row.stored_text.empty()) {
      EXPECT_EQ(clips.size(), before);
      continue;
    }
    ASSERT_EQ(clips.size(), before + 1);
    EXPECT_EQ(clips.back().text, row.stored_text);
    EXPECT_EQ(clips.back().parent, store.GroupIdClipboardOld);
    // For the title-only case the typed title becomes the clip's text, and the title the clip ends
    // up with is left unchecked.
    if (!row.stored_title.empty()) {
      EXPECT_EQ(clips.back().title, row.stored_title);
    }
  }
  // The group picked last is offered first next time.
  program_->platform.Modal().Script = [&](classlib::TForm& form) {
    auto& note = dynamic_cast<mainwindow::TQuickNoteForm&>(form);
    EXPECT_EQ(note.cxImageComboBoxGroup.Value(), store.GroupIdClipboardOld);
    return classlib::mrCancel;
  };
  Main().DoAddNoteClip();
}

// Needs no program, as it tests a plain function. The scheme is matched without regard to case,
// and a bare "https:" with nothing after it is refused.
TEST(WebPageAddressTest, OnlyHttpAndHttpsAddressesAreWebPages) {
  const struct {
    const char* text;
    bool web;
  } cases[] = {
      {"https://example.org/page?x=1", true}, {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},          {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},              {"mailto:someone@example.org", false},
      {"javascript:alert(1)", false},         {"https:", false},
      {"", false},                            {"ftp://example.org", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(mainwindow::IsWebPageAddress(row.text), row.web);
  }
}

TEST_F(ClipOperationsTest, VisitUrlOpensOnlyWebPageAddresses) {
  std::vector<std::string> opened;
  // Replaces the opener with one that records the address and reports success, so no browser is
  // started.
  Main().OpenWebAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  dbc::TLEDRATable& table = Table(*program_);
  // Each round rewrites the first clip's Description and visits it. The accepted address comes
  // last, so the status bar checked below shows its message, with the outer spaces trimmed from
  // the address.
  for (const char* description : {"/bin/sh", "file:///etc/passwd", " https://example.org/a "}) {
    table.First();
    table.Edit();
    table.FieldByName("Description").SetAsString(description);
    table.Post();
    Main().ItemClipVisitUrl2Click();
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a"}));
  EXPECT_EQ(Main().StatusBar.Panel(0).Text, "Opening web page: https://example.org/a");
}

}  // namespace
}  // namespace testing_support

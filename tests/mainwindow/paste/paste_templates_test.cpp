// Paste templates (the quick template with CR LF lines, named templates with LF lines) and
// paste as file into Database/Temp, whose file is deleted at the next paste as file or at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "paste_fixture.h"
#include "util/kv_clipboard_file.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::PasteTest;

// Each line gets its own CR LF, the last one included, so the text ends in a line break and an
// empty memo gives an empty string. The expected texts of the quick rows end in CR LF for this
// reason.
std::string QuickTemplateText(const TOptionsForm& options) {
  std::string text;
  for (const std::string& line : options.MemoQuickPasteTemplate.Lines()) text += line + "\r\n";
  return text;
}

// Without notes the quick template loses the whole notes line, break included, so "hello" is
// followed directly by the dashes. The named template keeps the break, which shows as the blank
// line before the quoted clip.
TEST_F(PasteTest, EmptyNotesLineVanishesFromTheQuickTemplateButNotFromANamedOne) {
  // With only the year in the format, 46368.5 is written as "2026".
  options().CustomDateEdit.SetText("%Y");
  TMainForm::PasteClipFields fields;
  fields.Application = "Gedit";
  fields.CreationDateTime = 46368.5;  // 2026-12-12 12:00
  const struct {
    const char* name;
    bool quick;
    const char* notes;
    const char* expected;
  } cases[] = {
      {"quick, no notes", true, "",
       "--------------------\r\nCaptured 2026 from Gedit:\r\nhello\r\n--------------------\r\n"},
      {"quick, notes", true, "see",
       "--------------------\r\nCaptured 2026 from Gedit:\r\nhello\r\nNotes: see\r\n"
       "--------------------\r\n"},
      {"named, no notes", false, "",
       "--------------------\nCaptured 2026 from Gedit:\n\n\"hello\"\n--------------------\n"},
      {"named, notes", false, "see",
       "--------------------\nCaptured 2026 from Gedit:\nNotes: see\n\"hello\"\n"
       "--------------------\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The same fields object serves all the rows, so the notes must be set again each time, to
    // empty as well.
    fields.Description = row.notes;
    const std::string template_text =
        row.quick ? QuickTemplateText(options())
                  : main().LookupPasteTemplate("Paste clip with date and application name");
    // The 7 is the clip's number for %Index%; it appears in none of the expected texts.
    EXPECT_EQ(main().ApplyPasteTemplate(template_text, "hello", 7, fields), row.expected);
  }
}

// The lookup is case-sensitive, and a name that isn't found gives an empty string rather than an
// error.
TEST_F(PasteTest, NamedTemplatesAreFoundByTheirExactName) {
  EXPECT_EQ(main().LookupPasteTemplate("Paste clip with date prefix"),
            "%CreationDateTime%:%clip%\n");
  EXPECT_EQ(main().LookupPasteTemplate("paste clip with date prefix"), "");
  EXPECT_EQ(main().LookupPasteTemplate("no such template"), "");
}

TEST_F(PasteTest, PlaceholdersInTheClipTextStay) {
  options().CustomDateEdit.SetText("%Y");
  TMainForm::PasteClipFields fields;
  fields.CreationDateTime = 46368.5;
  // A field's placeholders are filled only by the steps after it; the clip text's by none.
  fields.Title = "T %Index% %CreationDateTime%";
  // The result shows the order of the steps. The template's own %Index% becomes 42, but the one
  // brought in by the title stays, so the index is filled before the title. The title's
  // %CreationDateTime% becomes 2026, so the date is filled after it.
  EXPECT_EQ(main().ApplyPasteTemplate("%Title%|%clip%|%Index%", "keep %date% %Index%", 42, fields),
            "T %Index% 2026|keep %date% %Index%|42");
  // An empty field alone on its line takes the CR LF on both sides with it, so "a" and "b" end up
  // joined.
  EXPECT_EQ(main().ApplyPasteTemplate("a\r\n%Title%\r\nb", "", 1, {}), "ab");
}

TEST_F(PasteTest, QuickTemplatePasteGoesOnTheClipboardAsText) {
  // The row is added without a date of its own, so the test compares no more of it than the year.
  options().CustomDateEdit.SetText("%Y");
  const std::int32_t index = AddRow({.text = "hello", .application = "Gedit"});
  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, true, "", false));
  EXPECT_EQ(ClipboardAnsiText(),
            "--------------------\r\nCaptured 2026 from Gedit:\r\nhello\r\n--------------------\r\n");
}

// Binary mode keeps CR LF as stored. A file that can't be opened reads as an empty string, so only
// a comparison with non-empty text also proves that the file exists.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Paste as file with the user's answer to "Filename to Use?" scripted.
class PasteAsFileTest : public PasteTest {
 protected:
  // The next question is answered with the button, after the edits are set (when given).
  void AnswerFileName(classlib::TModalResult button, const char* base = nullptr,
                      const char* extension = nullptr) {
    // The script runs after this method has returned, so it copies the button and the two
    // pointers. The strings they point to must still exist when the dialog opens; string literals
    // do.
    program_->platform.Modal().Script = [this, button, base, extension](classlib::TForm& form) {
      // The cast to a reference throws if a different dialog opens, so the script can't answer the
      // wrong question.
      auto& ask = dynamic_cast<TGetFilenameForm&>(form);
      // The offered name is recorded before the edits below can change it.
      offered_.push_back(ask.DefaultFileName());
      // A null pointer leaves the offered part as it is, while an empty string clears it.
      if (base != nullptr) ask.Edit_Filename_base.SetText(base);
      if (extension != nullptr) ask.Edit_Filename_ext.SetText(extension);
      return button;
    };
  }
  // The clipboard's file drop list; "(none)" without one.
  std::string DropList() {
    const auto* drop = desk().clipboard().Find(desktop::kCfHdrop);
    return drop == nullptr ? "(none)" : std::string(drop->begin(), drop->end());
  }

  std::vector<std::string> offered_;
};

TEST_F(PasteAsFileTest, PasteAsFileWritesDatabaseTempAndDeletesTheFileLater) {
  const std::int32_t first = AddRow({.text = "file body"});
  const std::int32_t second = AddRow({.text = "other body"});
  options().Edit_DefaultPasteFileClip_Text.SetText("clip %Index%.txt");
  AnswerFileName(classlib::mrOk);
  ASSERT_TRUE(main().PasteClipAsFile(first));
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0], "clip " + std::to_string(first) + ".txt");
  const std::string temp = main().ConfigDirectory() + "Database/Temp/";
  const std::string first_path = temp + "clip " + std::to_string(first) + ".txt";
  ASSERT_EQ(main().PendingPastedFiles(), std::vector<std::string>{first_path});
  // The file holds the clip's text with a CR LF added at its end.
  EXPECT_EQ(ReadFileText(first_path), "file body\r\n");
  const auto* drop = desk().clipboard().Find(desktop::kCfHdrop);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(*drop, util::EncodeFileDropList(first_path));
  const std::vector<sim::KeyEvent>& keys = desk().keyboard().InjectedEvents();
  // 0x56 is the V key, whose press shows that the paste was also sent to the target window.
  EXPECT_NE(std::find(keys.begin(), keys.end(), sim::KeyEvent{0x56, desktop::KeyDirection::kDown}),
            keys.end());

  ASSERT_TRUE(main().PasteClipAsFile(second));
  const std::string second_path = temp + "clip " + std::to_string(second) + ".txt";
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_TRUE(fs::exists(second_path));
  // Destroying the program stands for its exit. The path was built earlier, so the last check
  // needs nothing from the destroyed object.
  program_.reset();
  EXPECT_FALSE(fs::exists(second_path));
}

TEST_F(PasteAsFileTest, PasteAsFileTakesTheNameTheUserGivesAndNothingOnCancel) {
  const std::int32_t index = AddRow({.text = "x"});
  const std::string temp = main().ConfigDirectory() + "Database/Temp/";
  // The order of the rows matters: the last one starts with other.md left by the row before it.
  // Its empty base and the extension "hidden" make ".hidden", which is refused although the button
  // is OK.
  const struct {
    const char* name;
    classlib::TModalResult button;
    const char* base;
    const char* extension;
    bool pasted;
    const char* file;
  } cases[] = {
      {"cancelled", classlib::mrCancel, "other", "md", false, ""},
      {"renamed", classlib::mrOk, "other", "md", true, "other.md"},
      {"a name starting with a dot", classlib::mrOk, "", "hidden", false, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // For the last row this is the list naming other.md, not "(none)".
    const std::string drop_before = DropList();
    AnswerFileName(row.button, row.base, row.extension);
    EXPECT_EQ(main().PasteClipAsFile(index), row.pasted);
    EXPECT_TRUE(program_->Traced("modal GetFilenameForm"));
    if (row.pasted) {
      EXPECT_EQ(main().PendingPastedFiles(), std::vector<std::string>{temp + row.file});
      EXPECT_EQ(ReadFileText(temp + row.file), "x\r\n");
    } else {
      // A refused name still clears away the previous paste's file: after the last row nothing is
      // pending and other.md is gone, while the clipboard keeps its old list.
      EXPECT_TRUE(main().PendingPastedFiles().empty());
      EXPECT_EQ(DropList(), drop_before);
      EXPECT_FALSE(fs::exists(temp + "other.md")) << "the renamed file is gone with its paste";
    }
  }
}

}  // namespace
}  // namespace mainwindow

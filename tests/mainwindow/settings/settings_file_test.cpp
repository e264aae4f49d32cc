// The settings file end to end: the defaults give the golden "Quillvane.ini", which loads and
// saves byte for byte; every option round-trips; phantoms and unknown names store nothing;
// the format rules' user property; dates and counts in a decimal-comma locale; damaged and
// hand-edited files; a failed save leaves the old file whole.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <system_error>

#include "capture/blob_rule.h"
#include "mainwindow/settings/main_form_user_properties.h"
#include "mainwindow/settings/option_table.h"
#include "platform/classlib/ini_value.h"
#include "settings_fixture.h"
#include "support/file_bytes.h"
#include "support/scoped_comma_locale.h"

namespace mainwindow::testing {
namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The folder comes from the build as a macro, so the golden file is read from there and not from
// the working directory.
const std::string kGolden = std::string(QVN_SETTINGS_GOLDEN_DIR) + "/Quillvane.ini";

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string SettingsPath() const { return dir_ / kSettingsFileName; }

  // Every property of the options dialog, by name and path, as it stands.
  static std::vector<std::string> OptionValues(const TOptionsForm& options) {
    // Each value becomes one "entry=encoded value" text, so properties of different types fit one
    // list and a failed comparison shows which option differs.
    std::vector<std::string> values;
    for (const std::string& entry : OptionsSaverProperties()) {
      // The split is at the first dot: "CheckBoxAutoCopy.Checked" gives the component
      // CheckBoxAutoCopy and the path Checked, and a path with a dot of its own, such as
      // Font.Size, stays whole.
      const std::size_t dot = entry.find('.');
      // The CustomAdvancedRules entry has no dot and is left out here; the format rules have a
      // test of their own.
      if (dot == std::string::npos) continue;
      const classlib::TComponent* component = options.Components().FindComponent(entry.substr(0, dot));
      if (component == nullptr) continue;
      // The dereference relies on the component knowing the path, so a listed property must be one
      // its component can read.
      values.push_back(entry + "=" + classlib::EncodeIniValue(*component->GetPropertyValue(entry.substr(dot + 1))));
    }
    return values;
  }

  // GoogleTest builds a new fixture for each test, so tests share no files, while two rigs within
  // one test share this folder as two runs of the program would.
  testing_support::TempDir dir_;
};

TEST_F(SettingsFileTest, TheDefaultsGiveTheGoldenFile) {
  SettingsRig rig(dir_.str());
  rig.savers.Save();
  EXPECT_EQ(ReadFileBytes(SettingsPath()), ReadFileBytes(kGolden));
}

TEST_F(SettingsFileTest, TheGoldenFileLoadsAndSavesByteForByte) {
  WriteFileBytes(SettingsPath(), ReadFileBytes(kGolden));
  SettingsRig rig(dir_.str());
  // The golden file holds an empty printer name, which is also the starting value; without this
  // change the check after Load would pass even if Load did nothing.
  rig.main_form.printer = "changed before load";
  rig.savers.Load();
  EXPECT_EQ(rig.main_form.printer, "");
  rig.savers.Save();
  EXPECT_EQ(ReadFileBytes(SettingsPath()), ReadFileBytes(kGolden));
}

TEST_F(SettingsFileTest, ChangedOptionsComeBackInAFreshProgram) {
  std::vector<std::string> saved;
  {
    // This rig is destroyed at the end of the block, so the second one starts from the defaults
    // and the file alone can carry the values over.
    SettingsRig rig(dir_.str());
    TOptionsForm& o = rig.options;
    o.CheckBoxAutoCopy.SetChecked(false);
    o.acNumberEditClipEventDelay.SetValue(1000);
    // Quotes and the dollar sign have a meaning in the file's text encoding, where "$0A" stands
    // for a line feed, so they must be escaped to come back as typed.
    o.CustomDateEdit.SetText("%Y \"quoted\" $1");
    o.EditLastVersion.SetText("\"9.9\"");
    o.MemoAppExcludes.SetLines({"a.exe", "", "tab\there"});
    o.MemoOpenTreeNodes.SetLines({"1", "2"});
    o.ComboBoxWithDuplicateDo.SetItemIndex(0);
    o.RadioGroupShowFaves.SetItemIndex(2);
    o.HotKeyToggle.SetHotKey(classlib::scShift | 0x70);
    o.ColorPickCombo_GridBackground.SetActiveColor(0x00ABCDEF);
    o.Button_GridFont.SetFont(TFont{"DejaVu Sans Mono", 11, fpFixed, fsItalic, clBtnShadow});
    // The number is above 2147483647 and would not survive a signed 32-bit integer on the way to
    // the file or back.
    o.acNumberEditLastOptimizationDate.SetValue(4102444800);  // past 2038
    o.Placement = {5, 6, 700, 560, classlib::wsMaximized};
    rig.main_form.printer = "PDF \"writer\"";
    // This is the largest 32-bit unsigned value, so reading it as signed would lose it.
    rig.main_form.clips_added = 4294967295u;
    rig.main_form.pastes = 12;
    // The value has 17 significant digits and is compared exactly below, so a writer that rounds
    // to fewer, for example to 12345.7, fails.
    rig.main_form.last_backup = 12345.678901234567;
    rig.main_form.note_group = 42;
    rig.main_form.word_wrap.SetChecked(false);
    rig.main_form.export_dialog.initial_dir = "/home/ann/Exports";
    rig.mark_as_favorite.SetChecked(false);
    rig.savers.Save();
    saved = OptionValues(o);
  }
  SettingsRig rig(dir_.str());
  rig.savers.Load();
  EXPECT_EQ(OptionValues(rig.options), saved);
  // OptionValues reads the dialog's components alone, so the placement, the main window's fields
  // and the quick-note box are checked one by one.
  EXPECT_EQ(rig.options.Placement, (classlib::TFormPlacement{5, 6, 700, 560, classlib::wsMaximized}));
  EXPECT_EQ(rig.main_form.printer, "PDF \"writer\"");
  EXPECT_EQ(rig.main_form.clips_added, 4294967295u);
  EXPECT_EQ(rig.main_form.pastes, 12u);
  EXPECT_EQ(rig.main_form.last_backup, 12345.678901234567);
  EXPECT_EQ(rig.main_form.note_group, 42);
  EXPECT_FALSE(rig.main_form.word_wrap.Checked());
  EXPECT_EQ(rig.main_form.export_dialog.initial_dir, "/home/ann/Exports");
  EXPECT_FALSE(rig.mark_as_favorite.Checked());
}

TEST_F(SettingsFileTest, PhantomEntriesStoreNothingAndOldKeysStay) {
  WriteFileBytes(SettingsPath(),
                 "[OptionsForm.rsPropSaver1]\r\nPageControl.ActivePage=TabSheetMain\r\nOldKey=1\r\n\r\n"
                 "[SomeoneElse]\r\nx=y\r\n\r\n");
  SettingsRig rig(dir_.str());
  rig.savers.Load();
  rig.savers.Save();
  const std::string text = ReadFileBytes(SettingsPath());
  for (const OptionRow& row : OptionRows()) {
    // PageControl is a phantom too, but the file written above already holds its key, and keys
    // that were there must stay.
    if (row.kind != OptionKind::kPhantom || row.name == "PageControl") continue;
    EXPECT_EQ(text.find(std::string(row.name) + "."), std::string::npos) << row.name;
  }
  EXPECT_EQ(text.find("SplitterPos"), std::string::npos);
  EXPECT_NE(text.find("[OptionsForm.rsPropSaver1]\r\nPageControl.ActivePage=TabSheetMain\r\nOldKey=1\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("[SomeoneElse]\r\nx=y\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, TheFormatRulesAreOneTextWithALineFeedPerRule) {
  SettingsRig rig(dir_.str());
  rig.savers.Save();
  // An empty rule set is still written, as a pair of quotes.
  EXPECT_EQ(rig.storage.Data().ReadRawValue("OptionsForm.rsPropSaver1", "CustomAdvancedRules"), "\"\"");

  capture::BlobRule rule;
  rule.setValues(rig.capture_blob, "notepad.exe", "CF_TEXT", 10, 200, capture::kBlobRuleReject);
  rig.capture_blob.getRuleSet().addRule(rule);
  rig.savers.Save();
  EXPECT_EQ(rig.storage.Data().ReadRawValue("OptionsForm.rsPropSaver1", "CustomAdvancedRules"),
            "text:\"" + rule.saveToString() + "$0A\"");

  SettingsRig reloaded(dir_.str());
  reloaded.savers.Load();
  // The saved text ends with a line feed after its one rule; the count of 1 shows that this does
  // not load as a second, empty rule.
  ASSERT_EQ(reloaded.capture_blob.getRuleSet().getRuleCount(), 1u);
  EXPECT_EQ(reloaded.capture_blob.getRuleSet().getRule(0).saveToString(), rule.saveToString());
}

TEST_F(SettingsFileTest, UnknownUserPropertiesAreNeitherReadNorWritten) {
  MainFormStandIn fields;
  EXPECT_EQ(GetMainFormUserProperty(fields, "NoSuchProperty"), std::nullopt);
  EXPECT_EQ(GetQuickNoteUserProperty(fields, "LastPrinterName"), std::nullopt);
  SetMainFormUserProperty(fields, "LastGroupId", "7");  // the quick-note form's, not the window's
  EXPECT_EQ(fields.note_group, -1);
  SetMainFormUserProperty(fields, "PasteEventCount_Persistent", "-1");  // not a count
  SetMainFormUserProperty(fields, "LastBackupMoveTime", "1e300");       // not a date
  EXPECT_EQ(fields.pastes, 0u);
  EXPECT_EQ(fields.last_backup, 45001.5);
}

TEST_F(SettingsFileTest, DatesAndNumbersDoNotFollowADecimalCommaLocale) {
  // The locale is set before the rig exists and stays until the test ends, so both saving and
  // loading run under it; a number printed by its rules would read "45678,5".
  testing_support::ScopedCommaLocale locale;
  ASSERT_TRUE(locale.Active()) << "de_DE.UTF-8 is missing: run tools/setup.sh";
  SettingsRig rig(dir_.str());
  rig.main_form.last_recycle = 45678.5;
  rig.savers.Save();
  EXPECT_EQ(rig.storage.Data().ReadRawValue("MainForm.rsPropSaver1", "LastRecycleMoveTime"), "45678.5");
  // Clearing the field makes the next check depend on Load having parsed the text.
  rig.main_form.last_recycle = 0;
  rig.savers.Load();
  EXPECT_EQ(rig.main_form.last_recycle, 45678.5);
  rig.savers.Save();
  // The line breaks on both sides make this match the whole line, so a cut or extended number
  // fails.
  EXPECT_NE(ReadFileBytes(SettingsPath()).find("\r\nLastClipboardMoveTime2=45003.125\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, ADamagedFileLoadsWhatItCanAndTheNextSaveIsSound) {
  const std::string long_line(10 * 1024 * 1024, 'z');
  // Sound lines stand between the broken ones, so the test fails if loading stops at the first bad
  // line.
  WriteFileBytes(SettingsPath(),
                 "[OptionsForm.rsPropSaver1]\r\n"
                 "acNumberEditQuickPasteCount.Value=twelve\r\n"
                 "acNumberEditQpMaxWidth.Value=33\r\n"
                 "ComboBoxWithDuplicateDo.ItemIndex=7\r\n"
                 "CheckBoxAutoCopy.Checked=False\r\n"
                 "a key with no equals sign\r\n" +
                     long_line +
                     "\r\n"
                     "CustomDateEdit.Text=\"\x81\x8D\x8F\x90\x9D\"\r\n"
                     "MemoTimePastes.Lines=text:\"%c$0\"\r\n"
                     "HotKeyQuickPaste.HotKey=99999\r\n"
                     "Button_GridFont.Font.Size=0\r\n"
                     "Width=-4\r\n");
  SettingsRig rig(dir_.str());
  rig.savers.Load();
  TOptionsForm& o = rig.options;
  EXPECT_EQ(o.acNumberEditQpMaxWidth.Value(), 33);
  EXPECT_FALSE(o.CheckBoxAutoCopy.Checked());
  EXPECT_EQ(o.CustomDateEdit.Text(), "\x81\x8D\x8F\x90\x9D");
  // The rest stays at the defaults.
  EXPECT_EQ(o.acNumberEditQuickPasteCount.Value(), 15);
  EXPECT_EQ(o.ComboBoxWithDuplicateDo.ItemIndex(), 2);
  // The memo's text ends in "$0", an escape with one digit missing, so the whole value is refused
  // and the six default lines stay.
  EXPECT_EQ(o.MemoTimePastes.Lines().size(), 6u);
  EXPECT_EQ(o.HotKeyQuickPaste.HotKey(), classlib::scCtrl | classlib::scAlt | 0x51);
  EXPECT_EQ(o.Button_GridFont.Font().Size, 8);
  EXPECT_EQ(o.Placement.Width, 682);
  EXPECT_EQ(rig.main_form.last_recycle, 45000.25);  // no main window section at all

  rig.savers.Save();
  const std::string saved = ReadFileBytes(SettingsPath());
  EXPECT_EQ(saved.find("no equals"), std::string::npos);
  EXPECT_EQ(saved.find("zzz"), std::string::npos);
  // The input was over 10 MB, so this bound shows that the long line was dropped and not carried
  // along.
  EXPECT_LT(saved.size(), 64u * 1024);
  SettingsRig again(dir_.str());
  again.savers.Load();
  again.savers.Save();
  // Loading the repaired file and saving it again must change no byte, so one save is enough to
  // settle it.
  EXPECT_EQ(ReadFileBytes(SettingsPath()), saved);
  EXPECT_EQ(OptionValues(again.options), OptionValues(o));
}

// Limits the size of files this process may write, for one test.
class ScopedFileSizeLimit {
 public:
  // The old limit is read first so that the destructor can put it back. The signal is ignored
  // before the limit drops, since SIGXFSZ by default ends the process.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    rlimit limit = previous_;
    // Lowering the soft limit alone keeps the hard one, so an ordinary process may raise it again
    // afterwards.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    // The limit goes back before the handler does; in the other order a write in between could
    // still end the process.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another limit is
  // in force.
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

TEST_F(SettingsFileTest, ASaveThatFailsPartWayLeavesTheOldFileWhole) {
  const std::string old_file = "[MainForm.rsPropSaver1]\r\nLastPrinterName=\"old\"\r\n\r\n";
  WriteFileBytes(SettingsPath(), old_file);
  SettingsRig rig(dir_.str());
  rig.savers.Load();
  {
    // The limit covers the whole process, so the block holds nothing but the save; the files read
    // below are outside it.
    ScopedFileSizeLimit limit(4096);  // the whole file is larger
    EXPECT_THROW(rig.savers.Save(), std::system_error);
  }
  EXPECT_EQ(ReadFileBytes(SettingsPath()), old_file);
  // One entry in the folder means that the failed save left no partly written file beside the old
  // one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

}  // namespace
}  // namespace mainwindow::testing

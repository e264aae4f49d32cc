// The main window's global hotkeys on the simulated desktop: which values register (Ctrl+C and
// Ctrl+V only with the Win key, a duplicate keeps the first), the group and preset entries and
// how a press finds its action (a preset before the groups' popup, several groups in one), the
// busy beep and silence while the group editor shows, and the hotkey stored in a preset file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "clip_list_fixture.h"
#include "mainwindow/settings/options_form.h"

namespace testing_support {
namespace {

using mainwindow::TMainForm;

// The tests start a whole program on the simulated desktop, change a hotkey through the options
// form, the group table or a preset file, and then read three things: the values the desktop
// holds, the ids and entries the main window keeps, and the trace of what ran. Program hotkeys
// register as soon as their edit or box changes, while group and preset hotkeys are picked up by
// UpdateHotkeys. Most presses go through the desktop and the program's loop, but some tests call
// the handlers directly with hand-written entries. The values are shortcut numbers with the key in
// the low byte and the modifiers above it: 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
constexpr std::uint32_t kCtrlAltQ = 0xC051;  // the quick-paste default
constexpr std::uint32_t kCtrlAltW = 0xC057;
constexpr std::uint32_t kCtrlAltV = 0xC056;
constexpr std::uint32_t kCtrlC = 0x4043;
// The modifiers add up: Ctrl 0x4000 and Shift 0x2000 make 0x6000, and the key F5 is 0x74. In
// decimal, as entries and preset files write it, the value is 24692.
constexpr std::uint32_t kCtrlShiftF5 = 0x6074;

class HotkeysTest : public ClipListTest {
 protected:
  // The caller owns the program, and references taken from it end with it. The 200 ms run comes
  // first so that the tests look at a program that has settled after start-up.
  std::unique_ptr<ProgramInstance> StartProgram() {
    auto program = Start();
    RunFor(*program, 200);
    return program;
  }
  // Drops the ids and keeps the values, so a comparison depends neither on the order of
  // registration nor on the ids handed out.
  static std::set<std::uint32_t> Registered(ProgramInstance& program) {
    std::set<std::uint32_t> values;
    for (const auto& [id, value] : program.platform.SimHotKeys().Registered()) values.insert(value);
    return values;
  }
  static void Press(ProgramInstance& program, std::uint32_t value) {
    program.platform.SimHotKeys().Press(value);
    // The press is handled in the program's loop, so the loop has to run before a test reads the
    // trace.
    program.RunFor(10);
  }
  // Writes the value straight into the group's row, past the group editor and any check of the
  // value. The main window learns of it when the test calls UpdateHotkeys afterwards.
  static void SetGroupHotkey(ProgramInstance& program, std::int32_t group, std::uint32_t value) {
    clipstore::ClipStore& store = Store(program);
    // The query object belongs to the store and may still be open from an earlier use, so it is
    // closed before its SQL text is replaced and again once the update has run.
    store.LEDRAQueryGroups.Close();
    store.LEDRAQueryGroups.SQL().SetText("UPDATE " + store.TableGroups.TableName() +
                                         " SET HotkeyId=" + std::to_string(value) +
                                         " WHERE Index=" + std::to_string(group));
    store.LEDRAQueryGroups.ExecSQL();
    store.LEDRAQueryGroups.Close();
  }
  // A preset file in the configuration folder's preset folder.
  std::string WritePreset(const std::string& name, const std::string& content) {
    // Relies on app_dir_ ending in a path separator, since the folder name is appended directly.
    const std::string folder = app_dir_ + "PresetFormats";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    // Binary mode keeps CR LF and LF exactly as given, which the line-end rows of PresetFileHotkey
    // depend on. The temporary stream closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Builds a preset with the box line ahead of the hotkey line. The box argument carries its own
  // quotes, so a test can also write the value without them; 0xC051 comes out as the decimal text
  // 49233.
  static std::string PresetText(std::uint32_t value, const char* box = "\"True\"") {
    return "[FormattingForm.rsPropSaver1]\r\nacCheckGroupBoxHotkey.Checked=" + std::string(box) +
           "\r\nFormatterHotKey.HotKey=" + std::to_string(value) + "\r\nEditFind1.Text=\"\"\r\n";
  }
  // The position of the step's first line in the trace; -1 when it is not there.
  static long TracePosition(ProgramInstance& program, const std::string& step) {
    const auto& lines = program.platform.desktop().trace().Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A trace line has other text before the step, so the end of the line is compared. The
      // leading space stops a step from matching the tail of a longer name.
      if (lines[i].ends_with(" " + step)) return static_cast<long>(i);
    }
    return -1;
  }
};

// Only the exact values Ctrl+C and Ctrl+V are refused without the Win key: adding Shift to Ctrl+C
// (0x6043) already makes it usable. Zero means no hotkey, and the Win key does not change that.
TEST_F(HotkeysTest, UsableValues) {
  const struct {
    const char* name;
    std::uint32_t value;
    bool win_key;
    bool usable;
  } rows[] = {
      {"none", 0, false, false},
      {"none with Win", 0, true, false},
      {"Ctrl+C", kCtrlC, false, false},
      {"Ctrl+V", 0x4056, false, false},
      {"Win+Ctrl+C", kCtrlC, true, true},
      {"Win+Ctrl+V", 0x4056, true, true},
      {"Ctrl+Shift+C", 0x6043, false, true},
      {"Ctrl+Alt+Q", kCtrlAltQ, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TMainForm::IsHotkeyValueUsable(row.value, row.win_key), row.usable);
  }
}

TEST_F(HotkeysTest, StartUpRegistersTheDefaultsAndAChangedEditRegistersAgain) {
  auto program = StartProgram();
  EXPECT_EQ(Registered(*program), (std::set<std::uint32_t>{kCtrlAltQ, kCtrlAltW, kCtrlAltV}));
  mainwindow::TOptionsForm& options = *program->options;
  // Setting the edit is enough to register again; no call to RegisterHotkeys is needed. The set
  // stays the same because the new value is refused and the three defaults come back.
  options.HotKeyCountCharacters.SetHotKey(static_cast<classlib::TShortCut>(kCtrlC));
  EXPECT_EQ(Registered(*program), (std::set<std::uint32_t>{kCtrlAltQ, kCtrlAltW, kCtrlAltV}))
      << "plain Ctrl+C never becomes a hotkey";
  // Slot 0 belongs to Count Characters. An id of 0 marks a hotkey that is not registered.
  EXPECT_EQ(program->main->ProgramHotkeyIds[0], 0);
  options.CheckBox_Winkey_CountCharacters.SetChecked(true);
  // The Win key is carried as the bit 0x10000 on top of the shortcut, so Win+Ctrl+C is registered
  // and pressed as 0x14043.
  EXPECT_TRUE(Registered(*program).contains(0x10000 | kCtrlC)) << "with the Win key it does";
  EXPECT_NE(program->main->ProgramHotkeyIds[0], 0);
  Press(*program, 0x10000 | kCtrlC);
  EXPECT_TRUE(program->Traced("TMainForm::CountClipboardCharacters"));
}

TEST_F(HotkeysTest, ProgramHotkeysRunTheirActions) {
  auto program = StartProgram();
  mainwindow::TOptionsForm& options = *program->options;
  options.HotKeyToggle.SetHotKey(static_cast<classlib::TShortCut>(kCtrlShiftF5));
  const struct {
    const char* name;
    std::uint32_t value;
    const char* step;
  } rows[] = {
      {"quick paste", kCtrlAltQ, "TMainForm::DoQuickPasteHotkey"},
      {"toggle monitoring", kCtrlShiftF5, "TMainForm::ToggleClipboardMonitoring"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Press(*program, row.value);
    // Exactly one run is expected, so an action started twice by one press fails as well.
    EXPECT_EQ(program->platform.Count(row.step), 1);
  }
  // Show/Hide hides the shown window and shows it again.
  const bool visible = program->main->Visible();
  Press(*program, kCtrlAltW);
  EXPECT_NE(program->main->Visible(), visible);
  Press(*program, kCtrlAltW);
  EXPECT_EQ(program->main->Visible(), visible);
}

TEST_F(HotkeysTest, DuplicateProgramHotkeyKeepsTheFirstInTableOrder) {
  auto program = StartProgram();
  // Count Characters comes before Quick Paste in the table.
  program->options->HotKeyCountCharacters.SetHotKey(static_cast<classlib::TShortCut>(kCtrlAltQ));
  EXPECT_NE(program->main->ProgramHotkeyIds[0], 0);
  // Slot 3 is Quick Paste. Both slots now ask for 0xC051, and slot 0 has already taken it when
  // slot 3 is tried.
  EXPECT_EQ(program->main->ProgramHotkeyIds[3], 0) << "the desktop refuses the second";
  Press(*program, kCtrlAltQ);
  EXPECT_TRUE(program->Traced("TMainForm::CountClipboardCharacters"));
  EXPECT_FALSE(program->Traced("TMainForm::DoQuickPasteHotkey"));
}

TEST_F(HotkeysTest, HotkeyTakenByAnotherProgramStaysUnregistered) {
  auto program = StartProgram();
  program->platform.SimHotKeys().TakeByOtherProgram(kCtrlAltQ);
  // Start-up had already registered Ctrl+Alt+Q, so the registration must run again to meet the
  // other program's claim.
  program->main->RegisterHotkeys();
  EXPECT_EQ(program->main->ProgramHotkeyIds[3], 0);
  // One refused value does not stop the walk: a later slot still gets its id.
  EXPECT_NE(program->main->ProgramHotkeyIds[5], 0);
}

TEST_F(HotkeysTest, GroupAndPresetEntriesInRegistrationOrder) {
  auto program = StartProgram();
  clipstore::ClipStore& store = Store(*program);
  SetGroupHotkey(*program, store.GroupIdClipboardOld, kCtrlShiftF5);
  SetGroupHotkey(*program, store.GroupIdClipboardNew, kCtrlShiftF5);
  // The value goes into the table all the same; it is UpdateHotkeys that leaves it out, so this
  // group gets no entry.
  SetGroupHotkey(*program, store.GroupIdRecycleBin, kCtrlC);  // never usable for a group
  const std::string preset = WritePreset("Upper.preset.format", PresetText(kCtrlShiftF5));
  WritePreset("Cleared.preset.format", PresetText(0x7075, "\"False\""));
  program->main->UpdateHotkeys();
  const std::string value = std::to_string(kCtrlShiftF5);
  // An entry reads value;kind;target, for example 24692;group; followed by the group's id. The
  // target of a formatter entry is the full path of the preset file.
  std::vector<std::string> expected{value + ";group;" + std::to_string(store.GroupIdClipboardOld),
                                    value + ";group;" + std::to_string(store.GroupIdClipboardNew),
                                    value + ";formatter;" + preset};
  std::vector<std::string> entries = program->main->HotkeyEntries;
  // The two groups come in the query's order; either is fine, both before the preset.
  ASSERT_EQ(entries.size(), 3u);
  // Puts the two group entries into the expected order if they came the other way round. The size
  // check above must come first, because this indexes the vector.
  if (entries[0] != expected[0]) std::swap(entries[0], entries[1]);
  EXPECT_EQ(entries, expected);
  EXPECT_FALSE(Registered(*program).contains(kCtrlC));
  EXPECT_FALSE(Registered(*program).contains(0x7075)) << "a cleared box registers nothing";
  // The preset's own registration is refused (the groups hold the value), its entry stays.
  EXPECT_TRUE(Registered(*program).contains(kCtrlShiftF5));
}

TEST_F(HotkeysTest, PresetRunsBeforeThePopupOfTheGroupsSharingItsKey) {
  auto program = StartProgram();
  clipstore::ClipStore& store = Store(*program);
  SetGroupHotkey(*program, store.GroupIdClipboardOld, kCtrlShiftF5);
  SetGroupHotkey(*program, store.GroupIdClipboardNew, kCtrlShiftF5);
  const std::string preset = WritePreset("Upper.preset.format", PresetText(kCtrlShiftF5));
  program->main->UpdateHotkeys();
  Press(*program, kCtrlShiftF5);
  // The groups' entries stand before the preset's in the list, so this order comes from the
  // handler and not from the list.
  const long apply = TracePosition(*program, "TMainForm::ApplyFormattingPreset " + preset);
  ASSERT_GE(apply, 0);
  const auto& lines = program->platform.desktop().trace().Lines();
  long popup = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("TMainForm::FillQuickPaste_GroupString ") != std::string::npos) {
      popup = static_cast<long>(i);
      const std::string old_id = std::to_string(store.GroupIdClipboardOld);
      const std::string new_id = std::to_string(store.GroupIdClipboardNew);
      EXPECT_TRUE(lines[i].ends_with(" " + old_id + ";" + new_id) ||
                  lines[i].ends_with(" " + new_id + ";" + old_id))
          << "one popup holds both groups: " << lines[i];
    }
  }
  // With no popup in the trace, popup is still -1 and this fails too, because apply is at least 0.
  EXPECT_GT(popup, apply);
}

TEST_F(HotkeysTest, ListedEntriesOfThePressedValueOnly) {
  auto program = StartProgram();
  TMainForm& main = *program->main;
  const std::string preset = WritePreset("a;b.preset.format", PresetText(0x7075));
  // The list is written by hand, so nothing needs to be registered. For 71 the entry of 70 is
  // passed over, spaces around the fields are trimmed and a fourth field is ignored, which leaves
  // groups 6 and 7; group 8 stands behind the preset and is not reached.
  main.HotkeyEntries = {"70;group;5", " 71 ; group ; 6 ", "71;group;7;extra", "71;formatter;" + preset,
                        "71;group;8"};
  main.HandleListedHotkey(71);
  EXPECT_TRUE(program->Traced("TMainForm::ApplyFormattingPreset " + preset))
      << "a preset path may hold ';'";
  EXPECT_TRUE(program->Traced("TMainForm::FillQuickPaste_GroupString 6;7"))
      << "the walk stops at the preset; the groups before it pop up";
  main.HotkeyEntries = {"72;mystery;1"};
  main.HandleListedHotkey(72);
  // The box list covers the whole test, so a count of one also shows that handling 71 brought up
  // no box.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Internal Error: unknown hotkey entry string");
}

// A press that arrives while an action shows a box (and so pumps messages) beeps.
class ReenteringBoxes final : public desktop::MessageBoxPresenter {
 public:
  explicit ReenteringBoxes(TMainForm& main) : main_(main) {}
  void Show(const std::string&, const std::string&, desktop::MessageBoxButtons) override {
    // Presses the same hotkey again from inside the box, while the outer call is still running.
    // The id 999 only has to differ from 0, which the handler ignores.
    main_.HotKeyManagerHotKeyPressed(72, 999);
  }
  void ShowWithIcon(const std::string& text, const std::string& caption,
                    desktop::MessageBoxButtons buttons, desktop::MessageBoxIcon) override {
    // Boxes with an icon take the same path, so the second press happens whichever kind the action
    // shows.
    Show(text, caption, buttons);
  }

 private:
  TMainForm& main_;
};

TEST_F(HotkeysTest, PressDuringAnActionBeepsAndTheFlagClearsAfterwards) {
  auto program = StartProgram();
  TMainForm& main = *program->main;
  ReenteringBoxes boxes(main);
  desktop::ScopedMessageBoxPresenter presenter(boxes);
  // The unknown kind makes the handler show its error box, and that box is what triggers the
  // nested press.
  main.HotkeyEntries = {"72;mystery;1"};
  main.HotKeyManagerHotKeyPressed(72, 999);
  EXPECT_EQ(program->platform.Count("beep"), 1);
  // Two calls were made but only the outer one is traced as a hotkey; the nested one ended in the
  // beep.
  EXPECT_EQ(program->platform.Count("hotkey 72"), 1);
  // Without entries the next press shows no box, so nothing nests and the count rises by exactly
  // one.
  main.HotkeyEntries.clear();
  main.HotKeyManagerHotKeyPressed(72, 999);
  EXPECT_EQ(program->platform.Count("hotkey 72"), 2) << "the busy flag was cleared";
  main.HotKeyManagerHotKeyPressed(72, 0);
  EXPECT_EQ(program->platform.Count("hotkey 72"), 2) << "id 0 is ignored";
}

TEST_F(HotkeysTest, NothingWhileTheGroupEditorShows) {
  auto program = StartProgram();
  // The flag alone stands in for the open editor. The hotkeys stay registered meanwhile, so the
  // press works again once the flag is cleared.
  program->main->EditGroupFormVisible = true;
  Press(*program, kCtrlAltQ);
  EXPECT_FALSE(program->Traced("TMainForm::DoQuickPasteHotkey"));
  EXPECT_EQ(program->platform.Count("beep"), 0);
  program->main->EditGroupFormVisible = false;
  Press(*program, kCtrlAltQ);
  EXPECT_TRUE(program->Traced("TMainForm::DoQuickPasteHotkey"));
}

TEST_F(HotkeysTest, ShutdownLetsTheHotkeysGo) {
  auto program = StartProgram();
  // Makes sure there is something to release; otherwise the last check would pass without proving
  // anything.
  ASSERT_FALSE(Registered(*program).empty());
  program->main->UnregisterHotkeys();
  EXPECT_TRUE(Registered(*program).empty());
}

// The hotkey counts unless a box line says false, in any case and with or without quotes; a file
// with no box line still yields 49233. Text that is not a number, an empty value and a negative
// one give 0, the value for no hotkey.
TEST_F(HotkeysTest, PresetFileHotkey) {
  const struct {
    const char* name;
    std::string content;
    std::uint32_t value;
  } rows[] = {
      {"set", PresetText(0xC051), 0xC051},
      {"box ticked without quotes", PresetText(0xC051, "True"), 0xC051},
      {"box cleared", PresetText(0xC051, "\"False\""), 0},
      {"box cleared, other case", PresetText(0xC051, "\"fALSE\""), 0},
      {"box cleared, no quotes", PresetText(0xC051, "false"), 0},
      {"no box line", "FormatterHotKey.HotKey=49233\r\n", 49233},
      {"last line without a line end", "[s]\r\nFormatterHotKey.HotKey=49233", 0},
      {"last line with its CR LF", "[s]\r\nFormatterHotKey.HotKey=49233\r\n", 49233},
      {"last line with LF", "[s]\r\nFormatterHotKey.HotKey=49233\n", 49233},
      {"LF line ends keep every digit", "FormatterHotKey.HotKey=49233\nX=1\n", 49233},
      {"no hotkey line", "[s]\r\nX=1\r\n", 0},
      {"not a number", "FormatterHotKey.HotKey=abc\r\n", 0},
      {"empty value", "FormatterHotKey.HotKey=\r\n", 0},
      {"negative", "FormatterHotKey.HotKey=-5\r\n", 0},
      {"empty file", "", 0},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new file name for each row keeps one row's content from being read for another.
    const std::string path = WritePreset("p" + std::to_string(n++) + ".preset.format", row.content);
    EXPECT_EQ(TMainForm::ReadPresetFileHotkey(path), row.value);
  }
  // A file that does not exist reads as no hotkey, just like an empty one.
  EXPECT_EQ(TMainForm::ReadPresetFileHotkey(app_dir_ + "missing.preset.format"), 0u);
}

}  // namespace
}  // namespace testing_support

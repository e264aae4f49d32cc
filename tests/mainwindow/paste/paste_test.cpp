// Pasting a stored clip on the simulated desktop: the mode order (whole blob, image file,
// text), the keys of Ctrl+V and their timing, the wait for the target window, the move to the
// top, and one paste at a time while a paste pumps messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "actions/formatting/formatting_form.h"
#include "mainwindow/clip_list/quick_note_form.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/paste/key_script_source.h"
#include "mainwindow/settings/options_form.h"
#include "paste_fixture.h"
#include "platform/classlib/image_encoders.h"
#include "platform/os/code_page.h"

namespace mainwindow {
namespace {

using testing_support::PasteTest;

TEST_F(PasteTest, CtrlVIsCtrlDownVDownAndUpThen200MsThenCtrlUp) {
  const std::int32_t index = AddRow({.text = "hello"});
  const std::size_t mark = TraceSize();
  const std::uint32_t start = Now();
  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, false, "", true));
  EXPECT_EQ(ClipboardAnsiText(), "hello");
  // The target is in front already: 50 ms of re-check, then the keys.
  EXPECT_EQ(KeyTrace(mark, start),
            (std::vector<std::string>{"50 down A2", "50 down 56", "50 up 56", "250 up A2"}));
  EXPECT_EQ(main().PastesThisRun(), 1u);
}

TEST_F(PasteTest, HeldShiftIsReleasedBeforeTheKeyAndHeldCtrlAfterIt) {
  const std::int32_t index = AddRow({.text = "hello"});
  desk().keyboard().HoldKey(desktop::kVkLeftShift, true);
  desk().keyboard().HoldKey(desktop::kVkLeftControl, true);
  desk().keyboard().ClearEvents();
  main().PasteClipByIndex(index, false, false, false, "", true);
  const std::vector<sim::KeyEvent> expected = {
      {desktop::kVkLeftShift, desktop::KeyDirection::kUp},
      {0x56, desktop::KeyDirection::kDown},
      {0x56, desktop::KeyDirection::kUp},
      {desktop::kVkLeftControl, desktop::KeyDirection::kUp}};
  EXPECT_EQ(desk().keyboard().InjectedEvents(), expected);
  EXPECT_FALSE(desk().keyboard().IsKeyDown(desktop::kVkShift));
  EXPECT_FALSE(desk().keyboard().IsKeyDown(desktop::kVkControl));
}

TEST_F(PasteTest, TheModeIsWholeBlobThenImageFileThenText) {
  Copy(WithHtml("bold"));
  RunFor(400);
  const std::int32_t html_clip = main().NewestClipIndex();
  const std::string png = app_.str() + "/picture.png";
  {
    TBitmap picture(2, 2);
    const auto bytes = classlib::EncodePng(picture, {});
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  }
  const std::int32_t image_clip = AddRow({.text = "", .title = "pic", .format_num = 1,
                                          .file_list = png + " | caption"});
  const std::int32_t lost_image = AddRow({.format_num = 1, .file_list = "/nowhere/gone.png"});
  const std::int32_t text_clip = AddRow({.text = "plain words"});
  const desktop::ClipboardFormat html = program_->platform.Formats().RegisterFormat("HTML Format");
  const struct {
    const char* name;
    std::int32_t index;
    bool plain;
    std::string template_name;
    const char* mode;
    desktop::ClipboardFormat present;
    desktop::ClipboardFormat absent;
    std::string text;
  } cases[] = {
      {"blob", html_clip, false, "", "paste mode blob", html, 0, "bold"},
      {"blob as plain text", html_clip, true, "", "paste mode text", desktop::kCfText, html, "bold"},
      {"template makes text", html_clip, false, "Paste clip with date prefix",
       "paste mode template text", desktop::kCfText, html, ""},
      {"image file", image_clip, false, "", "paste mode image file", desktop::kCfDib,
       desktop::kCfText, "(none)"},
      {"missing image file", lost_image, false, "", "paste mode image file", desktop::kCfText,
       desktop::kCfDib, "ERROR: Missing file \"/nowhere/gone.png\"."},
      {"text", text_clip, false, "", "paste mode text", desktop::kCfText, html, "plain words"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto modes_before = program_->platform.Count(row.mode);
    ASSERT_TRUE(main().PasteClipByIndex(row.index, row.plain, false, false, row.template_name,
                                        false));
    EXPECT_EQ(program_->platform.Count(row.mode), modes_before + 1);
    const auto formats = ClipboardFormats();
    EXPECT_NE(std::find(formats.begin(), formats.end(), row.present), formats.end());
    if (row.absent != 0) {
      EXPECT_EQ(std::find(formats.begin(), formats.end(), row.absent), formats.end());
    }
    if (!row.text.empty()) {
      EXPECT_EQ(ClipboardAnsiText(), row.text);
    }
    RunFor(1000);
  }
}

// A double-click on a clip in the grid does what the option says: nothing, the clip onto the
// clipboard, or that and Ctrl+V into the window the user came from.
TEST_F(PasteTest, ADoubleClickOnAClipDoesWhatTheOptionSays) {
  struct Row {
    const char* name;
    int action;
    bool copied;
    bool pasted;
  };
  const Row rows[] = {{"Nothing", 0, false, false},
                      {"Copy Clip to Clipboard", 1, true, false},
                      {"Copy Clip to Active Window", 2, true, true}};
  CopyText("the double-clicked clip");
  RunFor(400);
  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), main().NewestClipIndex());
  // What is copied from now on stays out of the list.
  main().SetClipboardMonitoring(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CopyText("copied elsewhere");
    RunFor(400);
    options().ComboBoxDoubleClickGridCellAction.SetItemIndex(row.action);
    const std::size_t mark = TraceSize();
    const std::uint32_t start = Now();
    ASSERT_TRUE(main().tvClips.OnCellDblClick);
    main().tvClips.OnCellDblClick(main().tvClips, 0, 0);
    RunFor(400);
    EXPECT_EQ(ClipboardAnsiText(), row.copied ? "the double-clicked clip" : "copied elsewhere");
    EXPECT_EQ(!KeyTrace(mark, start).empty(), row.pasted);
  }
}

TEST_F(PasteTest, AnUnknownIndexBeepsOnceAndLeavesTheClipboard) {
  CopyText("before");
  RunFor(400);
  const auto beeps = program_->platform.Count("beep");
  EXPECT_FALSE(main().PasteClipByIndex(999999, false, false, false, "", true));
  EXPECT_FALSE(main().PasteClipByIndex(-1, false, false, false, "", true));
  EXPECT_EQ(program_->platform.Count("beep"), beeps + 2);
  EXPECT_EQ(ClipboardAnsiText(), "before");
}

// A clip beginning with the script prefix types its script when the person wrote it here; one
// copied from another program is typed only when the person says yes to a question naming that
// program and showing the script, and otherwise pasted as its text.
TEST_F(PasteTest, AKeyScriptIsTypedOnlyWhenWrittenHereOrAllowed) {
  struct Row {
    const char* name;
    std::string clip_type;
    std::deque<bool> answers;
    bool asked;
    bool typed;
  };
  const Row rows[] = {{"written here", mainwindow::kClipTypeWrittenHere, {}, false, true},
                      {"copied, person says no", "", {false}, true, false},
                      {"copied, person says yes", "", {true}, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::int32_t index =
        AddRow({.text = "{sendkeys}ab{ENTER}", .application = "Web Browser",
                .clip_type = row.clip_type});
    boxes_.questions.clear();
    boxes_.answers = row.answers;
    desk().keyboard().ClearEvents();
    main().PasteClipByIndex(index, false, false, false, "", true);
    ASSERT_EQ(boxes_.questions.size(), row.asked ? 1u : 0u);
    if (row.asked) {
      EXPECT_NE(boxes_.questions[0].text.find("Web Browser"), std::string::npos);
      EXPECT_NE(boxes_.questions[0].text.find("ab{ENTER}"), std::string::npos);
    }
    std::string typed;
    for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
      if (event.direction == desktop::KeyDirection::kDown) typed += static_cast<char>(event.key);
    }
    // Virtual keys: A, B and Enter typed; or left Ctrl and V with the text on the clipboard.
    EXPECT_EQ(typed, row.typed ? "AB\r" : "\xA2" "V");
    EXPECT_EQ(ClipboardAnsiText(), "{sendkeys}ab{ENTER}");
  }
}

// Only the person's own keys keep a text as much theirs as it was: a copied script the person
// edits stays copied, a written one stays written while only typed in, and a rewrite by the
// program or text put in from elsewhere makes a written one copied. A copied text asks before
// its script is typed.
TEST_F(PasteTest, OnlyThePersonsTypingKeepsAClipWrittenHere) {
  formatting::TFormattingForm& form = main().FormattingForm();
  form.ChangeCaseCheckGroupBox.SetChecked(true);
  form.RadioButtonLowercase.SetChecked(true);
  const std::string lower_case = main().MakeConfigPath("PresetFormats/Lower.preset.format");
  form.SavePreset(lower_case);
  form.ChangeCaseCheckGroupBox.SetChecked(false);
  options().CheckBoxPreviewFormatting.SetChecked(false);
  enum class Change { kTyped, kPutIn, kProgram, kPreset };
  struct Row {
    const char* name;
    std::string clip_type;
    Change change;
    std::string stored_type;
  };
  const std::string written = kClipTypeWrittenHere;
  const Row rows[] = {
      {"copied, typed in", "", Change::kTyped, ""},
      {"copied, lower-cased by a preset", "", Change::kPreset, ""},
      {"written, typed in", written, Change::kTyped, written},
      {"written, text pasted in", written, Change::kPutIn, ""},
      {"written, rewritten by the program", written, Change::kProgram, ""},
      {"written, lower-cased by a preset", written, Change::kPreset, ""},
  };
  main().RestoreFromTray();  // the memo writes into the row only while the window shows
  classlib::TRichMemo& memo = main().ClipPanel.MemoRichEdit;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::int32_t index = AddRow(
        {.text = "{sendkeys}AB{ENTER}", .application = "Web Browser", .clip_type = row.clip_type});
    main().GoToClipByIndex(index);
    ASSERT_EQ(memo.Text(), "{sendkeys}AB{ENTER}");
    switch (row.change) {
      case Change::kTyped:
        memo.InputText("{sendkeys}AB{ENTER}C", classlib::TTextChange::tcTyped);
        break;
      case Change::kPutIn:
        memo.InputText("{sendkeys}AB{ENTER}{ENTER}", classlib::TTextChange::tcPutIn);
        break;
      case Change::kProgram:
        memo.SetText("{sendkeys}AB{TAB}");
        break;
      case Change::kPreset:
        ASSERT_TRUE(main().ApplyFormattingPreset(lower_case, nullptr));
        ASSERT_EQ(memo.Text(), "{sendkeys}ab{enter}");
        break;
    }
    main().PostTableClips();
    EXPECT_EQ(Field(index, "ClipType"), row.stored_type);
    boxes_.questions.clear();
    main().PasteClipByIndex(index, false, false, false, "", true);
    EXPECT_EQ(boxes_.questions.size(), row.stored_type == written ? 0u : 1u);
    RunFor(1000);
  }

  main().NewClipItemClick();
  main().PostTableClips();
  EXPECT_EQ(Field(main().NewestClipIndex(), "ClipType"), written);
}

// A template pastes the person's own script unasked only while it takes nothing but the clip's
// text and the moment: a title, notes or keywords may hold text put in from anywhere.
TEST_F(PasteTest, AWrittenScriptThroughATemplateAsksWhenTheTemplateTakesAnotherField) {
  const struct {
    const char* name;
    const char* template_line;
    bool asks;
  } rows[] = {{"the clip and the date", "%clip% %date%", false},
              {"the clip's title", "%Title%", true},
              {"the clip's notes with their prefix", "%clip%%Notes.withprefix%", true},
              {"an empty field", "%clip%%UserKeywords%", false}};
  const std::int32_t index = AddRow({.text = "{sendkeys}AB",
                                     .title = "{sendkeys}^a{DEL}",
                                     .description = "~evil",
                                     .application = "",
                                     .clip_type = kClipTypeWrittenHere});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    options().MemoQuickPasteTemplate.SetLines({row.template_line});
    boxes_.questions.clear();
    main().PasteClipByIndex(index, false, false, /*useQuickTemplate=*/true, "", true);
    EXPECT_EQ(boxes_.questions.size(), row.asks ? 1u : 0u);
    RunFor(1000);
  }
}

// A quick note is the person's own only while all of its text was typed: text pasted into it,
// or a rewrite by the program, makes it a copied text.
TEST_F(PasteTest, AQuickNoteIsWrittenHereOnlyWhenAllOfItWasTyped) {
  using classlib::TTextChange;
  const struct {
    const char* name;
    std::vector<TTextChange> changes;
    std::string stored_type;
  } rows[] = {{"typed", {TTextChange::tcTyped, TTextChange::tcTyped}, kClipTypeWrittenHere},
              {"pasted into, then typed in", {TTextChange::tcPutIn, TTextChange::tcTyped}, ""},
              {"corrected by the program", {TTextChange::tcTyped, TTextChange::tcProgram}, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    program_->platform.Modal().Script = [&](classlib::TForm& form) {
      auto& note = dynamic_cast<TQuickNoteForm&>(form);
      std::string text = "{sendkeys}";
      for (const TTextChange change : row.changes) {
        text += "a";
        if (change == TTextChange::tcProgram) {
          note.RichEditNote.SetText(text);
        } else {
          note.RichEditNote.InputText(text, change);
        }
      }
      return classlib::mrOk;
    };
    const std::int32_t before = main().NewestClipIndex();
    main().DoAddNoteClip();
    ASSERT_NE(main().NewestClipIndex(), before) << "no note was added";
    EXPECT_EQ(Field(main().NewestClipIndex(), "ClipType"), row.stored_type);
  }
}

// A note written only in the title line is taken as the note's text; that line does not tell
// typing from a paste, so the note is not known to be the person's own.
TEST_F(PasteTest, AQuickNoteTakenFromItsTitleLineIsACopiedText) {
  program_->platform.Modal().Script = [](classlib::TForm& form) {
    dynamic_cast<TQuickNoteForm&>(form).acEditTitle.SetText("{sendkeys}^a{DEL}");
    return classlib::mrOk;
  };
  const std::int32_t before = main().NewestClipIndex();
  main().DoAddNoteClip();
  ASSERT_NE(main().NewestClipIndex(), before) << "no note was added";
  EXPECT_EQ(Field(main().NewestClipIndex(), "ClipText"), "{sendkeys}^a{DEL}");
  EXPECT_EQ(Field(main().NewestClipIndex(), "ClipType"), "");
}

// The copy-and-append hotkey adds a text copied from another program: the clip is no longer
// all the person's, so its script asks before it is typed.
TEST_F(PasteTest, AnAppendedCopyMakesAWrittenClipACopiedOne) {
  const struct {
    const char* name;
    std::string clip_type;
    std::string text;
    bool to_notes;
  } rows[] = {{"a written note", kClipTypeWrittenHere, "{sendkeys}x", false},
              {"an empty written clip", kClipTypeWrittenHere, "", false},
              {"a copied clip", "", "{sendkeys}x", false},
              {"a written note's notes, which templates paste", kClipTypeWrittenHere,
               "{sendkeys}x", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    options().CheckBoxAppendToNotes.SetChecked(row.to_notes);
    const std::int32_t index = AddRow({.text = row.text, .clip_type = row.clip_type});
    main().AppendClipboardTextToLastClip("{sendkeys}evil+(abc)");
    ASSERT_NE(Field(index, row.to_notes ? "Description" : "ClipText").find("evil+(abc)"),
              std::string::npos);
    EXPECT_EQ(Field(index, "ClipType"), "");
    boxes_.questions.clear();
    desk().keyboard().ClearEvents();
    main().PasteClipByIndex(index, false, false, false, "", true);
    EXPECT_EQ(boxes_.questions.size(), 1u);
    RunFor(1000);
  }
}

// The question shows the whole script, however long: a harmful part may sit at its end.
TEST_F(PasteTest, TheQuestionShowsTheWholeScript) {
  const std::string script = std::string(3000, 'a') + "{ENTER}the end of the script";
  const std::int32_t index = AddRow({.text = "{sendkeys}" + script});
  boxes_.questions.clear();
  main().PasteClipByIndex(index, false, false, false, "", true);
  ASSERT_EQ(boxes_.questions.size(), 1u);
  EXPECT_NE(boxes_.questions[0].text.find(script), std::string::npos);
}

// The paste's target is fixed before the question: a window brought to the front while it
// shows gets no keys, and a target closed meanwhile gets none either, with a word why.
TEST_F(PasteTest, AScriptGoesOnlyToTheWindowThePasteWasFor) {
  const std::int32_t index = AddRow({.text = "{sendkeys}ab{ENTER}"});
  boxes_.answers = {true};
  desktop::WindowHandle other = desktop::kNoWindow;
  boxes_.while_asked = [&] { other = FrontWindowOf("/usr/bin/xterm", kWatched, "xterm"); };
  desk().keyboard().ClearEvents();
  main().PasteClipByIndex(index, false, false, false, "", true);
  ASSERT_NE(other, desktop::kNoWindow);
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
  std::string typed;
  for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
    if (event.direction == desktop::KeyDirection::kDown) typed += static_cast<char>(event.key);
  }
  EXPECT_EQ(typed, "AB\r");
  RunFor(1000);

  // A stack of two scripts: the window that came forward during the first question gets the
  // keys of neither, and the paste's window is the last active one again afterwards.
  desk().windows().SetForegroundWindow(target_);
  main().TrackActiveWindow(false);
  AddRow({.text = "{sendkeys}cd"});
  main().SetStackMarker(index, false);
  boxes_.answers = {true, true};
  int questions = 0;
  boxes_.while_asked = [&] {
    if (++questions > 1) return;
    desk().windows().SetForegroundWindow(other);
    main().TrackActiveWindow(false);
  };
  ASSERT_EQ(main().PasteClipsFromStackMarker(main().GetStackFilter(), "\t", 99, false), 2);
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(desk().windows().ForegroundWindow(), target_);
  EXPECT_EQ(main().LastActiveWindowHandle(), target_);
  main().ClearStackMarker();
  RunFor(1000);

  // The window the paste is for closes while the question shows.
  desk().windows().SetForegroundWindow(target_);
  main().TrackActiveWindow(false);
  boxes_.answers = {true};
  boxes_.boxes.clear();
  boxes_.while_asked = [&] { desk().windows().RemoveWindow(target_); };
  desk().keyboard().ClearEvents();
  main().PasteClipByIndex(index, false, false, false, "", true);
  EXPECT_TRUE(desk().keyboard().InjectedEvents().empty());
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text,
            "The window you were pasting into has closed, so nothing was typed or pasted. The "
            "clip is on the clipboard.");
  EXPECT_EQ(ClipboardAnsiText(), "{sendkeys}ab{ENTER}");
}

TEST_F(PasteTest, TypedKeysGiveAQuestionMarkForACharacterTheCodePageLacks) {
  // "aДb": the letter is carried as an escape, which must not be typed as its digits.
  const std::int32_t index = AddRow({.text = "a\x81" "00T0b"});
  desk().keyboard().ClearEvents();
  main().PasteClipByIndex(index, true, true, false, "", true);
  std::string typed;
  for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
    if (event.direction == desktop::KeyDirection::kDown) typed += static_cast<char>(event.key);
  }
  EXPECT_EQ(typed.find_first_of("0T"), std::string::npos) << typed;
  EXPECT_NE(typed.find('A'), std::string::npos) << typed;
  EXPECT_NE(typed.find('B'), std::string::npos) << typed;
}

TEST_F(PasteTest, AWindowThatWillNotComeForwardGets20TriesAndABeep) {
  const std::int32_t index = AddRow({.text = "hello"});
  // The program's own window is in front (the front-window tracking passes over it), and the
  // target refuses to come forward.
  const desktop::WindowHandle own = desk().windows().AddWindow({"Quillvane", "Main", getpid()});
  desk().windows().SetForegroundWindow(own);
  desk().windows().RefuseForeground(true);
  const int requests = desk().windows().ForegroundRequests();
  const auto beeps = program_->platform.Count("beep");
  desk().keyboard().ClearEvents();
  const std::uint32_t start = Now();
  main().PasteClipByIndex(index, false, false, false, "", true);
  EXPECT_EQ(desk().windows().ForegroundRequests() - requests, 20);
  EXPECT_EQ(Now() - start, 2000u);
  EXPECT_EQ(program_->platform.Count("beep"), beeps + 1);
  EXPECT_TRUE(desk().keyboard().InjectedEvents().empty());
  EXPECT_EQ(ClipboardAnsiText(), "hello");
}

TEST_F(PasteTest, ASecondPasteStartedWhileTheFirstWaitsIsRefused) {
  const std::int32_t first = AddRow({.text = "first"});
  const std::int32_t second = AddRow({.text = "second"});
  // The target is behind the program's own window, so the paste waits for it and pumps messages.
  const desktop::WindowHandle own = desk().windows().AddWindow({"Quillvane", "Main", getpid()});
  desk().windows().SetForegroundWindow(own);
  bool second_result = true;
  program_->loop.Post([&] {
    second_result = main().PasteClipByIndex(second, false, false, false, "", true);
  });
  desk().keyboard().ClearEvents();
  ASSERT_TRUE(main().PasteClipByIndex(first, false, false, false, "", true));
  EXPECT_FALSE(second_result);
  EXPECT_TRUE(program_->platform.Traced("TMainForm::PasteClipByIndex refused: a paste is running"));
  EXPECT_EQ(ClipboardAnsiText(), "first");
  int v_presses = 0;
  for (const sim::KeyEvent& event : desk().keyboard().InjectedEvents()) {
    if (event.key == 0x56 && event.direction == desktop::KeyDirection::kDown) ++v_presses;
  }
  EXPECT_EQ(v_presses, 1);
  EXPECT_FALSE(main().IsPasting());
  // Once the first is done, pasting works again.
  EXPECT_TRUE(main().PasteClipByIndex(second, false, false, false, "", false));
  EXPECT_EQ(ClipboardAnsiText(), "second");
}

TEST_F(PasteTest, UpdateDateOnPasteMovesTheClipToTheTop) {
  const std::int32_t old_index = AddRow({.text = "climber"});
  AddRow({.text = "newer"});
  options().CheckBoxUpdateDateOnPaste.SetChecked(true);
  ASSERT_TRUE(main().PasteClipByIndex(old_index, false, false, false, "", false));
  EXPECT_EQ(Field(old_index, "ClipText"), "(no row)");
  const std::int32_t new_index = main().NewestClipIndex();
  EXPECT_GT(new_index, old_index + 1);
  EXPECT_EQ(Field(new_index, "ClipText"), "climber");
  EXPECT_EQ(main().GetLastClipIndex(), new_index);
  // The list holds the two clips and no row of the Index reservation.
  EXPECT_EQ(main().tvClips.RowCount(), 2);
}

// A clip with a character Windows-1252 lacks keeps a Unicode copy beside its text: an edit in
// the panel reaches both, so the paste gives what the user sees, the ☺ the edit kept included.
TEST_F(PasteTest, AnEditedNonLatinClipPastesItsEditedTextInBothTextFormats) {
  const auto utf16 = [](const std::u16string& text) {
    Bytes bytes;
    for (const char16_t unit : text) {
      bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  const std::string smile = os::Utf8ToCp1252Lossless("\xE2\x98\xBA");
  Copy({{desktop::kCfUnicodeText, utf16(u"Smile \u263A original")},
        {desktop::kCfText, B("Smile ? original" + std::string(1, '\0'))}});
  RunFor(400);
  const std::int32_t index = main().NewestClipIndex();
  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), index);
  ASSERT_EQ(main().ClipPanel.MemoRichEdit.Text(), "Smile " + smile + " original");
  main().ClipPanel.MemoRichEdit.SetText("Smile " + smile + " EDITED");

  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, false, "", false));
  EXPECT_EQ(ClipboardAnsiText(), "Smile " + smile + " EDITED");
  const auto* unicode = desk().clipboard().Find(desktop::kCfUnicodeText);
  ASSERT_NE(unicode, nullptr);
  EXPECT_EQ(*unicode, utf16(u"Smile \u263A EDITED"));
  EXPECT_EQ(Field(index, "ClipText"), "Smile " + smile + " EDITED");
}

// A browser's copy keeps HTML and RTF forms beside its text; after an edit in the panel they
// would paste the text as captured into a program that takes rich text, so they go, and every
// program gets the edited text. An unedited clip keeps them.
TEST_F(PasteTest, AnEditedClipLosesItsRichCopiesSoEveryProgramPastesTheEdit) {
  const desktop::ClipboardFormat rtf =
      program_->platform.Formats().RegisterFormat("Rich Text Format");
  std::vector<std::pair<desktop::ClipboardFormat, Bytes>> formats = WithHtml("bold original");
  formats.emplace_back(rtf, B("{\\rtf1 \\b bold original}"));
  const desktop::ClipboardFormat html = formats[1].first;
  Copy(formats);
  RunFor(400);
  const std::int32_t index = main().NewestClipIndex();
  main().Show();
  ASSERT_EQ(main().GetCurrentClipIndex(), index);
  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, false, "", false));
  EXPECT_NE(desk().clipboard().Find(html), nullptr) << "an unedited clip keeps its HTML";
  EXPECT_NE(desk().clipboard().Find(rtf), nullptr) << "an unedited clip keeps its RTF";

  main().ClipPanel.MemoRichEdit.SetText("bold EDITED");
  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, false, "", false));
  EXPECT_EQ(ClipboardAnsiText(), "bold EDITED");
  EXPECT_EQ(desk().clipboard().Find(html), nullptr);
  EXPECT_EQ(desk().clipboard().Find(rtf), nullptr);
  EXPECT_EQ(Field(index, "ClipText"), "bold EDITED");
}

TEST_F(PasteTest, AClipboardWriteFlashesTheCopiedImageUntil400MsAfterIt) {
  const std::int32_t index = AddRow({.text = "flash"});
  RunFor(500);
  ASSERT_EQ(main().TrayIconImage(), TMainForm::kTrayImageMonitoring);
  ASSERT_TRUE(main().PasteClipByIndex(index, false, false, false, "", false));
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageCopied);
  RunFor(399);
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageCopied);
  RunFor(1);
  EXPECT_EQ(main().TrayIconImage(), TMainForm::kTrayImageMonitoring);
}

}  // namespace
}  // namespace mainwindow

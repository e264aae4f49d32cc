// The capture of clipboard changes on the simulated desktop: one capture per burst, the join
// notice and the reset window, the program's own writes, the application lists, the size
// limits and the external image file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "capture_fixture.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/code_page.h"
#include "support/file_bytes.h"
#include "support/png_text_fields.h"
#include "util/kv_convert.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::CaptureTest;

TEST_F(CaptureTest, ABurstOfChangesGivesOneCaptureOneDelayAfterTheLast) {
  FrontWindowOf("/usr/bin/gedit");
  const auto before = main().CaptureCounters();
  const std::uint32_t start = Now();
  CopyText("one");
  RunFor(50);
  CopyText("two");
  RunFor(50);
  CopyText("three");
  RunFor(400);
  // Each notice arrives 10 ms after its copy; the last at +110, the capture 200 ms later.
  EXPECT_EQ(CaptureTimes(), std::vector<std::uint32_t>{start + 310});
  EXPECT_EQ(main().CaptureCounters().triggered - before.triggered, 3u);
  EXPECT_EQ(main().CaptureCounters().clips_added - before.clips_added, 1u);
}

TEST_F(CaptureTest, TheDelayOptionIsClampedAndZeroMeans100) {
  FrontWindowOf("/usr/bin/gedit");
  const struct {
    std::int64_t option;
    std::uint32_t delay;
  } cases[] = {{0, 100}, {500, 500}, {1000, 1000}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.option);
    options().acNumberEditClipEventDelay.SetValue(row.option);
    const std::size_t seen = CaptureTimes().size();
    const std::uint32_t start = Now();
    CopyText("text " + std::to_string(row.option));
    RunFor(1500);
    ASSERT_EQ(CaptureTimes().size(), seen + 1);
    EXPECT_EQ(CaptureTimes().back(), start + 10 + row.delay);
  }
}

// A notice that shows the clipboard as it was before the join and comes within 100 ms of it
// (the join's own, or one of a copy made just before) schedules nothing; a later one is
// scheduled but files nothing. A copy made since the join is captured however soon it comes.
TEST_F(CaptureTest, OnlyACopyMadeSinceARejoinIsCapturedHoweverSoon) {
  FrontWindowOf("/usr/bin/gedit");
  CopyText("captured before");
  RunFor(300);
  ASSERT_EQ(Newest("ClipText"), "captured before");
  const struct {
    const char* name;
    bool made_since_join;
    std::uint32_t notice_after_join_ms;
    bool scheduled;
    bool stored;
  } rows[] = {{"made before, told at 80 ms", false, 80, false, false},
              {"made before, told at 120 ms", false, 120, true, false},
              {"made since, told at 80 ms", true, 80, true, true}};
  int copy = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunFor(2000);
    const std::string text = "copy " + std::to_string(++copy);
    const int rows_before = RowCount();
    if (!row.made_since_join) {
      desk().clipboard().SetNotifyDelay(row.notice_after_join_ms);
      CopyText(text);
    }
    main().ReestablishClipboardChainClick();
    // The join's own notice comes at once: counted as ignored.
    auto counts = main().CaptureCounters();
    RunFor(1);
    EXPECT_EQ(main().CaptureCounters().ignore, counts.ignore + 1);
    counts = main().CaptureCounters();
    if (row.made_since_join) {
      desk().clipboard().SetNotifyDelay(row.notice_after_join_ms - 1);
      CopyText(text);
    }
    RunFor(row.notice_after_join_ms);
    EXPECT_EQ(main().CaptureCounters().triggered - counts.triggered, row.scheduled ? 1u : 0u);
    EXPECT_EQ(main().CaptureCounters().ignore - counts.ignore, row.scheduled ? 0u : 1u);
    RunFor(2000);
    EXPECT_EQ(RowCount() - rows_before, row.stored ? 1 : 0);
    if (row.stored) {
      EXPECT_EQ(Newest("ClipText"), text);
    }
    desk().clipboard().SetNotifyDelay(sim::SimClipboard::kDefaultNotifyDelayMs);
  }
}

// Joining, whether capture is switched on (as the start-up does) or the chain re-established,
// files nothing the clipboard already held, however long after; a copy made half a second
// after the join is stored.
TEST_F(CaptureTest, AJoinFilesWhatTheClipboardHeldNeverButACopyHalfASecondLater) {
  FrontWindowOf("/usr/bin/gedit");
  const struct {
    const char* name;
    bool reestablish;  // else capture switched off and on
  } rows[] = {{"capture switched on", false}, {"chain re-established", true}};
  int copy = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    main().SetClipboardMonitoring(false);
    const std::string held = "held while capture was off " + std::to_string(++copy);
    CopyText(held);
    RunFor(300);
    main().SetClipboardMonitoring(true);
    if (row.reestablish) {
      RunFor(2000);
      main().ReestablishClipboardChainClick();
    }
    const int rows_before = RowCount();
    RunFor(500);
    const std::string copied = "copied half a second later " + std::to_string(copy);
    CopyText(copied);
    RunFor(400);
    EXPECT_EQ(RowCount() - rows_before, 1);
    EXPECT_EQ(Newest("ClipText"), copied);
    RunFor(3000);
    EXPECT_EQ(RowCount() - rows_before, 1) << "what the clipboard held was filed";
  }
}

// On X11 the clipboard empties when the program that copied ends: while capture is on, the
// newest clip goes back on it with all its formats and is not stored again.
TEST_F(CaptureTest, AClipboardWhoseHolderEndsGetsTheNewestClipBackWhileCaptureIsOn) {
  const desktop::ClipboardFormat html = program_->platform.Formats().RegisterFormat("HTML Format");
  const struct {
    const char* name;
    bool monitoring;
    bool copied_again;  // another program copies before the word arrives
    bool put_back;
  } cases[] = {
      {"capture on", true, false, true},
      {"capture off", false, false, false},
      {"copied again meanwhile", true, true, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    main().SetClipboardMonitoring(true);
    RunFor(1100);
    FrontWindowOf("/usr/bin/firefox");
    Copy(WithHtml(std::string("kept ") + row.name));
    RunFor(400);
    ASSERT_EQ(Newest("ClipText"), std::string("kept ") + row.name);
    const int rows = RowCount();
    if (!row.monitoring) main().SetClipboardMonitoring(false);
    desk().clipboard().HolderEnds();
    if (row.copied_again) CopyText("newer copy");
    RunFor(2000);
    if (row.put_back) {
      ASSERT_NE(desk().clipboard().Find(html), nullptr);
      EXPECT_EQ(*desk().clipboard().Find(html), B(std::string("<b>kept ") + row.name + "</b>"));
      EXPECT_EQ(*desk().clipboard().Find(desktop::kCfText),
                B(std::string("kept ") + row.name + std::string(1, '\0')));
    } else if (!row.copied_again) {
      EXPECT_TRUE(desk().clipboard().Formats().empty());
    } else {
      EXPECT_EQ(*desk().clipboard().Find(desktop::kCfText), B(std::string("newer copy\0", 11)));
    }
    EXPECT_EQ(RowCount(), rows + (row.copied_again ? 1 : 0)) << "nothing stored again";
  }
}

TEST_F(CaptureTest, ProgramsOwnWriteCountsAsIgnored) {
  FrontWindowOf("/usr/bin/gedit");
  const auto counts = main().CaptureCounters();
  main().BeginIgnoreCapture();
  CopyText("pasted by us");
  main().EndIgnoreCaptureDelayed();
  RunFor(500);
  EXPECT_TRUE(CaptureTimes().empty());
  EXPECT_EQ(main().CaptureCounters().ignore, counts.ignore + 1);
  RunFor(600);
  EXPECT_FALSE(main().CaptureIgnored()) << "the suppression ends one timer interval later";
}

TEST_F(CaptureTest, OwnWindowStoresNothing) {
  const desktop::WindowHandle own =
      desk().windows().AddWindow({"Quillvane", "Main", static_cast<std::int32_t>(getpid())});
  desk().windows().SetForegroundWindow(own);
  desk().clipboard().PutFromThisProgram({{desktop::kCfText, B(std::string("from our own window", 20))}});
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 0u);
}

// A program whose windows the desktop does not show (a Wayland program beside the program on
// XWayland) copies while the program's window was the last one in front: a clip, with no source.
TEST_F(CaptureTest, AnotherProgramsCopyWithOurWindowInFrontIsKeptWithNoSource) {
  FrontWindowOf("/usr/bin/gedit", kWatched);
  const desktop::WindowHandle own =
      desk().windows().AddWindow({"Quillvane", "Main", static_cast<std::int32_t>(getpid())});
  desk().windows().SetForegroundWindow(own);
  RunFor(300);
  CopyText("from a window the desktop does not show");
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 1u);
  EXPECT_EQ(Newest("ClipText"), "from a window the desktop does not show");
  EXPECT_EQ(Newest("Application"), "");
  EXPECT_EQ(Newest("FullApplicationPath"), "");
}

// No front window known: the copy names no program, and the lists judge it so.
TEST_F(CaptureTest, ACopyWithNoKnownFrontWindowNamesNoProgram) {
  const struct {
    const char* name;
    std::vector<std::string> excludes;
    std::vector<std::string> only;
    bool stored;
  } cases[] = {
      {"the last program seen is excluded", {"gedit"}, {}, true},
      {"only the last program seen is captured", {}, {"gedit"}, false},
  };
  std::uint32_t added = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    options().MemoAppExcludes.SetLines(row.excludes);
    options().MemoAppOnly.SetLines(row.only);
    const desktop::WindowHandle editor = FrontWindowOf("/usr/bin/gedit", kWatched);
    RunFor(300);
    // The front window becomes one the desktop cannot name.
    desk().windows().RemoveWindow(editor);
    CopyText(std::string("copied: ") + row.name);
    RunFor(300);
    if (row.stored) ++added;
    EXPECT_EQ(main().CaptureCounters().clips_added, added);
    EXPECT_EQ(main().LastActiveAppFileName(), "");
    EXPECT_EQ(main().LastActiveWindowHandle(), desktop::kNoWindow);
  }
  EXPECT_EQ(Newest("Application"), "");
  EXPECT_EQ(Newest("ClipText"), "copied: the last program seen is excluded");
}

TEST_F(CaptureTest, OnlyAChangeWithContentIsAClip) {
  const desktop::ClipboardFormat html = program_->platform.Formats().RegisterFormat("HTML Format");
  const struct {
    const char* name;
    std::vector<std::pair<desktop::ClipboardFormat, Bytes>> formats;
    std::vector<desktop::ClipboardFormat> failing;
    bool stored;
  } cases[] = {
      // The owner died half-way through the transfer: every read failed.
      {"every read failed", {{desktop::kCfText, B("lost")}, {desktop::kCfUnicodeText, B("l\0")}},
       {desktop::kCfText, desktop::kCfUnicodeText}, false},
      // A selection taken over by a client that serves no bytes.
      {"empty texts", {{desktop::kCfText, Bytes{0}}, {desktop::kCfUnicodeText, Bytes{0, 0}}}, {},
       false},
      {"a failed text beside an empty one", {{desktop::kCfText, Bytes{0}}, {html, B("<b>")}},
       {html}, false},
      {"a failed text beside HTML", {{desktop::kCfText, B("t")}, {html, B("<b>kept</b>")}},
       {desktop::kCfText}, true},
  };
  const int rows_before = RowCount();
  std::uint32_t added = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FrontWindowOf("/usr/bin/gedit");
    for (const desktop::ClipboardFormat format : row.failing) desk().clipboard().FailFormat(format);
    Copy(row.formats);
    RunFor(300);
    EXPECT_EQ(CaptureTimes().size(), static_cast<std::size_t>(&row - cases + 1));
    if (row.stored) ++added;
    EXPECT_EQ(main().CaptureCounters().clips_added, added);
    desk().clipboard().ClearFailures();
  }
  EXPECT_EQ(RowCount(), rows_before + static_cast<int>(added));
}

TEST_F(CaptureTest, SourceWindowIsRecordedAndTheShellRefused) {
  const desktop::WindowHandle editor = FrontWindowOf("/usr/bin/gedit", false, std::string(300, 'T'));
  CopyText("a");
  RunFor(300);
  EXPECT_EQ(main().LastActiveAppFileName(), "gedit");
  EXPECT_EQ(main().LastActiveAppPath(), "/usr/bin/gedit");
  EXPECT_EQ(main().LastActiveAppNiceName(), "gedit");
  EXPECT_EQ(main().LastActiveWindowTitle(), std::string(253, 'T'));
  FrontWindowOf("C:\\Windows\\explorer.exe");
  CopyText("b");
  RunFor(300);
  EXPECT_EQ(main().LastActiveWindowHandle(), editor) << "the shell's record is refused";
  EXPECT_EQ(main().CaptureCounters().clips_added, 2u);
}

TEST_F(CaptureTest, ExcludeAndOnlyListsDecide) {
  options().MemoAppExcludes.SetLines({"  Notepad.EXE "});
  FrontWindowOf("C:\\Windows\\notepad.exe", kWatched);
  CopyText("excluded");
  RunFor(1300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 0u);
  options().MemoAppOnly.SetLines({"", "word.exe"});
  FrontWindowOf("C:\\Office\\WORD.EXE", kWatched);
  RunFor(300);
  CopyText("from word");
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 1u);
  FrontWindowOf("/usr/bin/gedit", kWatched);
  RunFor(300);
  CopyText("not on the only list");
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 1u);
}

TEST_F(CaptureTest, AProgramLeftWithin200MsStillCounts) {
  options().MemoAppExcludes.SetLines({"word.exe"});
  FrontWindowOf("word.exe", kWatched);
  CopyText("copied in word");
  RunFor(20);
  // The user switches before the capture runs; the capture's own refresh makes word.exe the
  // previous program, within 200 ms.
  FrontWindowOf("notepad.exe");
  RunFor(300);
  EXPECT_EQ(CaptureTimes().size(), 1u);
  EXPECT_EQ(main().CaptureCounters().clips_added, 0u);
  RunFor(500);
  CopyText("copied in notepad long after");
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, 1u);
}

TEST_F(CaptureTest, TheSameTextTwiceIsADuplicateOfThePreviousEvent) {
  FrontWindowOf("/usr/bin/gedit");
  CopyText("same");
  RunFor(2000);
  const auto counts = main().CaptureCounters();
  CopyText("same");
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().duplicate, counts.duplicate + 1);
  EXPECT_EQ(main().CaptureCounters().ignore, counts.ignore + 1);
  EXPECT_EQ(main().CaptureCounters().clips_added, counts.clips_added);
}

TEST_F(CaptureTest, APlainTextOverItsLimitStoresNothing) {
  // No re-join for the new window, whose own notice would count as ignored.
  options().CheckBoxRestablishNewApps.SetChecked(false);
  FrontWindowOf("/usr/bin/gedit");
  const auto counts = main().CaptureCounters();
  CopyText(std::string(250000, 'x'));
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().clips_added, counts.clips_added);
  EXPECT_EQ(main().CaptureCounters().too_big, counts.too_big + 1);
  EXPECT_EQ(main().CaptureCounters().ignore, counts.ignore);
}

// Each copy that a plain-text limit drops leaves one line in the operations log with its size
// and the limit, so that a person without capture sounds can tell why it is missing.
TEST_F(CaptureTest, ADroppedTextLeavesOneLogLineWithItsSizeAndTheLimit) {
  options().CheckBoxRestablishNewApps.SetChecked(false);
  FrontWindowOf("/usr/bin/gedit");
  const struct {
    const char* name;
    bool limit_on;
    std::int64_t limit_kb;
    std::size_t text_bytes;  // the copy also carries its terminating zero
    const char* line;        // nullptr: none
  } cases[] = {
      {"over the default limit", true, 200, 250000,
       "A copied text of 250001 bytes was not stored: the limit for a plain text is 200000 bytes "
       "(View > Options > Capture Rules / Limits)."},
      {"over a raised limit", true, 300, 300500,
       "A copied text of 300501 bytes was not stored: the limit for a plain text is 300000 bytes "
       "(View > Options > Capture Rules / Limits)."},
      {"within the limit", true, 200, 1000, nullptr},
      {"the limit switched off", false, 200, 250000, nullptr},
  };
  const classlib::TStringLines& log = options().RichEditLog.Lines();
  const auto not_stored_lines = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : log) {
      if (line.find("] A copied text of ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  };
  char fill = 'a';
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    options().CheckBoxCapturePlaintextApplyLimit.SetChecked(row.limit_on);
    options().acNumberEditCapsizePlaintextKb2.SetValue(row.limit_kb);
    const std::vector<std::string> before = not_stored_lines();
    CopyText(std::string(row.text_bytes, fill++));
    RunFor(300);
    const std::vector<std::string> after = not_stored_lines();
    if (row.line == nullptr) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.back().ends_with(std::string("] ") + row.line)) << after.back();
  }
}

TEST_F(CaptureTest, AHugePrivateFormatIsDroppedAndTheTextKept) {
  FrontWindowOf("/usr/bin/gedit");
  const desktop::ClipboardFormat private_format =
      program_->platform.Formats().RegisterFormat("Private Big Format");
  Bytes text = B("kept");
  text.push_back(0);
  Copy({{desktop::kCfText, text}, {private_format, Bytes(10'000'000, 7)}});
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().too_big, 1u);
  EXPECT_EQ(main().CaptureCounters().clips_added, 1u);
  EXPECT_EQ(Newest("ClipText"), "kept");
  // Only the text is left, and it lives in ClipText: no blob is stored.
  EXPECT_EQ(Newest("Formats"), "");
  EXPECT_EQ(Newest("ClipBlobInfo"), "");
  EXPECT_EQ(Newest("ClipFormatNum"), "2");
}

TEST_F(CaptureTest, TheFirstCaptureFromAWindowRejoinsOnceAndTheJoinNoticeIsIgnored) {
  const std::string rejoin = "TMainForm::DoReestablishClipChain HandleSpecialReestablishApps1";
  FrontWindowOf("/usr/bin/gedit");
  const auto counts = main().CaptureCounters();
  CopyText("first");
  RunFor(300);
  EXPECT_EQ(program_->platform.Count(rejoin), 1);
  EXPECT_EQ(main().CaptureCounters().ignore, counts.ignore + 1);
  CopyText("second");
  RunFor(300);
  EXPECT_EQ(program_->platform.Count(rejoin), 1);
  EXPECT_EQ(main().CaptureCounters().clips_added, 2u);
}

TEST_F(CaptureTest, ActivatingAnOfficeWindowRejoinsEvenWithoutACapture) {
  const std::string rejoin = "TMainForm::DoReestablishClipChain HandleSpecialReestablishApps1";
  FrontWindowOf("/usr/bin/gedit", kWatched);
  EXPECT_EQ(program_->platform.Count(rejoin), 0);
  FrontWindowOf("/opt/office/program/soffice.bin", kWatched);
  EXPECT_EQ(program_->platform.Count(rejoin), 1);
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

namespace fs = std::filesystem;
using testing_support::CaptureTest;

void PutLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit DIB of one colour.
std::vector<std::uint8_t> SolidDib(std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = (width * 3 + 3) & ~3u;
  std::vector<std::uint8_t> dib(40 + stride * height, 0x80);
  std::fill(dib.begin(), dib.begin() + 40, 0);
  PutLe(dib, 0, 40, 4);
  PutLe(dib, 4, width, 4);
  PutLe(dib, 8, height, 4);
  PutLe(dib, 12, 1, 2);
  PutLe(dib, 14, 24, 2);
  return dib;
}

TEST_F(CaptureTest, SoundsPlayOnCaptureAndOnADuplicateOnlyWhenSpacedOut) {
  fs::create_directories(app_dir_ + "Sounds");
  std::ofstream(app_dir_ + "Sounds/BLURBSND.WAV") << "RIFF";
  std::ofstream(app_dir_ + "Sounds/UTILITYSND.WAV") << "RIFF";
  FrontWindowOf("/usr/bin/gedit");
  const std::string capture_sound = app_dir_ + "Sounds/BLURBSND.WAV";
  const std::string utility_sound = app_dir_ + "Sounds/UTILITYSND.WAV";
  CopyText("sound");
  RunFor(300);
  EXPECT_EQ(program_->platform.Count("sound play " + capture_sound), 1);
  // The relative name was found under the program's folder and kept as the full name.
  EXPECT_EQ(options().EditSoundFile.Text(), app_dir_ + "Sounds/BLURBSND.WAV");
  RunFor(2000);
  CopyText("sound");
  RunFor(300);
  EXPECT_EQ(program_->platform.Count("sound play " + utility_sound), 1);
  CopyText("sound");
  RunFor(300);
  EXPECT_EQ(program_->platform.Count("sound play " + utility_sound), 1)
      << "an identical event within 500 ms is dropped silently";
  EXPECT_EQ(program_->platform.Count("sound load " + utility_sound), 1)
      << "a sound file loads once";
}

TEST_F(CaptureTest, AnImageBecomesAPngFileNamedWithItsSizeAndHash) {
  FrontWindowOf("/usr/bin/gimp");
  Copy({{desktop::kCfDib, SolidDib(800, 600)}});
  RunFor(300);
  const std::string hash = KV_ULongToHex8(main().CaptureHashOfLastEvent());
  const std::regex name(".*/Database/Files/[0-9]{4}/[0-9]{2}/[0-9]{2}_800x600_" + hash + "\\.png");
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(app_dir_ + "Database/Files")) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], name)) << files[0];
  EXPECT_EQ(main().CaptureCounters().images_stored, 1u);
  EXPECT_EQ(main().LastCaptureKindText(), "image");
  const std::string size = std::to_string(fs::file_size(files[0]));
  EXPECT_EQ(Newest("ClipFormatNum"), "1");
  EXPECT_EQ(Newest("FileCount"), "1");
  EXPECT_EQ(Newest("FileList").rfind(files[0] + " | 800x600  (", 0), 0u) << Newest("FileList");
  EXPECT_EQ(Newest("Title").rfind("From gimp - 800x600  (", 0), 0u) << Newest("Title");
  EXPECT_EQ(Newest("Formats"), "IMG") << "the picture lives in its file";
  // The file says where it came from.
  const auto fields = testing_support::PngTextFields(testing_support::ReadFileBytes(files[0]));
  ASSERT_EQ(fields.count("Description"), 1u);
  EXPECT_EQ(fields.at("Description").rfind("QVN Capture on ", 0), 0u) << fields.at("Description");
  EXPECT_NE(fields.at("Description").find(" from "), std::string::npos);
  EXPECT_EQ(fields.at("Comment"), fields.at("Description"));
}

TEST_F(CaptureTest, TheImageDescriptionReplacesItsEntryAndClearsWhole) {
  classlib::TImageEnView view("view");
  view.IOParams.TextEntries = {{"Author", "me"}, {"Description", "old"}};
  main().SetImageDescription(view, "new");
  EXPECT_EQ(view.IOParams.Comment, "new");
  EXPECT_EQ(view.IOParams.CommentLines, std::vector<std::string>{"new"});
  const std::vector<std::pair<std::string, std::string>> replaced = {{"Author", "me"},
                                                                     {"Description", "new"}};
  EXPECT_EQ(view.IOParams.TextEntries, replaced);
  main().ClearImageDescription(view);
  EXPECT_EQ(view.IOParams.Comment, "");
  EXPECT_TRUE(view.IOParams.CommentLines.empty());
  EXPECT_TRUE(view.IOParams.TextEntries.empty());
  main().SetImageDescription(view, "added");
  const std::vector<std::pair<std::string, std::string>> added = {{"Description", "added"}};
  EXPECT_EQ(view.IOParams.TextEntries, added);
}

TEST_F(CaptureTest, AnImageAboveTheAreaLimitIsRefusedFromItsHeader) {
  FrontWindowOf("/usr/bin/gimp");
  // The header claims 65536 x 65537 pixels over a few bytes: refused before any decoding.
  std::vector<std::uint8_t> dib = SolidDib(4, 4);
  PutLe(dib, 4, 65536, 4);
  PutLe(dib, 8, 65537, 4);
  Bytes text = B("caption");
  text.push_back(0);
  Copy({{desktop::kCfText, text}, {desktop::kCfDib, dib}});
  RunFor(300);
  EXPECT_EQ(main().CaptureCounters().too_big, 1u);
  EXPECT_EQ(main().CaptureCounters().images_stored, 0u);
  EXPECT_EQ(Newest("ClipText"), "caption");
  EXPECT_EQ(Newest("FileCount"), "0");
  EXPECT_TRUE(options().CheckBox_ShowedTip_ImageTooBig.Checked());
}


// The options dialog's capture box is a privacy switch: Accept with it unticked stores nothing
// more from then on, Cancel brings back what the file holds, and the tray icon shows the state.
TEST_F(CaptureTest, TheMonitorBoxSwitchesCaptureAtOnceAndTheTrayIconShowsIt) {
  FrontWindowOf("/usr/bin/gedit");
  struct Row {
    const char* name;
    bool tick;
    classlib::TModalResult answer;
    bool monitoring;
  };
  const Row rows[] = {{"unticked, Accept", false, classlib::mrOk, false},
                      {"ticked, Cancel", true, classlib::mrCancel, false},
                      {"ticked, Accept", true, classlib::mrOk, true}};
  int copy = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    program_->platform.Modal().Script = [&](classlib::TForm&) {
      options().CheckBoxMonitorClipboard.SetChecked(row.tick);
      return row.answer;
    };
    main().OptionsItemClick();
    EXPECT_EQ(main().MonitoringEngaged(), row.monitoring);
    EXPECT_EQ(options().CheckBoxMonitorClipboard.Checked(), row.monitoring);
    EXPECT_EQ(main().TrayIconImage(), row.monitoring ? TMainForm::kTrayImageMonitoring
                                                     : TMainForm::kTrayImageNotMonitoring);
    // Past the join's reset window.
    RunFor(1100);
    const int rows_before = RowCount();
    CopyText("private " + std::to_string(++copy));
    RunFor(1000);
    EXPECT_EQ(RowCount() - rows_before, row.monitoring ? 1 : 0);
  }
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

using testing_support::CaptureTest;

// "Ωmega ✓ café Да 中文" as the clipboard holds it and as the row keeps it.
const std::u16string kUnicodeClip = u"\u03A9mega \u2713 caf\u00E9 \u0414\u0430 \u4E2D\u6587";
const std::string kEscapedClip =
    "\x81" "00Q1mega \x81" "07PV caf\xE9 \x81" "00T0\x81" "00TS \x81" "0FFX\x81" "0K1Z";

std::vector<std::uint8_t> Utf16Le(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::vector<std::uint8_t> Ansi(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

TEST_F(CaptureTest, AUnicodeClipKeepsItsRealCharactersInTheRowsTexts) {
  options().EditClipName.SetText("%shortexcerpt%");
  const struct {
    const char* name;
    std::string ansi;  // the 8-bit text the program put beside the Unicode one
    std::string clip_text;
  } cases[] = {
      {"the code page's own form, as Windows makes it", "?mega ? caf\xE9 ?? ??", kEscapedClip},
      {"already the escaped form, as the X11 backend reads it", kEscapedClip, kEscapedClip},
      {"another text altogether stays as it is", "other text", "other text"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FrontWindowOf("/usr/bin/gedit");
    Copy({{desktop::kCfUnicodeText, Utf16Le(kUnicodeClip)}, {desktop::kCfText, Ansi(row.ansi)}});
    RunFor(2000);
    EXPECT_EQ(Newest("ClipText"), row.clip_text);
    EXPECT_EQ(Newest("Title"), row.clip_text);
    EXPECT_EQ(Newest("ExcerptText"), row.clip_text);
    EXPECT_EQ(Newest("Formats"), "TXT,UNI");
  }
}

TEST_F(CaptureTest, QuickSearchFindsTheNonLatinWordsOfACapturedClip) {
  FrontWindowOf("/usr/bin/gedit");
  CopyText("plain words");
  RunFor(2000);
  FrontWindowOf("/usr/bin/kate");
  Copy({{desktop::kCfUnicodeText, Utf16Le(kUnicodeClip)},
        {desktop::kCfText, Ansi("?mega ? caf\xE9 ?? ??")}});
  RunFor(2000);
  const std::int32_t unicode_clip = main().NewestClipIndex();
  // The search box holds what the user typed in the form every text field of the program
  // has: what the code page lacks as escapes.
  for (const char* typed : {"\xD0\x94\xD0\xB0", "\xE4\xB8\xAD\xE6\x96\x87", "\xE2\x9C\x93"}) {
    SCOPED_TRACE(typed);
    main().Item_QuickSearchEdit.SetText(os::Utf8ToCp1252Lossless(typed));
    ASSERT_TRUE(main().UpdateFilteredView(false));
    ASSERT_EQ(main().tvClips.RowCount(), 1);
    EXPECT_EQ(std::stoi(main().tvClips.CellText(0, 0)), unicode_clip);
  }
  // A '?' matches no letter the code page lacks.
  main().Item_QuickSearchEdit.SetText("??");
  ASSERT_TRUE(main().UpdateFilteredView(false));
  EXPECT_EQ(main().tvClips.RowCount(), 0);
}

// The window shows while the program starts, before it watches the clipboard: a copy the user
// makes then is filed once the watch begins.
using StartingCaptureTest = testing_support::MainFormTest;

TEST_F(StartingCaptureTest, ACopyMadeWhileTheProgramStartsIsFiledOnceItWatches) {
  testing_support::ProgramInstance program(app_dir_);
  ASSERT_FALSE(program.main->GetInitialized());
  std::vector<std::uint8_t> text{'s', 't', 'a', 'r', 't', 'i', 'n', 'g', 0};
  program.platform.desktop().clipboard().PutFromOtherProgram({{desktop::kCfText, text}});
  RunFor(program, 20);
  WaitForBackup(program);
  program.RunFor(1500);
  program.main->PostTableClips();
  dbc::TLEDRATable& clips = program.main->Store()->TableClips;
  std::vector<std::string> texts;
  for (clips.First(); !clips.Eof(); clips.Next()) {
    texts.push_back(clips.FieldByName("ClipText").AsString());
  }
  EXPECT_EQ(texts, std::vector<std::string>{"starting"});
}

}  // namespace
}  // namespace mainwindow

// A started main window whose capture is ready: the start-up's reset window has passed, the
// source programs are windows of the simulated desktop whose process paths the test names,
// and helpers copy into the clipboard as another program would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "clipstore/clip_store.h"
#include "main_form_fixture.h"
#include "platform/desktop/clipboard_formats.h"

namespace testing_support {

class CaptureTest : public MainFormTest {
 protected:
  using Bytes = std::vector<std::uint8_t>;

  void SetUp() override {
    program_ = Start();
    main().ProcessPathOf = [this](std::int32_t pid) {
      const auto found = process_paths_.find(pid);
      return found == process_paths_.end() ? std::string() : found->second;
    };
    // The start-up joins the watch and resets the capture clocks: a second passes first.
    RunFor(1100);
  }

  mainwindow::TMainForm& main() { return *program_->main; }
  mainwindow::TOptionsForm& options() { return *program_->options; }
  sim::SimDesktop& desk() { return program_->platform.desktop(); }
  void RunFor(std::uint32_t ms) { program_->RunFor(ms); }
  std::uint32_t Now() { return static_cast<std::uint32_t>(desk().clock().ElapsedMs()); }

  // A window of a program with that executable path, brought to the front; kWatched: the
  // window watcher notices it at once (it tracks the front window unforced).
  static constexpr bool kWatched = true;
  desktop::WindowHandle FrontWindowOf(const std::string& path, bool watched = false,
                                      const std::string& title = "doc") {
    const std::int32_t pid = next_pid_++;
    process_paths_[pid] = path;
    const desktop::WindowHandle window = desk().windows().AddWindow({title, "Main", pid});
    desk().windows().SetForegroundWindow(window);
    if (watched) main().TrackActiveWindow(false);
    return window;
  }

  static Bytes B(const std::string& text) { return {text.begin(), text.end()}; }
  // Text as a program puts it: CF_TEXT with its terminating zero.
  void CopyText(const std::string& text) {
    Bytes bytes = B(text);
    bytes.push_back(0);
    desk().clipboard().PutFromOtherProgram({{desktop::kCfText, bytes}});
  }
  void Copy(std::vector<std::pair<desktop::ClipboardFormat, Bytes>> formats) {
    desk().clipboard().PutFromOtherProgram(std::move(formats));
  }

  // Text with an HTML form of it, as a browser puts both.
  std::vector<std::pair<desktop::ClipboardFormat, Bytes>> WithHtml(const std::string& text) {
    const desktop::ClipboardFormat html = program_->platform.Formats().RegisterFormat("HTML Format");
    Bytes ansi = B(text);
    ansi.push_back(0);
    return {{desktop::kCfText, ansi}, {html, B("<b>" + text + "</b>")}};
  }

  // The virtual times at which a capture read the clipboard.
  std::vector<std::uint32_t> CaptureTimes() {
    std::vector<std::uint32_t> times;
    for (const std::string& line : desk().trace().Lines()) {
      if (line.ends_with(" TMainForm::HandleClipboardEvent capture")) {
        times.push_back(static_cast<std::uint32_t>(std::stoul(line)));
      }
    }
    return times;
  }

  // A field of the clip row of that Index as text; "(no row)" when there is none.
  std::string Field(std::int32_t index, const char* name) {
    main().PostTableClips();
    dbc::TLEDRATable& clips = main().Store()->TableClips;
    if (!clips.Locate("Index", classlib::TVariant(index), 0)) return "(no row)";
    return clips.FieldByName(name).AsString();
  }
  std::string Newest(const char* name) { return Field(main().NewestClipIndex(), name); }
  int RowCount() {
    main().PostTableClips();
    dbc::TLEDRATable& clips = main().Store()->TableClips;
    int rows = 0;
    for (clips.First(); !clips.Eof(); clips.Next()) ++rows;
    return rows;
  }

  std::unique_ptr<ProgramInstance> program_;
  std::map<std::int32_t, std::string> process_paths_;
  std::int32_t next_pid_ = 4000;
};

}  // namespace testing_support

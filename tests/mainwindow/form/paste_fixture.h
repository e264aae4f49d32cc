// A started main window ready to paste: a foreign target window the source tracking knows,
// clip rows written straight into the clip table, one-shot actions of "another program" at a
// virtual time, and readers of the keys and clipboard the paste left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture_fixture.h"
#include "clipstore/clip_store.h"
#include "platform/desktop/clipboard_formats.h"

namespace testing_support {

class PasteTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    target_ = FrontWindowOf("/usr/bin/gedit", kWatched, "target");
  }

  struct PasteRow {
    std::string text{};
    std::string title{};
    std::int32_t format_num = 0;
    std::string file_list{};
    std::string description{};
    std::string application = "Gedit";
    std::int32_t parent = 2;
    std::string clip_type{};
  };
  // The new row's Index.
  std::int32_t AddRow(const PasteRow& row) {
    main().PostTableClips();
    dbc::TLEDRATable& clips = main().Store()->TableClips;
    clips.Append();
    clips.FieldByName("ParentId").SetAsInteger(row.parent);
    clips.FieldByName("Title").SetAsString(row.title);
    clips.FieldByName("ClipText").SetAsString(row.text);
    clips.FieldByName("Application").SetAsString(row.application);
    clips.FieldByName("Description").SetAsString(row.description);
    clips.FieldByName("ClipFormatNum").SetAsInteger(row.format_num);
    clips.FieldByName("FileList").SetAsString(row.file_list);
    clips.FieldByName("ClipType").SetAsString(row.clip_type);
    for (const char* date : {"CreationDateTime", "ModificationDateTime"}) {
      clips.FieldByName(date).SetAsDateTime(46368.5);
    }
    clips.Post();
    return clips.FieldByName("Index").AsInteger();
  }

  // Runs the action once, ms of virtual time from now, from the message loop.
  void After(std::uint32_t ms, std::function<void()> action) {
    auto id = std::make_shared<classlib::MessageLoop::TimerId>();
    *id = program_->loop.SetTimer(ms, [this, id, action = std::move(action)] {
      program_->loop.KillTimer(*id);
      action();
    });
  }

  // The key events injected from the trace's mark on: "<ms since mark> down 11".
  std::vector<std::string> KeyTrace(std::size_t from_line, std::uint32_t from_ms) {
    std::vector<std::string> keys;
    const auto& lines = desk().trace().Lines();
    for (std::size_t i = from_line; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const auto at = line.find(" key ");
      if (at == std::string::npos) continue;
      const std::uint32_t ms = static_cast<std::uint32_t>(std::stoul(line)) - from_ms;
      std::string event = line.substr(at + 5);
      event = event.substr(0, event.find(" scan"));
      keys.push_back(std::to_string(ms) + " " + event);
    }
    return keys;
  }
  std::size_t TraceSize() { return desk().trace().Lines().size(); }

  // The clipboard's CF_TEXT without its zero; "(none)" when it holds no text.
  std::string ClipboardAnsiText() {
    const auto* bytes = desk().clipboard().Find(desktop::kCfText);
    if (bytes == nullptr) return "(none)";
    std::string text(bytes->begin(), bytes->end());
    return text.substr(0, text.find('\0'));
  }
  std::vector<desktop::ClipboardFormat> ClipboardFormats() {
    std::vector<desktop::ClipboardFormat> formats;
    for (const auto& entry : desk().clipboard().Formats()) formats.push_back(entry.first);
    return formats;
  }
  std::string StatusText() { return main().StatusBar.Panel(0).Text; }

  desktop::WindowHandle target_ = desktop::kNoWindow;
};

}  // namespace testing_support

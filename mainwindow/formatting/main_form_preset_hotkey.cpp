// TMainForm::ReadPresetFileHotkey: the hotkey a formatting preset file stores, read from the
// file's text without loading the preset.
#include <fstream>
#include <string>
#include <string_view>

#include "mainwindow/form/main_form.h"
#include "util/kv_convert.h"
#include "util/kv_text.h"
#include "util/kv_text_file.h"

namespace mainwindow {
namespace {

constexpr std::string_view kHotkeyKey = "FormatterHotKey.HotKey=";
// Lower case: the box's line is found in any letter case.
constexpr std::string_view kHotkeyBoxKey = "accheckgroupboxhotkey.checked=";

// The rest of the line from start, without its line end.
std::string_view LineFrom(std::string_view text, std::size_t start) {
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Whether the preset was saved with its hotkey box cleared ("False", with or without quotes).
bool HotkeyBoxCleared(const std::string& text) {
  const std::string lower = KV_ToLower(text);
  const std::size_t at = lower.find(kHotkeyBoxKey);
  if (at == std::string::npos) return false;
  std::string value(LineFrom(lower, at + kHotkeyBoxKey.size()));
  KV_Trim(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value == "false";
}

// Whether the file holds a line end at the offset. The head reader drops the control
// characters at the end of a file, so a hotkey line that is the file's last line looks as if it
// had no line end; the file itself tells.
bool LineEndInFileAt(const std::string& path, std::size_t offset) {
  std::ifstream file(path, std::ios::binary);
  if (!file.seekg(static_cast<std::streamoff>(offset))) return false;
  const int next = file.get();
  return next == '\r' || next == '\n';
}

}  // namespace

std::uint32_t TMainForm::ReadPresetFileHotkey(const std::string& path) {
  const std::string text = Kvb_ReadTextFileHead(path);
  if (text.empty() || HotkeyBoxCleared(text)) return 0;
  const std::size_t at = text.find(kHotkeyKey);
  if (at == std::string::npos) return 0;
  const std::size_t start = at + kHotkeyKey.size();
  // A value is complete only with its line end: the head of a longer file may end inside it.
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) {
    if (!LineEndInFileAt(path, text.size())) return 0;
    end = text.size();
  } else if (end > start && text[end - 1] == '\r') {
    // The writer ends lines with CR LF; a file saved with bare LF keeps its last digit.
    --end;
  }
  const std::int32_t value = Kvb_StringToIntDefault(text.substr(start, end - start), 0);
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace mainwindow

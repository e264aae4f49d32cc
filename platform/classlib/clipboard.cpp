// TClipboard: one open and close per call, so the clipboard is never left held.
#include "platform/classlib/clipboard.h"

#include <algorithm>

#include "platform/desktop/clipboard_formats.h"

namespace classlib {

namespace {

// Closes the clipboard on every path out of a call that opened it.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(desktop::Clipboard& clipboard) : clipboard_(clipboard) {}
  ~OpenedClipboard() { clipboard_.Close(); }
  // A copy would close the clipboard a second time.
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

 private:
  desktop::Clipboard& clipboard_;
};

}  // namespace

void TClipboard::Open() {
  // Throws before the caller builds its OpenedClipboard, so a clipboard that was not opened is not
  // closed either.
  if (!clipboard_.Open(owner_)) throw EClipboardException("Cannot open clipboard");
}

bool TClipboard::HasFormat(desktop::ClipboardFormat format) {
  Open();
  OpenedClipboard opened(clipboard_);
  const std::vector<desktop::ClipboardFormat> formats = clipboard_.EnumFormats();
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::string TClipboard::AsText() {
  Open();
  OpenedClipboard opened(clipboard_);
  const desktop::ClipboardData data = clipboard_.GetData(desktop::kCfText, UINT64_MAX);
  // Any failed read counts as no text, not as an error; only a failed open throws.
  if (data.outcome != desktop::ClipboardData::Outcome::kOk) return {};
  // Bytes after the first zero are dropped; without a zero, end is the end of the data and all of
  // it is returned.
  const auto end = std::find(data.bytes.begin(), data.bytes.end(), std::uint8_t{0});
  return std::string(data.bytes.begin(), end);
}

void TClipboard::SetAsText(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The terminator is part of the stored bytes, so even an empty text stores one byte.
  bytes.push_back(0);
  SetAsData(desktop::kCfText, std::move(bytes));
}

void TClipboard::SetAsData(desktop::ClipboardFormat format, std::vector<std::uint8_t> bytes) {
  Open();
  OpenedClipboard opened(clipboard_);
  // SetData is tried only once emptying has succeeded. The throw unwinds through opened, which
  // closes the clipboard.
  if (!clipboard_.Empty() || !clipboard_.SetData(format, std::move(bytes))) {
    throw EClipboardException("Cannot set clipboard data");
  }
}

}  // namespace classlib

// TClipboard: the class library's clipboard object, the text-level face of the desktop's
// clipboard. Every call opens the clipboard, does its work and closes it again; a clipboard
// that another program holds open raises EClipboardException. GUI thread; the desktop's
// clipboard must outlive the object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/exception.h"
#include "platform/desktop/clipboard.h"

namespace classlib {

class EClipboardException : public Exception {
 public:
  using Exception::Exception;
};

class TClipboard {
 public:
  TClipboard(desktop::Clipboard& clipboard, desktop::WindowHandle owner)
      : clipboard_(clipboard), owner_(owner) {}

  bool HasFormat(desktop::ClipboardFormat format);
  // The CF_TEXT data up to its first zero; empty when the clipboard holds no text.
  std::string AsText();
  // Empties the clipboard and puts the text as CF_TEXT with its terminating zero.
  void SetAsText(const std::string& text);
  // Empties the clipboard and puts the bytes as one format.
  void SetAsData(desktop::ClipboardFormat format, std::vector<std::uint8_t> bytes);

  desktop::Clipboard& Desktop() { return clipboard_; }

 private:
  void Open();

  desktop::Clipboard& clipboard_;
  desktop::WindowHandle owner_;
};

}  // namespace classlib

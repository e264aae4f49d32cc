// What a clip blob needs of the main window to put an image kept in an external file back on
// the clipboard. The main window implements it; capture code reaches it only through here.
#pragma once

#include <string>

namespace capture {

class ClipboardImageSetter {
 public:
  virtual ~ClipboardImageSetter() = default;
  // Puts the image of the file on the clipboard; with empty_clipboard_first clear, the caller
  // already holds the clipboard open and emptied. True when the image was set.
  virtual bool SetClipboardImageFromFile(const std::string& file_name,
                                         bool empty_clipboard_first) = 0;
};

}  // namespace capture

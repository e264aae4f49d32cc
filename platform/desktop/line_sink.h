// Somewhere lines of text can be shown, such as the memo of the options dialog that echoes the
// operations log. The main window supplies the real one; tests use their own.
#pragma once

#include <string>

namespace desktop {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void AppendLine(const std::string& line) = 0;  // Windows-1252 text, no line break
  virtual void Clear() = 0;
  // Brackets a batch of appends so a view can redraw once at the end; the calls pair up.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

}  // namespace desktop

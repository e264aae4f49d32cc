// Where a text that may begin with a keystroke script came from. A script the person wrote in
// this program is typed as written; one that arrived with a copy from another program (a web
// page's text, say) could press any key combination in the window in front, so it is typed only
// when the person agrees, and otherwise pasted as text.
#pragma once

#include <string>

namespace mainwindow {

// A clip row's ClipType when the person wrote its text in this program (a new clip, a quick
// note) and since then only typed in it.
inline constexpr char kClipTypeWrittenHere[] = "Written";
// Any other text: captured, imported, appended to, rewritten by the program, or holding text
// put in from elsewhere.
inline constexpr char kClipTypeCopied[] = "";

struct KeyScriptSource {
  bool written_here = false;
  // The program the text was copied from, named when the person is asked; may be empty.
  std::string program;

  static KeyScriptSource WrittenHere() { return {true, {}}; }
  // Text read from the clipboard, whose owner the program does not know.
  static KeyScriptSource FromClipboard() { return {}; }
  static KeyScriptSource FromClip(const std::string& clip_type, const std::string& application) {
    return {clip_type == kClipTypeWrittenHere, application};
  }
};

}  // namespace mainwindow

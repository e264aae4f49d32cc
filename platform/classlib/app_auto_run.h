// TacAppAutoRun: starts the program when the user logs in. On this desktop that is a
// freedesktop autostart entry, "<title>.desktop" in the desktop's login-start folder, whose
// Exec line runs the program file with the given switch. GUI thread only.
#pragma once

#include <string>

namespace classlib {

class TacAppAutoRun {
 public:
  // `title` names the entry and its file; `program` is the program file's path and `switch_`
  // the one argument the entry adds (both Windows-1252, written as UTF-8). Without a folder
  // (a desktop that has none) there is no entry and SetAutoRun does nothing.
  TacAppAutoRun(std::string title, std::string program, std::string switch_,
                std::string folder);

  // Whether the entry exists.
  bool AutoRun() const;
  // Writes the entry (replacing a stale one whole) or deletes it. Throws std::system_error,
  // naming the file, when the entry cannot be written or deleted; an entry already as asked is
  // left alone.
  void SetAutoRun(bool on);

  // The entry's file and its exact contents.
  std::string EntryPath() const;
  std::string EntryText() const;

 private:
  std::string title_;
  std::string program_;
  std::string switch_;
  std::string folder_;
};

// One argument of a desktop entry's Exec line: as it is when it holds only plain characters,
// else in double quotes with '"', '`', '$' and '\' escaped by a backslash; every '%' doubled.
std::string DesktopExecArgument(const std::string& utf8_argument);

}  // namespace classlib

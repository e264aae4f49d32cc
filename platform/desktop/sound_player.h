// One wave sound the program plays (a capture or utility sound): loaded from a file once,
// played as often as asked, never looping. The desktop makes one player per sound. GUI thread.
#pragma once

#include <string>

namespace desktop {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Loads the file (Windows-1252 path); false when it is missing or not a sound the desktop
  // can play, and the last file loaded stays in use then.
  virtual bool LoadFromFile(const std::string& file_name) = 0;
  // Plays the loaded sound once; nothing without one.
  virtual void Play() = 0;
};

}  // namespace desktop

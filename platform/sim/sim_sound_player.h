// A sound player of the simulated desktop: a file loads when it exists, and every load and
// play is written to the desktop's trace ("sound load <file>", "sound play <file>").
#pragma once

#include <string>

#include "platform/desktop/sound_player.h"

namespace sim {

class SimTrace;

class SimSoundPlayer final : public desktop::SoundPlayer {
 public:
  explicit SimSoundPlayer(SimTrace& trace) : trace_(trace) {}

  bool LoadFromFile(const std::string& file_name) override;
  void Play() override;

 private:
  SimTrace& trace_;
  std::string loaded_;
};

}  // namespace sim

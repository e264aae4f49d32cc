/*
 * Checks that a sound file exists and traces loads and plays.
 */
#include "platform/sim/sim_sound_player.h"

#include "platform/os/files.h"
#include "platform/sim/sim_trace.h"

namespace sim {

bool SimSoundPlayer::LoadFromFile(const std::string& file_name) {
  const bool loaded = os::IsFile(file_name);
  trace_.Add("sound load " + file_name + (loaded ? "" : " failed"));
  // After a failed load the earlier file stays, and Play traces that one.
  if (loaded) loaded_ = file_name;
  return loaded;
}

void SimSoundPlayer::Play() {
  if (!loaded_.empty()) trace_.Add("sound play " + loaded_);
}

}  // namespace sim

// The real desktop's sound player: a Qt Multimedia sound effect over a wave file. Without an
// audio device the sound stays silent. GUI thread.
#pragma once

#include <memory>

#include "platform/desktop/sound_player.h"

namespace qtview {

std::unique_ptr<desktop::SoundPlayer> MakeQtSoundPlayer();

}  // namespace qtview

#include "platform/qt/qt_sound_player.h"

#include <QSoundEffect>
#include <QUrl>

#include "platform/os/files.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

class QtSoundPlayer final : public desktop::SoundPlayer {
 public:
  bool LoadFromFile(const std::string& file_name) override {
    // The effect loads in the background; a missing file is refused here, a damaged one
    // stays silent.
    if (!os::IsFile(file_name)) return false;
    // Made on first use: starting the audio backend costs time the program's start and end
    // should not pay when no sound ever plays.
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(os::ToNativePath(file_name))));
    effect_->setLoopCount(1);
    return true;
  }

  void Play() override {
    if (effect_) effect_->play();
  }

 private:
  std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace

std::unique_ptr<desktop::SoundPlayer> MakeQtSoundPlayer() {
  return std::make_unique<QtSoundPlayer>();
}

}  // namespace qtview

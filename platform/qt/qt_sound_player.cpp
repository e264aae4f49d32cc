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
    effect_.setSource(QUrl::fromLocalFile(QString::fromStdString(os::ToNativePath(file_name))));
    effect_.setLoopCount(1);
    loaded_ = true;
    return true;
  }

  void Play() override {
    if (loaded_) effect_.play();
  }

 private:
  QSoundEffect effect_;
  bool loaded_ = false;
};

}  // namespace

std::unique_ptr<desktop::SoundPlayer> MakeQtSoundPlayer() {
  return std::make_unique<QtSoundPlayer>();
}

}  // namespace qtview

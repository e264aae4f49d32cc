// TMainForm's capture and utility sounds: each a wave file named in the options, loaded into
// its player only when the option's text changes (a relative name found under the program's
// folder is stored back as the full name), and the two routines that choose between them for
// duplicates and pastes.
#include "mainwindow/form/main_form.h"

#include "mainwindow/settings/options_form.h"
#include "platform/os/files.h"
#include "util/kv_paths.h"

namespace mainwindow {
namespace {

bool SoundFileExists(std::string name) {
  KV_NormalizePathSeparators(name);
  return os::IsFile(name);
}

// Plays the sound of the option, loading it first when the option names another file.
void PlaySound(classlib::TEdit& option, std::string& loaded, desktop::SoundPlayer& player,
               const std::string& app_dir) {
  if (option.Text() != loaded) {
    if (!option.Text().empty() && !SoundFileExists(option.Text()) &&
        SoundFileExists(app_dir + option.Text())) {
      option.SetText(app_dir + option.Text());
    }
    std::string file = option.Text();
    KV_NormalizePathSeparators(file);
    if (player.LoadFromFile(file)) loaded = option.Text();
  }
  if (!loaded.empty()) player.Play();
}

}  // namespace

void TMainForm::PlayCaptureSound() {
  PlaySound(options_->EditSoundFile, LoadedCaptureSoundFile, *icSwav_Capture, AppDir);
}

void TMainForm::PlayUtilitySound() {
  PlaySound(options_->EditUtilitySoundPath, LoadedUtilitySoundFile, *icSwavC_Utility, AppDir);
}

void TMainForm::PlayDuplicateSound() {
  if (options_->CheckBoxPlaySoundOnDuplicate_Capture.Checked()) PlayCaptureSound();
  if (options_->CheckBoxPlaySoundOnDuplicate_Utility.Checked()) PlayUtilitySound();
}

void TMainForm::PlayPasteSound() {
  if (options_->CheckBoxPlaySoundOnPaste_Capture.Checked()) {
    PlayCaptureSound();
  } else if (options_->CheckBoxPlaySoundOnPaste_Utility.Checked()) {
    PlayUtilitySound();
  }
}

}  // namespace mainwindow

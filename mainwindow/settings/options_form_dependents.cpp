// TOptionsForm's controls that are usable only while the option they serve is on.
#include "mainwindow/settings/options_form.h"

namespace mainwindow {

void TOptionsForm::CheckBoxAutoCopyClick() {
  const bool auto_copy = CheckBoxAutoCopy.Checked();
  SendkeyDelayEdit.SetEnabled(auto_copy);
  CheckBoxAutoReplaceClipboard.SetEnabled(auto_copy);
}

void TOptionsForm::CheckBoxMonitorClipboardClick() {
  // The capture sound plays only on a capture.
  const bool monitoring = CheckBoxMonitorClipboard.Checked();
  CheckBoxPlaySound.SetEnabled(monitoring);
  EditSoundFile.SetEnabled(monitoring);
}

}  // namespace mainwindow

// The switches of the update check's parameter text that the built-in check obeys. Each is
// found by a case-sensitive search anywhere in the text, so a folder named in it may count too.
#pragma once

#include <string>

namespace update {

struct TUpdateSwitches {
  bool no_helper_web = false;  // "-nohelperweb": no web check at all
  bool silent_error = false;   // "-silenterror": only a newer published version is shown
  bool show_new = false;       // "-shownew": an up-to-date result ends silently
  bool nothing_exit = false;   // "-nothingexit": an up-to-date result ends silently

  static TUpdateSwitches FromParameterText(const std::string& parameters);
};

}  // namespace update

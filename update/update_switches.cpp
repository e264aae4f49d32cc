/*
 * Turns the update check's parameter text into four independent flags by plain substring search,
 * so the order of the switches and the text between them do not matter.
 */
#include "update/update_switches.h"

namespace update {

TUpdateSwitches TUpdateSwitches::FromParameterText(const std::string& parameters) {
  const auto has = [&parameters](const char* name) {
    return parameters.find(name) != std::string::npos;
  };
  TUpdateSwitches switches;
  switches.no_helper_web = has("-nohelperweb");
  switches.silent_error = has("-silenterror");
  switches.show_new = has("-shownew");
  switches.nothing_exit = has("-nothingexit");
  return switches;
}

}  // namespace update

// The front door of the update check: an installed external updater ("FhUppdater.exe" or
// "fhupdater.exe") takes the check over when it is found, else the program runs its own.
#pragma once

#include <string>
#include <vector>

#include "update/update_services.h"

namespace update {

// What the two halves receive, worked out from the caller's arguments.
struct TUpdateHandOff {
  std::string scan_folder;     // normalised: "", "." and ".." name the program's folder or its parent
  std::string parameters;      // the switches, then -check -closexits "-scandir=<folder>"
  std::vector<std::string> updater_arguments;  // the same, one argv entry each
  std::string title;           // "a" resolved to the automatic caption
};

TUpdateHandOff PlanUpdateHandOff(const std::string& program_name, std::string scan_folder,
                                 const std::string& switches, const std::string& title);

}  // namespace update

// The updater path for one executable name: the hint itself or the hint's folder, the
// updater's registered install folder, then the scan folder. Empty when none exists.
std::string KV_FindUpdaterExecutable(const std::string& scan_folder, const std::string& hint,
                                     const std::string& executable_name);

// The updater under either of its names, the first name first; empty when not installed.
std::string KV_FindUpdaterProgram(const std::string& scan_folder, const std::string& hint);

// Starts the external updater in the scan folder with the switches and returns 1 (whether or
// not it could start), or runs the built-in check and returns 0 when no updater is found or
// force_built_in is set. The updater gets its arguments as an argv, never through a shell.
int KV_CheckForUpdates(const update::TUpdateServices& services, const std::string& program_name,
                       const std::string& scan_folder, const std::string& updater_hint,
                       const std::string& switches, const std::string& title,
                       bool force_built_in);

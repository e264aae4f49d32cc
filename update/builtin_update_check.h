// The program's own update check: read the descriptor beside the program, ask the web, and tell
// the user in the up-to-date box or the result dialog, as the switches in the parameter text
// allow. Blocks the GUI thread while it works; the downloads are bounded by time.
#pragma once

#include <string>

#include "update/update_services.h"

// Stores the texts in a result dialog and runs it modally through the services' driver.
void KV_ShowUpdateResultDialog(const update::TUpdateServices& services, const std::string& web_page,
                               const std::string& caption, const std::string& message,
                               const std::string& whats_new);

// scan_folder holds the program and its descriptor; title is the boxes' caption (empty or "."
// asks for the automatic one, and silence where it would be shown); parameters holds the
// switches.
void KV_RunBuiltInUpdateCheck(const update::TUpdateServices& services,
                              const std::string& program_name, const std::string& scan_folder,
                              std::string title, const std::string& parameters);

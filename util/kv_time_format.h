// Filling a pattern with the current local date and time.
#pragma once

#include <string>

// The pattern with every "%l" made the hour on the 12-hour clock (1..12, no leading zero), then
// formatted by strftime with the current local time (the process clock, os::Now). A pattern without
// '%' comes back unchanged.
std::string KV_ExpandTimeFormat(std::string pattern);

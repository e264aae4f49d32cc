// The database components' error events that the main window handles, with each site's error
// code and what a give-up does ("unchanged" leaves the component's own default: fail). The
// components bind their events to TMainForm::HandleDbError through this table.
#pragma once

#include <span>
#include <string_view>

#include "mainwindow/form/main_form.h"

namespace mainwindow {

struct DbErrorSite {
  std::string_view component;
  std::string_view event;
  std::string_view code;
  TDbErrorAction give_up;
};

inline constexpr DbErrorSite kDbErrorSites[] = {
    {"TableClips", "OnEditError", "DB44", TDbErrorAction::kFail},
    {"TableClips", "OnPostError", "DB45", TDbErrorAction::kFail},
    {"LEDRAQueryClips", "OnPostError", "DB46", TDbErrorAction::kFail},
    {"LEDRAQueryClips", "OnEditError", "DB47", TDbErrorAction::kFail},
    {"LEDRAQueryClips", "OnDeleteError", "DB48", TDbErrorAction::kFail},
    {"TableClips", "OnDeleteError", "DB49", TDbErrorAction::kFail},
    {"LEDRAQueryClips", "OnQueryError", "DB65", TDbErrorAction::kAbort},
    {"LEDRAQueryGroups", "OnPostError", "DBG102", TDbErrorAction::kAbort},
    {"LEDRAQueryGroups", "OnQueryError", "DBG103", TDbErrorAction::kAbort},
    {"LEDRAQueryGroups", "OnEditError", "DBG104", TDbErrorAction::kAbort},
    {"LEDRAQueryGroups", "OnDeleteError", "DBG105", TDbErrorAction::kAbort},
    {"LEDRAQueryClipHelper", "OnDeleteError", "DBG106", TDbErrorAction::kAbort},
    {"LEDRAQueryClipHelper", "OnEditError", "DBG107", TDbErrorAction::kAbort},
    {"LEDRAQueryClipHelper", "OnPostError", "DBG108", TDbErrorAction::kAbort},
    {"LEDRAQueryClipHelper", "OnQueryError", "DBG109", TDbErrorAction::kAbort},
    {"TableGroups", "OnDeleteError", "DBG110", TDbErrorAction::kAbort},
    {"TableGroups", "OnEditError", "DBG111", TDbErrorAction::kAbort},
    {"TableGroups", "OnPostError", "DBG112", TDbErrorAction::kAbort},
    {"LEDRAQueryClips", "OnCachedUpdateError", "DBG113", TDbErrorAction::kAbort},
    {"LEDRAQueryGroups", "OnCachedUpdateError", "DBG114", TDbErrorAction::kAbort},
    {"LEDRAQueryClipHelper", "OnCachedUpdateError", "DBG115", TDbErrorAction::kAbort},
};

}  // namespace mainwindow

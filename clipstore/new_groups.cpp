// New groups made from what the clip view shows: one holding the selected clips, and a virtual
// one matching the current filter; each opens in the edit-group dialog.
#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/variant.h"

namespace clipstore {

std::int32_t ClipStore::MakeNewGroupOrBeep(std::string& title) {
  // MakeNewGroup has reported why it failed; the command only beeps.
  const std::int32_t group = MakeNewGroup(title, -1);
  if (group == -1) host_.Beep();
  return group;
}

void ClipStore::CreateGroupAndMoveSelectedClips() {
  std::string title;
  const std::int32_t group = MakeNewGroupOrBeep(title);
  if (group == -1) return;
  SelectedClipIds.clear();
  host_.CollectSelectedClipIds(SelectedClipIds);
  MoveCollectedClipsToGroup(group, title);
  SelectAndEditGroup(group, true);
}

void ClipStore::MoveCollectedClipsToGroup(std::int32_t group_id, const std::string& group_title) {
  host_.RememberFocusedGridRow();
  host_.BeginGroupTreeUpdate();
  host_.ShowStatusMessage("Moved " + std::to_string(SelectedClipIds.size()) +
                          " clip(s) from group " + CurrentGroupTitle + " into " + group_title +
                          ".");
  MoveSelectedClipsToGroup(group_id);
  host_.RequestFilterUpdate(100, true);
  host_.EndGroupTreeUpdate();
}

void ClipStore::CreateVirtualGroupFromSearch() {
  std::string title;
  const std::int32_t group = MakeNewGroupOrBeep(title);
  if (group == -1) return;
  const std::string filter = host_.CurrentClipViewFilter();
  TableGroups.Locate("Index", classlib::TVariant(std::to_string(group)), 0);
  if (TableGroups.FieldByName("Index").AsInteger() == group) {
    // The new group's own report: a failure here would otherwise reach the person only as the
    // engine's text.
    const bool written = Reported(host_, "EX20", "EX21", "CreateVirtualGroupFromSearch", [&] {
      const bool started =
          TableGroups.State() != classlib::dsEdit && TableGroups.State() != classlib::dsInsert;
      if (started) TableGroups.Edit();
      TableGroups.FieldByName("IsVirtual").SetAsBoolean(true);
      TableGroups.FieldByName("VirtualFilterStringM").SetAsString(filter);
      if (started) PostOrCancel(TableGroups);
    });
    if (!written) return;
  }
  SelectAndEditGroup(group, true);
}

void ClipStore::SelectAndEditGroup(std::int32_t group_id, bool edit) {
  TableGroups.Locate("Index", classlib::TVariant(std::to_string(group_id)), 0);
  if (edit) ItemEditGroupClick();
}

}  // namespace clipstore

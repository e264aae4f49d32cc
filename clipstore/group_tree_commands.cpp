// The group tree's commands: new, edit (the edit-group dialog's exchange), the move commands
// that are not built, the keys, and the drop of clips or a group on a node.
#include <cmath>

#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "clipstore/group_tree_keys.h"

namespace clipstore {

// Up and Down count only with Ctrl held; without it they fall through to kNone, which leaves them
// to the tree's own navigation.
GroupTreeCommand GroupTreeKeyCommand(std::uint16_t key, bool ctrl_held) {
  if (ctrl_held && key == kVkUp) return GroupTreeCommand::kMoveUp;
  if (ctrl_held && key == kVkDown) return GroupTreeCommand::kMoveDown;
  switch (key) {
    case kVkDelete: return GroupTreeCommand::kDelete;
    case kVkInsert: return GroupTreeCommand::kNew;
    case kVkF2: return GroupTreeCommand::kEdit;
    default: return GroupTreeCommand::kNone;
  }
}

void ClipStore::ItemNewGroupClick() {
  std::string title;
  MakeNewGroup(title, -1);
}

void ClipStore::ItemGroupMoveUpClick() {
  host_.ShowNotImplementedMessage();
  RefreshGroupTree();
}

void ClipStore::ItemGroupMoveDownClick() {
  host_.ShowNotImplementedMessage();
  RefreshGroupTree();
}

void ClipStore::GroupTreeKeyDown(std::uint16_t& key, bool ctrl_held) {
  switch (GroupTreeKeyCommand(key, ctrl_held)) {
    case GroupTreeCommand::kNone: return;
    case GroupTreeCommand::kMoveUp: ItemGroupMoveUpClick(); break;
    case GroupTreeCommand::kMoveDown: ItemGroupMoveDownClick(); break;
    case GroupTreeCommand::kDelete: ItemDeleteGroupClick(); break;
    case GroupTreeCommand::kNew: ItemNewGroupClick(); break;
    case GroupTreeCommand::kEdit: ItemEditGroupClick(); break;
  }
  // Reached only after a command ran: the zero, passed back through the reference, marks the key
  // as used. kNone has returned above with the key intact.
  key = 0;
}

// Copies the current row into a GroupEditValues, lets the dialog change it, and writes the fields
// back, except the group id, which is only shown. Leaving the lambda early still reaches the
// refresh below, whose UpdateHotkeys call answers the UnregisterHotkeys made first.
void ClipStore::ItemEditGroupClick() {
  dbc::TLEDRATable& groups = TableGroups;
  Reported(host_, "EX22", "EX23", "ItemEditGroupClick", [&] {
    host_.UnregisterHotkeys();
    GroupEditValues values;
    values.title = groups.FieldByName("Title").AsString();
    values.image_index = groups.FieldByName("ImageIndex").AsInteger();
    values.description = groups.FieldByName("Description").AsString();
    values.is_virtual = groups.FieldByName("IsVirtual").AsBoolean();
    values.sql_filter = groups.FieldByName("VirtualFilterStringM").AsString();
    values.custom_sort = groups.FieldByName("VirtualOrderString").AsString();
    // Truncated toward zero: a stored 2.75 is shown as 2, and accepting the dialog with that value
    // stores 2.0.
    values.order_weight =
        static_cast<std::int64_t>(std::trunc(groups.FieldByName("Ordering").AsFloat()));
    values.hotkey = groups.FieldByName("HotkeyId").AsInteger();
    values.group_id = groups.FieldByName("Index").AsInteger();
    const bool editing =
        groups.State() == classlib::dsEdit || groups.State() == classlib::dsInsert;
    // An edit already pending is written before the dialog opens, so cancelling the dialog does
    // not undo it. If this write fails, the edit is dropped and the dialog is not shown.
    if (editing) PostOrCancel(groups);
    if (!host_.EditGroup(values)) return;
    // The state is read afresh after the dialog. Only an edit begun here is posted here; if the
    // table is already in an edit or insert, the values join it and it stays pending.
    const bool started = groups.State() != classlib::dsEdit && groups.State() != classlib::dsInsert;
    if (started) groups.Edit();
    groups.FieldByName("Title").SetAsString(values.title);
    groups.FieldByName("ImageIndex").SetAsInteger(values.image_index);
    groups.FieldByName("Description").SetAsString(values.description);
    groups.FieldByName("IsVirtual").SetAsBoolean(values.is_virtual);
    groups.FieldByName("VirtualFilterStringM").SetAsString(values.sql_filter);
    groups.FieldByName("VirtualOrderString").SetAsString(values.custom_sort);
    groups.FieldByName("Ordering").SetAsFloat(static_cast<double>(values.order_weight));
    groups.FieldByName("HotkeyId").SetAsInteger(values.hotkey);
    if (started) PostOrCancel(groups);
  });
  // Also after Cancel or a failure: the hotkeys come back with the tree.
  RefreshGroupTree();
}

void ClipStore::GroupDraggedInTree() {
  host_.RememberFocusedGridRow();
  Reported(host_, "EX22", "EX23", "cxDBTreeListGroupsDragDrop", [&] {
    // An edit that is already pending is kept, so its changes and the new modification time go out
    // in one write. If that write fails, PostOrCancel gives up both.
    if (TableGroups.State() != classlib::dsEdit && TableGroups.State() != classlib::dsInsert) {
      TableGroups.Edit();
    }
    TableGroups.FieldByName("ModificationDateTime").SetAsDateTime(host_.GetCurrentDateTime());
    // Written here, where a failure is reported in the program's words: the tree's own write
    // after the drop would show only the engine's.
    PostOrCancel(TableGroups);
  });
}

// The move is given only the group id; the clips travel in the shared SelectedClipIds, which is
// therefore emptied and refilled from the selection before the call.
void ClipStore::ClipsDroppedOnGroup(std::int32_t group_id) {
  host_.RememberFocusedGridRow();
  host_.BeginGroupTreeUpdate();
  SelectedClipIds.clear();
  host_.CollectSelectedClipIds(SelectedClipIds);
  MoveSelectedClipsToGroup(group_id);
  host_.RequestFilterUpdate(100, true);
  host_.EndGroupTreeUpdate();
}

}  // namespace clipstore

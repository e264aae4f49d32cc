// The docking arrangement: loads keep the window's own panel list, so a stored file can neither
// add panels nor drop one.
#include "platform/classlib/docking_manager.h"

namespace classlib {

// Each of the window's panels looks through the whole stored list, so when a name is stored twice
// the later state wins.
void TDockingManager::LoadPanels(const std::vector<TDockPanelState>& stored) {
  for (TDockPanelState& panel : panels_) {
    for (const TDockPanelState& state : stored) {
      if (state.Name == panel.Name) panel = state;
    }
  }
  // The count rises before the notice, so a view that compares generations when told finds the new
  // number.
  ++generation_;
  view_.Changed();
}

// Leaves the generation and the view alone, so the view does not place its panels again in answer
// to its own report. A negative size is dropped.
void TDockingManager::PanelResized(const std::string& name, std::int32_t size) {
  if (size < 0) return;
  for (TDockPanelState& panel : panels_) {
    if (panel.Name == name) panel.Size = size;
  }
}

void TDockingManager::ChangePanel(const std::string& name,
                                  const std::function<void(TDockPanelState&)>& change) {
  for (TDockPanelState& panel : panels_) {
    if (panel.Name == name) change(panel);
  }
  ++generation_;
  view_.Changed();
}

void TDockingManager::BuildCaptionMenu(const std::string& panel, TMenuItem& menu) {
  menu.Clear();
  const TDockPanelState* state = nullptr;
  for (const TDockPanelState& candidate : panels_) {
    if (candidate.Name == panel) state = &candidate;
  }
  // For an unknown name the menu stays empty and OnCaptionMenuCreate does not run.
  if (state == nullptr) return;
  // The handlers hold the name, not the state pointer, and look the panel up again when chosen.
  // They also hold this, so the manager must outlive the menu's items.
  menu.Add("DockItemHide", "&Hide", [this, panel] {
    ChangePanel(panel, [](TDockPanelState& changed) { changed.Visible = false; });
  });
  TMenuItem& align = menu.Add("DockItemAlign", "&Align");
  align.Tag = kAlignMenuTag;
  const struct {
    const char* name;
    const char* caption;
    TDockSide side;
  } sides[] = {{"DockItemAlignLeft", "&Left", dsLeft},
               {"DockItemAlignTop", "&Top", dsTop},
               {"DockItemAlignRight", "&Right", dsRight},
               {"DockItemAlignBottom", "&Bottom", dsBottom},
               {"DockItemAlignClient", "&Client", dsClient}};
  for (const auto& side : sides) {
    TMenuItem& item = align.Add(side.name, side.caption, [this, panel, to = side.side] {
      ChangePanel(panel, [to](TDockPanelState& changed) { changed.Side = to; });
    });
    // The check mark is a snapshot taken while building: a panel with Side dsTop gets only "&Top"
    // checked.
    item.Checked = state->Side == side.side;
  }
  if (OnCaptionMenuCreate) OnCaptionMenuCreate(panel, menu);
}

}  // namespace classlib

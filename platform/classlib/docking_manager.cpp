// The docking arrangement: loads keep the window's own panel list, so a stored file can neither
// add panels nor drop one.
#include "platform/classlib/docking_manager.h"

namespace classlib {

void TDockingManager::LoadPanels(const std::vector<TDockPanelState>& stored) {
  for (TDockPanelState& panel : panels_) {
    for (const TDockPanelState& state : stored) {
      if (state.Name == panel.Name) panel = state;
    }
  }
  ++generation_;
  view_.Changed();
}

void TDockingManager::PanelResized(const std::string& name, std::int32_t size) {
  if (size < 0) return;
  for (TDockPanelState& panel : panels_) {
    if (panel.Name == name) panel.Size = size;
  }
}

}  // namespace classlib

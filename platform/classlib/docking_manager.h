// TDockingManager, the arrangement of a window's docking panels as a model: each panel's side,
// whether it shows and its size across that side. A loaded arrangement makes the view place
// the panels again; the view reports what the user changes (a dragged splitter) back, so a
// save reads what the window shows. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/batched_view.h"
#include "platform/classlib/menu.h"

namespace classlib {

// The panels of a main window with the usual parts, by the part they hold.
inline constexpr char kDockGroupTree[] = "DockGroupTree";
inline constexpr char kDockClipGrid[] = "DockClipGrid";
inline constexpr char kDockClipPanel[] = "DockClipPanel";

enum TDockSide : std::int32_t {
  dsLeft = 0,
  dsTop = 1,
  dsRight = 2,
  dsBottom = 3,
  dsClient = 4,  // the rest of the window
};

struct TDockPanelState {
  std::string Name;
  std::int32_t Side = dsLeft;
  bool Visible = true;
  std::int32_t Size = 0;  // pixels across the side: a width at left or right, else a height
  bool operator==(const TDockPanelState&) const = default;
};

class TDockingManager {
 public:
  explicit TDockingManager(std::vector<TDockPanelState> panels) : panels_(std::move(panels)) {}
  TDockingManager(const TDockingManager&) = delete;
  TDockingManager& operator=(const TDockingManager&) = delete;

  // The arrangement as the window shows it now.
  const std::vector<TDockPanelState>& Panels() const { return panels_; }
  // Takes the stored states of the panels the window has (by name); a panel the list lacks
  // keeps its own, an unknown name is ignored. The view places every panel again.
  void LoadPanels(const std::vector<TDockPanelState>& stored);
  // Counts LoadPanels, so a view knows when to place its panels again.
  std::uint64_t LayoutGeneration() const { return generation_; }
  // The view's report of a size the user changed; nothing is placed again.
  void PanelResized(const std::string& name, std::int32_t size);

  // A panel's caption menu, made afresh for each showing: "&Hide", and "&Align" (Tag
  // kAlignMenuTag) with the sides, the panel's own checked. OnCaptionMenuCreate may change the
  // items before they show. A choice changes the arrangement and the view places it again.
  static constexpr int kAlignMenuTag = 61472;
  void BuildCaptionMenu(const std::string& panel, TMenuItem& menu);
  std::function<void(const std::string& panel, TMenuItem& menu)> OnCaptionMenuCreate;

  void SetView(std::unique_ptr<TView> view) { view_.Set(std::move(view)); }

 private:
  // Changes one panel's state and places every panel again.
  void ChangePanel(const std::string& name, const std::function<void(TDockPanelState&)>& change);

  std::vector<TDockPanelState> panels_;
  std::uint64_t generation_ = 0;
  TBatchedView view_;
};

}  // namespace classlib

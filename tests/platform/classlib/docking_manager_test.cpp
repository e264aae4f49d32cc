// The docking arrangement model: a load takes the stored states of the window's own panels only
// and tells the view to place them again; a size the view reports changes nothing else.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/classlib/docking_manager.h"

namespace classlib {
namespace {

// The manager takes ownership of its view, so the count is kept in the test's own variable, where
// it can be read without holding on to the view.
struct CountingView : TView {
  explicit CountingView(int& refreshes) : refreshes_(refreshes) {}
  void Refresh() override { ++refreshes_; }
  int& refreshes_;
};

std::vector<TDockPanelState> ThreePanels() {
  return {{kDockGroupTree, dsLeft, true, 180},
          {kDockClipGrid, dsClient, true, 0},
          {kDockClipPanel, dsRight, true, 320}};
}

TEST(DockingManagerTest, LoadTakesKnownPanelsOnlyAndPlacesThemAgain) {
  TDockingManager docking(ThreePanels());
  int refreshes = 0;
  docking.SetView(std::make_unique<CountingView>(refreshes));
  // Setting the view already refreshes it once, so the later counts start from 1.
  ASSERT_EQ(refreshes, 1);
  docking.LoadPanels({{"Unknown", dsTop, true, 50},
                      {kDockClipPanel, dsBottom, false, 90},
                      {kDockGroupTree, dsRight, true, 240}});
  // The panels keep their own order, not that of the load. The unknown one is dropped, and the
  // clip grid, which the load does not name, keeps its state.
  EXPECT_EQ(docking.Panels(),
            (std::vector<TDockPanelState>{{kDockGroupTree, dsRight, true, 240},
                                          {kDockClipGrid, dsClient, true, 0},
                                          {kDockClipPanel, dsBottom, false, 90}}));
  EXPECT_EQ(docking.LayoutGeneration(), 1u);
  EXPECT_EQ(refreshes, 2);
  // An empty load leaves each panel as it was but still counts as a new layout.
  docking.LoadPanels({});
  EXPECT_EQ(docking.Panels()[0].Side, dsRight);
  EXPECT_EQ(docking.LayoutGeneration(), 2u);
}

TEST(DockingManagerTest, ReportedSizesChangeOnlyTheSize) {
  TDockingManager docking(ThreePanels());
  int refreshes = 0;
  docking.SetView(std::make_unique<CountingView>(refreshes));
  // Only this report is taken, 180 becoming 205; the negative size and the unknown panel leave no
  // trace, so the clip panel stays at 320.
  docking.PanelResized(kDockGroupTree, 205);
  docking.PanelResized(kDockClipPanel, -4);
  docking.PanelResized("Unknown", 10);
  std::vector<TDockPanelState> expected = ThreePanels();
  expected[0].Size = 205;
  EXPECT_EQ(docking.Panels(), expected);
  EXPECT_EQ(docking.LayoutGeneration(), 0u);
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace classlib

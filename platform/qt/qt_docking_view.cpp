// The main window's docking panels placed by the docking model: a vertical splitter holds the
// top panels, a middle row and the bottom panels; the middle row holds the left panels, the
// rest of the window and the right panels. Only the rest grows with the window. A dragged
// splitter reports the new sizes back to the model, so a saved layout is what the user sees.
// A right click on a panel's caption opens the caption menu the model makes.
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/classlib/docking_manager.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_text.h"

namespace qtview {
namespace {

// A panel never gets less than this when the window is smaller than the stored sizes.
constexpr int kMinRestPixels = 60;

class DockingView final : public classlib::TView {
 public:
  DockingView(classlib::TDockingManager& model, QMainWindow& window,
              std::map<std::string, QWidget*> panels)
      : model_(model), window_(window), panels_(std::move(panels)) {
    for (const auto& [name, panel] : panels_) {
      panel->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(panel, &QWidget::customContextMenuRequested,
                       [this, name = name, panel = panel](const QPoint& at) {
                         if (at.y() <= CaptionHeight(*panel)) CaptionMenu(name, *panel, at);
                       });
    }
  }

  void Refresh() override {
    if (placed_ && generation_ == model_.LayoutGeneration()) return;
    placed_ = true;
    generation_ = model_.LayoutGeneration();
    Place();
  }

  // The caption strip at a panel's top: the menu opens only there, the rest is the panel's own.
  static int CaptionHeight(const QWidget& panel) { return panel.fontMetrics().height() + 6; }

 private:
  void CaptionMenu(const std::string& name, QWidget& panel, const QPoint& at) {
    classlib::TMenuItem root("DockCaptionMenu", "");
    model_.BuildCaptionMenu(name, root);
    QMenu menu(&panel);
    menu.setObjectName(QStringLiteral("DockCaptionMenu"));
    std::vector<classlib::TMenuItem*> opened;
    FillQtMenuItems(menu, root, root, &opened);
    QAction* chosen = menu.exec(panel.mapToGlobal(at));
    ClickChosen(chosen, root, opened);
  }

  struct Placed {
    QWidget* widget;
    const classlib::TDockPanelState* state;
  };

  void Place() {
    std::vector<Placed> by_side[5];
    for (const classlib::TDockPanelState& state : model_.Panels()) {
      const auto found = panels_.find(state.Name);
      if (found == panels_.end()) continue;
      const bool known_side = state.Side >= classlib::dsLeft && state.Side <= classlib::dsClient;
      const std::int32_t side_no = known_side ? state.Side : std::int32_t{classlib::dsClient};
      const std::size_t side = static_cast<std::size_t>(side_no);
      by_side[side].push_back({found->second, &state});
    }
    // The new splitters take the panels over; the old ones go with the old central widget.
    auto* outer = new QSplitter(Qt::Vertical);
    outer->setObjectName(QStringLiteral("DockSiteVertical"));
    auto* middle = new QSplitter(Qt::Horizontal);
    middle->setObjectName(QStringLiteral("DockSiteHorizontal"));
    // Before the first show the central widget has no size of its own yet.
    const QSize area = window_.isVisible() && window_.centralWidget() != nullptr
                           ? window_.centralWidget()->size()
                           : window_.size();
    Fill(*middle, by_side[classlib::dsLeft], by_side[classlib::dsClient],
         by_side[classlib::dsRight], area.width());
    std::vector<Placed> none;
    Fill(*outer, by_side[classlib::dsTop], none, by_side[classlib::dsBottom], area.height(), middle);
    for (const std::vector<Placed>& side : by_side) {
      for (const Placed& panel : side) panel.widget->setVisible(panel.state->Visible);
    }
    window_.setCentralWidget(outer);
    for (QSplitter* splitter : {outer, middle}) {
      QObject::connect(splitter, &QSplitter::splitterMoved, [this, splitter] { Report(*splitter); });
    }
  }

  // Lays the splitter out as: before, the rest (the client panels, or the inner splitter), after.
  // Side panels keep their stored size; the rest takes what is left and all growth.
  void Fill(QSplitter& splitter, const std::vector<Placed>& before, const std::vector<Placed>& rest,
            const std::vector<Placed>& after, int total, QSplitter* inner = nullptr) {
    QList<int> sizes;
    int fixed = 0;
    for (const Placed& panel : before) {
      splitter.addWidget(panel.widget);
      sizes.append(panel.state->Size);
      fixed += panel.state->Visible ? panel.state->Size : 0;
    }
    const int rest_at = static_cast<int>(sizes.size());
    if (inner != nullptr) splitter.addWidget(inner);
    for (const Placed& panel : rest) splitter.addWidget(panel.widget);
    const int rest_count = (inner != nullptr ? 1 : 0) + static_cast<int>(rest.size());
    for (const Placed& panel : after) fixed += panel.state->Visible ? panel.state->Size : 0;
    const int rest_size = std::max(kMinRestPixels, (total - fixed) / std::max(1, rest_count));
    for (int i = 0; i < rest_count; ++i) sizes.append(rest_size);
    for (const Placed& panel : after) {
      splitter.addWidget(panel.widget);
      sizes.append(panel.state->Size);
    }
    for (int i = 0; i < splitter.count(); ++i) {
      const bool grows = i >= rest_at && i < rest_at + rest_count;
      splitter.setStretchFactor(i, grows ? 1 : 0);
      splitter.setCollapsible(i, false);
    }
    splitter.setSizes(sizes);
  }

  // The sizes of the side panels after a drag; the rest's size is never stored.
  void Report(const QSplitter& splitter) {
    const QList<int> sizes = splitter.sizes();
    for (int i = 0; i < splitter.count(); ++i) {
      for (const classlib::TDockPanelState& state : model_.Panels()) {
        const auto found = panels_.find(state.Name);
        if (found == panels_.end() || found->second != splitter.widget(i)) continue;
        if (state.Side != classlib::dsClient && splitter.widget(i)->isVisible()) {
          model_.PanelResized(state.Name, sizes[i]);
        }
      }
    }
  }

  classlib::TDockingManager& model_;
  QMainWindow& window_;
  std::map<std::string, QWidget*> panels_;  // owned by the window's splitters
  bool placed_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace

std::unique_ptr<classlib::TView> MakeDockingView(classlib::TDockingManager& model,
                                                 QMainWindow& window,
                                                 std::map<std::string, QWidget*> panels) {
  return std::make_unique<DockingView>(model, window, std::move(panels));
}

}  // namespace qtview

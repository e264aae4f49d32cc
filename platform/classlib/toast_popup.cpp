/*
 * Opens popup windows, stacks them by a shared offset and frees them later from the loop.
 * ShowPopUp reads the desktop once, checks the room left and creates a window, which advances
 * stack_offset_ while it places itself. A closing window calls ReleaseWindow, which lowers the
 * count at once but posts the deletion, so windows_ can hold closed windows for a while.
 */
#include "platform/classlib/toast_popup.h"

#include "platform/classlib/toast_window.h"

namespace classlib {

TTaskbarEdge EdgeOfTaskbar(const TRect& taskbar) {
  if (taskbar.Left == taskbar.Top) {
    // With Left equal to Top, comparing Bottom with Right compares height with width.
    if (taskbar.Bottom > taskbar.Right) return kEdgeLeft;
    if (taskbar.Bottom < taskbar.Right) return kEdgeTop;
  }
  return taskbar.Left < taskbar.Top ? kEdgeBottom : kEdgeRight;
}

TToastPopUp::TToastPopUp(TViewFactory* views, MessageLoop& loop)
    : views_(views), loop_(loop), self_(std::make_shared<TToastPopUp*>(this)) {}

TToastPopUp::~TToastPopUp() { *self_ = nullptr; }

TToastDesktop TToastPopUp::ReadDesktop() const {
  if (Desktop) return Desktop();
  return TToastDesktop{TRect{0, 0, 1920, 1040}, TRect{0, 1040, 1920, 1080}, 96};
}

TTaskbarEdge TToastPopUp::GetEdge() const {
  const TToastDesktop desktop = ReadDesktop();
  return desktop.Taskbar ? EdgeOfTaskbar(*desktop.Taskbar) : kEdgeUnknown;
}

bool TToastPopUp::ShowPopUp() {
  const TToastDesktop desktop = ReadDesktop();
  const TTaskbarEdge edge = desktop.Taskbar ? EdgeOfTaskbar(*desktop.Taskbar) : kEdgeUnknown;
  // A taskbar that moved starts a new stack: the zeroed count makes the next test reset the
  // offset.
  if (edge != last_edge_) {
    last_edge_ = edge;
    popup_count_ = 0;
  }
  if (popup_count_ <= 0) {
    stack_offset_ = 0;
  } else if (edge == kEdgeTop) {
    if (stack_offset_ + Height + PopupStartY > desktop.WorkArea.Bottom) return false;
  } else {
    // A desktop without a panel stacks like a bottom taskbar (see PopUp).
    if (desktop.WorkArea.Bottom - (stack_offset_ + Height + PopupStartY) < 0) return false;
  }
  ++popup_count_;
  windows_.push_back(std::make_unique<TfrmToastPopUp>(*this, views_, loop_));
  TfrmToastPopUp& window = *windows_.back();
  // The settings come first, because PopUp places the window from the copied size and margins.
  window.CopySettings(desktop);
  window.PopUp(desktop);
  return true;
}

void TToastPopUp::ClosePopUps() {
  // Only this component's own windows: another program's popups are none of its business.
  for (TfrmToastPopUp* window : Windows()) window->DoCloseWindow();
}

std::vector<TfrmToastPopUp*> TToastPopUp::Windows() const {
  std::vector<TfrmToastPopUp*> open;
  for (const auto& window : windows_) {
    if (!window->closed_) open.push_back(window.get());
  }
  return open;
}

void TToastPopUp::ReleaseWindow(TfrmToastPopUp& window) {
  // An edge change may have zeroed the count while older windows were open, so it must not drop
  // below zero.
  if (popup_count_ > 0) --popup_count_;
  loop_.Post([self = self_, target = &window] {
    TToastPopUp* component = *self;
    if (component == nullptr) return;
    // The target is only compared as an address, not dereferenced.
    std::erase_if(component->windows_, [target](const auto& held) { return held.get() == target; });
  });
}

}  // namespace classlib

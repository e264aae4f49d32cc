// Windows for tests: a tree of windows the test makes, with titles, class names and process
// ids, and a front window that follows SetForegroundWindow (unless the test makes the desktop
// refuse). Every SetForegroundWindow call is counted; each change of the front window is
// reported to the foreground handler at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "platform/desktop/foreground_watch.h"
#include "platform/desktop/window_system.h"

namespace sim {

struct SimWindow {
  std::string text;
  std::string class_name;
  std::optional<std::int32_t> process_id;
  desktop::WindowHandle parent = desktop::kNoWindow;  // kNoWindow: a top-level window
};

class SimWindowSystem : public desktop::WindowSystem, public desktop::ForegroundWatch {
 public:
  desktop::WindowHandle ForegroundWindow() const override { return foreground_; }
  bool SetForegroundWindow(desktop::WindowHandle window) override;
  desktop::WindowHandle WindowUnderPointer() const override { return under_pointer_; }
  bool IsWindow(desktop::WindowHandle window) const override { return Find(window) != nullptr; }
  std::vector<desktop::WindowHandle> TopLevelWindows() const override;
  std::string WindowText(desktop::WindowHandle window) const override;
  std::optional<std::int32_t> WindowProcessId(desktop::WindowHandle window) const override;
  desktop::WindowHandle FindChildWindow(desktop::WindowHandle parent,
                                        const std::string& class_name) const override;
  desktop::WindowHandle FirstChildWindow(desktop::WindowHandle parent) const override;
  desktop::WindowHandle NextSiblingWindow(desktop::WindowHandle window) const override;

  void SetForegroundChangeHandler(std::function<void()> handler) override {
    on_foreground_change_ = std::move(handler);
  }

  // Children keep the order they were made in. Returns the new window's handle.
  desktop::WindowHandle AddWindow(SimWindow window);
  // The window is gone; it stops being the front window.
  void RemoveWindow(desktop::WindowHandle window);
  void RefuseForeground(bool refuse) { refuse_foreground_ = refuse; }
  // The icon the window shows, drawn at any size as the given flat colour.
  void SetWindowIconColor(desktop::WindowHandle window, std::uint32_t argb) { icons_[window] = argb; }
  desktop::IconPicture WindowIcon(desktop::WindowHandle window, std::int32_t pixels) const override {
    const auto found = icons_.find(window);
    if (found == icons_.end() || !IsWindow(window) || pixels <= 0) return {};
    return desktop::PickNetWmIcon({1, 1, found->second}, pixels);
  }
  int ForegroundRequests() const { return foreground_requests_; }
  // The test moves the mouse over a window (kNoWindow: over the bare desktop).
  void PointAt(desktop::WindowHandle window) { under_pointer_ = window; }

 private:
  std::vector<desktop::WindowHandle> ChildrenOf(desktop::WindowHandle parent) const;
  const SimWindow* Find(desktop::WindowHandle window) const;

  std::map<desktop::WindowHandle, SimWindow> windows_;
  std::map<desktop::WindowHandle, std::uint32_t> icons_;
  desktop::WindowHandle next_handle_ = 0x100;
  desktop::WindowHandle foreground_ = desktop::kNoWindow;
  desktop::WindowHandle under_pointer_ = desktop::kNoWindow;
  bool refuse_foreground_ = false;
  std::function<void()> on_foreground_change_;
  int foreground_requests_ = 0;
};

}  // namespace sim

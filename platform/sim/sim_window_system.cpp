/*
 * Keeps the simulated windows in one map by handle, where the tree exists only as each window's
 * parent handle. Child, sibling and top-level queries go through ChildrenOf, which scans the map;
 * handles are given out in rising order, so map order is also creation order. A change of the
 * front window is stored before the handler runs, so the handler already sees the new one.
 */
#include "sim_window_system.h"

#include <algorithm>

namespace sim {

bool SimWindowSystem::SetForegroundWindow(desktop::WindowHandle window) {
  // Counted before the checks, so refused requests count too.
  ++foreground_requests_;
  if (refuse_foreground_ || Find(window) == nullptr) return false;
  const bool changed = foreground_ != window;
  foreground_ = window;
  // Asking for the window already in front succeeds without a notice.
  if (changed && on_foreground_change_) on_foreground_change_();
  return true;
}

void SimWindowSystem::RemoveWindow(desktop::WindowHandle window) {
  windows_.erase(window);
  if (foreground_ == window) {
    foreground_ = desktop::kNoWindow;
    if (on_foreground_change_) on_foreground_change_();
  }
}

std::vector<desktop::WindowHandle> SimWindowSystem::TopLevelWindows() const {
  std::vector<desktop::WindowHandle> windows = ChildrenOf(desktop::kNoWindow);
  // The front window comes first.
  const auto front = std::find(windows.begin(), windows.end(), foreground_);
  // Only the front window moves: 0x100, 0x101, 0x102 with 0x101 in front become 0x101, 0x100,
  // 0x102.
  if (front != windows.end()) std::rotate(windows.begin(), front, front + 1);
  return windows;
}

std::string SimWindowSystem::WindowText(desktop::WindowHandle window) const {
  const SimWindow* found = Find(window);
  return found != nullptr ? found->text : std::string();
}

std::optional<std::int32_t> SimWindowSystem::WindowProcessId(desktop::WindowHandle window) const {
  const SimWindow* found = Find(window);
  return found != nullptr ? found->process_id : std::nullopt;
}

desktop::WindowHandle SimWindowSystem::FindChildWindow(desktop::WindowHandle parent,
                                                       const std::string& class_name) const {
  // ChildrenOf(kNoWindow) would give the top-level windows, which must not pass for children.
  if (parent == desktop::kNoWindow) return desktop::kNoWindow;
  for (desktop::WindowHandle child : ChildrenOf(parent)) {
    if (windows_.at(child).class_name == class_name) return child;
  }
  return desktop::kNoWindow;
}

desktop::WindowHandle SimWindowSystem::FirstChildWindow(desktop::WindowHandle parent) const {
  if (parent == desktop::kNoWindow) return desktop::kNoWindow;
  const std::vector<desktop::WindowHandle> children = ChildrenOf(parent);
  return children.empty() ? desktop::kNoWindow : children.front();
}

desktop::WindowHandle SimWindowSystem::NextSiblingWindow(desktop::WindowHandle window) const {
  const SimWindow* found = Find(window);
  if (found == nullptr) return desktop::kNoWindow;
  const std::vector<desktop::WindowHandle> siblings = ChildrenOf(found->parent);
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  // The window is in the map, so it is found among its siblings and at + 1 is at most the end.
  return at + 1 < siblings.end() ? *(at + 1) : desktop::kNoWindow;
}

desktop::WindowHandle SimWindowSystem::AddWindow(SimWindow window) {
  const desktop::WindowHandle handle = next_handle_++;
  windows_.emplace(handle, std::move(window));
  return handle;
}

std::vector<desktop::WindowHandle> SimWindowSystem::ChildrenOf(desktop::WindowHandle parent) const {
  std::vector<desktop::WindowHandle> children;
  for (const auto& [handle, window] : windows_) {
    if (window.parent == parent) children.push_back(handle);
  }
  return children;
}

const SimWindow* SimWindowSystem::Find(desktop::WindowHandle window) const {
  const auto found = windows_.find(window);
  return found != windows_.end() ? &found->second : nullptr;
}

}  // namespace sim

/*
 * Answers questions about other programs' windows by asking the X server afresh on each call; no
 * window data is kept between calls, so two calls may see different trees. Tree questions go
 * through QueryTree, on which ChildrenTopFirst and TopLevelOf are built. The front window,
 * activation, the window under the pointer and the top-level list first try the window manager's
 * way and otherwise work on the raw tree. A window can vanish between two requests, so the Xlib
 * calls made here on a given window run under an ErrorTrap and a failure becomes an empty answer.
 */
#include "x11_window_system.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/os/code_page.h"
#include "platform/x11/x11_client_process.h"
#include "platform/x11/x11_free.h"

namespace x11 {
namespace {

// _NET_ACTIVE_WINDOW's source indication for a pager: managers honour it without the
// focus-stealing checks they apply to applications.
constexpr long kSourcePager = 2;

// Check exists before the other fields: the defaults stand for a window that is gone, and a failed
// query fills in no children.
struct TreeNode {
  bool exists = false;
  Window root = None;
  Window parent = None;
  std::vector<Window> children_top_first;
};

TreeNode QueryTree(Display* display, Window window) {
  TreeNode node;
  Window* children = nullptr;
  unsigned int count = 0;
  ErrorTrap trap(display);
  const Status status = XQueryTree(display, window, &node.root, &node.parent, &children, &count);
  // Takes ownership before the status check, so the early return frees the list too.
  const std::unique_ptr<Window, XFreeDeleter> owned(children);
  if (status == 0 || trap.Failed()) return node;
  node.exists = true;
  // The server lists children bottom first.
  if (children != nullptr) {
    // A server list of A, B, C becomes C, B, A, so front() is the topmost child. A window without
    // children keeps an empty list but still exists.
    node.children_top_first.assign(std::make_reverse_iterator(children + count),
                                   std::make_reverse_iterator(children));
  }
  return node;
}

}  // namespace

bool X11WindowSystem::IsWindow(desktop::WindowHandle window) const {
  return window != desktop::kNoWindow && QueryTree(connection_.display(), window).exists;
}

bool X11WindowSystem::HasWindowManager() const { return HasEwmhWindowManager(connection_); }

// A non-empty _NET_ACTIVE_WINDOW settles the answer, even when that answer is no window. If the
// manager does not supply the property, the input focus decides, as it does without a manager.
desktop::WindowHandle X11WindowSystem::ForegroundWindow() const {
  if (HasWindowManager()) {
    const auto active = connection_.ReadLongs(
        connection_.root(), connection_.Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    // 0, or a window gone (the front one is a surface X never sees): no known front window.
    if (active && !active->empty()) {
      return IsWindow(active->front()) ? active->front() : desktop::kNoWindow;
    }
  }
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(connection_.display(), &focus, &revert_to);
  // None and PointerRoot are special focus values, not windows, so they must be sorted out before
  // TopLevelOf queries the tree.
  if (focus == None || focus == PointerRoot || focus == connection_.root()) {
    return desktop::kNoWindow;
  }
  // The focus often sits on an inner window, such as an entry field, hence the climb to the root's
  // child.
  return TopLevelOf(focus);
}

// True means the trap saw no X error. With a manager it does not prove activation, since the
// manager decides what to do with the message.
bool X11WindowSystem::SetForegroundWindow(desktop::WindowHandle window) {
  Display* display = connection_.display();
  if (window == desktop::kNoWindow) return false;
  if (HasWindowManager()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection_.Intern("_NET_ACTIVE_WINDOW");
    // Format 32 makes the payload the long items of data.l, which are filled in below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourcePager;
    event.xclient.data.l[1] = CurrentTime;
    ErrorTrap trap(display);
    // Goes to the root with the substructure masks, because that is where a window manager listens
    // for such requests.
    XSendEvent(display, connection_.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !trap.Failed();
  }
  // No manager to ask: raise and focus the window ourselves.
  ErrorTrap trap(display);
  XRaiseWindow(display, window);
  // The server refuses focus to a window that is not viewable; the trap turns that error into
  // false.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  return !trap.Failed();
}

desktop::WindowHandle X11WindowSystem::WindowUnderPointer() const {
  Display* display = connection_.display();
  Window root = None;
  Window child = None;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  ErrorTrap trap(display);
  // The call reports False when the pointer is on another screen, and child is None over the bare
  // root.
  if (!XQueryPointer(display, connection_.root(), &root, &child, &root_x, &root_y, &x, &y,
                     &mask) ||
      trap.Failed() || child == None) {
    return desktop::kNoWindow;
  }
  // A manager puts its frame at the top; the handle the rest of the desktop speaks of is the
  // client window inside it.
  if (HasWindowManager()) {
    // Compares by outermost ancestor: for client 0x50 inside frame 0x40, the pointer query gives
    // 0x40, TopLevelOf(0x50) is 0x40 too, and 0x50 is returned. Each step of each climb is a
    // server request.
    for (desktop::WindowHandle client : TopLevelWindows()) {
      if (TopLevelOf(client) == child) return client;
    }
  }
  // Reached without a manager, or when no listed client lies inside this child, as with a popup
  // menu the manager does not handle.
  return child;
}

std::vector<desktop::WindowHandle> X11WindowSystem::TopLevelWindows() const {
  std::vector<desktop::WindowHandle> windows;
  if (HasWindowManager()) {
    const auto stacking = connection_.ReadLongs(
        connection_.root(), connection_.Intern("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (stacking) {
      // The property runs from bottom to top, so it is reversed to match the order of
      // ChildrenTopFirst. A list that is present but empty is returned as it is, without walking
      // the tree.
      windows.assign(stacking->rbegin(), stacking->rend());
      return windows;
    }
  }
  for (Window child : ChildrenTopFirst(connection_.root())) {
    XWindowAttributes attributes{};
    ErrorTrap trap(connection_.display());
    const Status status = XGetWindowAttributes(connection_.display(), child, &attributes);
    // Skips children that are unmapped or that vanished after the tree was read.
    if (!trap.Failed() && status != 0 && attributes.map_state == IsViewable) {
      windows.push_back(ClientWindowIn(child));
    }
  }
  return windows;
}

// Searches level by level, so the nearest match wins: if the frame holds B and C, C has WM_STATE
// and so does a child of B, the result is C.
Window X11WindowSystem::ClientWindowIn(Window frame) const {
  const Atom wm_state = connection_.Intern("WM_STATE");
  std::vector<Window> level = {frame};
  while (!level.empty()) {
    std::vector<Window> below;
    for (const Window window : level) {
      // WM_STATE is both the name and the type of the property, hence the atom passed twice.
      if (connection_.ReadLongs(window, wm_state, wm_state)) return window;
      for (const Window child : ChildrenTopFirst(window)) below.push_back(child);
    }
    level = std::move(below);
  }
  return frame;
}

std::string X11WindowSystem::WindowText(desktop::WindowHandle window) const {
  const auto name = connection_.ReadBytes(window, connection_.Intern("_NET_WM_NAME"),
                                          connection_.Intern("UTF8_STRING"));
  if (name) return os::Utf8ToCp1252Lossless(*name);

  Display* display = connection_.display();
  ErrorTrap trap(display);
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || trap.Failed()) return {};
  std::unique_ptr<unsigned char, XFreeDeleter> value(property.value);
  char** list = nullptr;
  int count = 0;
  // Negative results are errors; a positive one counts characters that could not be converted, and
  // such a text is still used.
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) < Success || list == nullptr) {
    return {};
  }
  // Copies the first string before the list that holds it is freed.
  std::string text = count > 0 ? os::Utf8ToCp1252Lossless(list[0]) : std::string();
  XFreeStringList(list);
  return text;
}

desktop::IconPicture X11WindowSystem::WindowIcon(desktop::WindowHandle window,
                                                std::int32_t pixels) const {
  const auto items = connection_.ReadLongs(window, connection_.Intern("_NET_WM_ICON"), XA_CARDINAL);
  if (!items) return {};
  return desktop::PickNetWmIcon(*items, pixels);
}

std::optional<std::int32_t> X11WindowSystem::WindowProcessId(desktop::WindowHandle window) const {
  const auto pid =
      connection_.ReadLongs(window, connection_.Intern("_NET_WM_PID"), XA_CARDINAL);
  // Zero and values above 0x7FFFFFFF count as no id, so the cast keeps the value; 0x80000000 goes
  // on to the server query instead.
  if (pid && !pid->empty() && pid->front() != 0 && pid->front() <= 0x7FFFFFFF) {
    return static_cast<std::int32_t>(pid->front());
  }
  // Many programs (Tk, plain Xlib ones) never name their process: the server knows it.
  if (window == desktop::kNoWindow) return std::nullopt;
  return ClientProcessIdOfWindow(connection_.display(), static_cast<Window>(window));
}

// Looks at direct children, topmost first, and compares the class part of WM_CLASS exactly, letter
// case included; the instance name is not compared.
desktop::WindowHandle X11WindowSystem::FindChildWindow(desktop::WindowHandle parent,
                                                       const std::string& class_name) const {
  if (parent == desktop::kNoWindow) return desktop::kNoWindow;
  for (Window child : ChildrenTopFirst(parent)) {
    XClassHint hint{};
    ErrorTrap trap(connection_.display());
    if (XGetClassHint(connection_.display(), child, &hint) == 0 || trap.Failed()) continue;
    // Both strings were allocated by Xlib, so both are owned here, although one is just freed.
    std::unique_ptr<char, XFreeDeleter> name(hint.res_name);
    std::unique_ptr<char, XFreeDeleter> found_class(hint.res_class);
    if (found_class && class_name == found_class.get()) return child;
  }
  return desktop::kNoWindow;
}

desktop::WindowHandle X11WindowSystem::FirstChildWindow(desktop::WindowHandle parent) const {
  if (parent == desktop::kNoWindow) return desktop::kNoWindow;
  const std::vector<Window> children = ChildrenTopFirst(parent);
  return children.empty() ? desktop::kNoWindow : children.front();
}

// Next means one step lower in the stacking order: among C, B, A from the top, C gives B and A
// gives no window.
desktop::WindowHandle X11WindowSystem::NextSiblingWindow(desktop::WindowHandle window) const {
  const TreeNode node = QueryTree(connection_.display(), window);
  if (!node.exists || node.parent == None) return desktop::kNoWindow;
  const std::vector<Window> siblings = ChildrenTopFirst(node.parent);
  // The siblings come from a second query, so the window may already be missing from them.
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : desktop::kNoWindow;
}

std::vector<Window> X11WindowSystem::ChildrenTopFirst(Window parent) const {
  return QueryTree(connection_.display(), parent).children_top_first;
}

// Climbs parent by parent. The root itself, or a window that is gone, comes back unchanged; if an
// ancestor vanishes during the climb, that ancestor's id is returned.
Window X11WindowSystem::TopLevelOf(Window window) const {
  while (true) {
    const TreeNode node = QueryTree(connection_.display(), window);
    if (!node.exists || node.parent == None || node.parent == node.root) return window;
    window = node.parent;
  }
}

}  // namespace x11

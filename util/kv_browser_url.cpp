/*
 * Asks a browser for its page address, either by a DDE request whose reply is cut down to its
 * first field, or by finding a child window and reading its text. Each step that finds nothing
 * ends in an empty string.
 */
#include "util/kv_browser_url.h"

#include "util/kv_split.h"

namespace {

constexpr const char* kWindowInfoTopic = "WWW_GetWindowInfo";
constexpr const char* kActiveWindowItem = "0xFFFFFFFF";
constexpr const char* kAddressBoxClass = "Chrome_OmniboxView";
// The address box is read into a buffer of 1024 characters, its terminating zero included.
constexpr std::size_t kMaxAddressLength = 1023;

}  // namespace

std::string Kvb_GetBrowserUrlByDde(desktop::DdeClient& dde, const std::string& service) {
  std::string reply = dde.Request(service, kWindowInfoTopic, kActiveWindowItem).value_or("");
  if (reply.empty()) return {};
  std::string field;
  KV_SplitAtChar(reply, field, ',');
  // A lone quote is both first and last character, so two characters are required before a pair is
  // removed.
  if (field.size() > 1 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

std::string Kvb_GetChromeUrl(const desktop::WindowSystem& windows, desktop::WindowHandle window) {
  if (window == desktop::kNoWindow) return {};
  desktop::WindowHandle box = windows.FindChildWindow(window, kAddressBoxClass);
  if (box == desktop::kNoWindow) {
    // Without a child of the expected class, the second child window is taken by position,
    // whatever its class.
    const desktop::WindowHandle first = windows.FirstChildWindow(window);
    if (first == desktop::kNoWindow) return {};
    box = windows.NextSiblingWindow(first);
  }
  if (box == desktop::kNoWindow) return {};
  std::string text = windows.WindowText(box);
  if (text.size() > kMaxAddressLength) text.resize(kMaxAddressLength);
  return text;
}

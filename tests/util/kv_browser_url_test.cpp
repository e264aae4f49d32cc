/*
 * Checks both ways of reading a browser's address: asking by DDE and taking the first field of the
 * answer, and searching the child windows of a browser window for the address box. Simulated
 * clients and windows stand in for the desktop.
 */
#include "util/kv_browser_url.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_dde_client.h"
#include "platform/sim/sim_window_system.h"

namespace {

TEST(KvBrowserUrl, FirstFieldOfTheConversationsAnswer) {
  struct Case {
    const char* name;
    const char* reply;
    const char* url;
  };
  const Case cases[] = {
      {"quoted address and title", "\"https://a.org/x,y\",\"A, title\",\"\"", "https://a.org/x,y"},
      {"no comma", "  \"https://b.org/\"  ", "https://b.org/"},
      {"unquoted", " https://c.org/ , t", "https://c.org/"},
      {"a lone quote stays", "\"", "\""},
      {"empty answer", "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    sim::SimDdeClient dde;
    dde.SetAnswer("firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", row.reply);
    EXPECT_EQ(Kvb_GetBrowserUrlByDde(dde, "firefox"), row.url);
    EXPECT_EQ(dde.Requests(), std::vector<std::string>{"firefox|WWW_GetWindowInfo|0xFFFFFFFF"});
  }
  // No answer was set, so the request fails and the result is empty.
  sim::SimDdeClient silent;
  EXPECT_EQ(Kvb_GetBrowserUrlByDde(silent, "iexplore"), "");
}

TEST(KvBrowserUrl, AddressBoxOfABrowserWindow) {
  sim::SimWindowSystem windows;
  const auto browser = windows.AddWindow({"Page - Browser", "Chrome_WidgetWin_1", 7, 0});
  windows.AddWindow({"", "Chrome_RenderWidgetHostHWND", 7, browser});
  // Found by its class name although another child comes first.
  windows.AddWindow({"https://d.org/page", "Chrome_OmniboxView", 7, browser});
  EXPECT_EQ(Kvb_GetChromeUrl(windows, browser), "https://d.org/page");

  const auto newer = windows.AddWindow({"Page", "Chrome_WidgetWin_1", 8, 0});
  windows.AddWindow({"first", "A", 8, newer});
  // Without that class the second child is read, and its 2000 characters are cut to 1023.
  windows.AddWindow({std::string(2000, 'x'), "B", 8, newer});
  EXPECT_EQ(Kvb_GetChromeUrl(windows, newer), std::string(1023, 'x'));

  const auto single = windows.AddWindow({"Page", "Chrome_WidgetWin_1", 9, 0});
  windows.AddWindow({"only", "A", 9, single});
  EXPECT_EQ(Kvb_GetChromeUrl(windows, single), "");

  const auto bare = windows.AddWindow({"Page", "Chrome_WidgetWin_1", 9, 0});
  EXPECT_EQ(Kvb_GetChromeUrl(windows, bare), "");
  EXPECT_EQ(Kvb_GetChromeUrl(windows, desktop::kNoWindow), "");
}

}  // namespace

#include "util/kv_window_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_screen.h"
#include "platform/sim/sim_window_system.h"
#include "util/kv_font.h"

namespace {

using desktop::Rect;

TEST(KvWindowHelpers, KeepFormOnDesktop) {
  struct Case {
    const char* name;
    Rect form;
    Rect expected;
  };
  const Case cases[] = {
      {"beyond the right end", {5000, 100, 5300, 300}, {1620, 100, 1920, 300}},
      {"below the bottom", {100, 2000, 400, 2200}, {100, 880, 400, 1080}},
      {"partly off stays", {1800, 1000, 2100, 1200}, {1800, 1000, 2100, 1200}},
      {"left of and above", {-500, -50, -200, 150}, {0, 0, 300, 200}},
  };
  sim::SimScreen screen;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Rect form = row.form;
    Kvb_KeepFormOnDesktop(screen, form);
    EXPECT_EQ(form, row.expected);
  }
}

TEST(KvWindowHelpers, TheDesktopSpansEveryMonitor) {
  sim::SimScreen screen;
  screen.SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                      {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false}});
  Rect form{-5000, 10, -4700, 210};
  Kvb_KeepFormOnDesktop(screen, form);
  EXPECT_EQ(form, (Rect{-1280, 10, -980, 210}));
}

TEST(KvWindowHelpers, ScaleForDpi) {
  sim::SimScreen screen;
  EXPECT_EQ(Kvb_ScaleForDpi(screen, 100), 100);
  screen.SetPixelsPerInch(120);
  EXPECT_EQ(Kvb_ScaleForDpi(screen, 100), 125);
  EXPECT_EQ(Kvb_ScaleForDpi(screen, 3), 3);  // 3.75 truncated
  EXPECT_EQ(Kvb_ScaleForDpi(screen, -3), -3);

  std::int32_t height = 20;
  std::vector<std::int32_t> panels = {100, 40};
  Kvb_ScaleStatusBarForDpi(screen, height, panels, false);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(panels, (std::vector<std::int32_t>{125, 50}));
  Kvb_ScaleStatusBarForDpi(screen, height, panels, true);
  EXPECT_EQ(height, 25);
}

TEST(KvWindowHelpers, MonitorUnderAPoint) {
  sim::SimScreen screen;
  const Rect left{-1280, 0, 0, 1024};
  const Rect primary{0, 0, 1920, 1080};
  screen.SetMonitors({{left, left, false}, {primary, primary, true}});
  EXPECT_EQ(Kvb_GetMonitorRectAt(screen, -10, 10), left);
  EXPECT_EQ(Kvb_GetMonitorRectAt(screen, 0, 10), left);  // a shared edge: the first one
  EXPECT_EQ(Kvb_GetMonitorRectAt(screen, 1920, 1080), primary);
  EXPECT_EQ(Kvb_GetMonitorRectAt(screen, -5000, 10), primary);
  screen.SetMonitors({});
  EXPECT_EQ(Kvb_GetMonitorRectAt(screen, 1, 1), Rect{});
}

TEST(KvWindowHelpers, BringFormToFront) {
  sim::SimWindowSystem windows;
  const auto form = windows.AddWindow({"Quillvane", "TMainForm", 1, desktop::kNoWindow});
  Kvb_BringFormToFront(windows, form, false);
  EXPECT_EQ(windows.ForegroundWindow(), form);
  Kvb_BringFormToFront(windows, form, false);
  EXPECT_EQ(windows.ForegroundRequests(), 1);
  Kvb_BringFormToFront(windows, form, true);
  EXPECT_EQ(windows.ForegroundRequests(), 2);
}

TEST(KvWindowHelpers, WinKeyMark) {
  EXPECT_EQ(Kvb_AddWinKeyModifier(0x4056, true), 0x14056);
  EXPECT_EQ(Kvb_AddWinKeyModifier(0x4056, false), 0x4056);
  EXPECT_EQ(Kvb_AddWinKeyModifier(0x14056, true), 0x14056);
}

TEST(KvFont, CopiesOnlyWhatDiffers) {
  TFont target;
  TFont source;
  EXPECT_FALSE(Kvb_CopyFontIfDifferent(target, source));
  source.Style = fsBold | fsItalic;
  source.Size = 11;
  EXPECT_TRUE(Kvb_CopyFontIfDifferent(target, source));
  EXPECT_EQ(target, source);
  source.Color = clGray;
  EXPECT_TRUE(Kvb_CopyFontIfDifferent(target, source));
  EXPECT_EQ(target.Color, clGray);
}

}  // namespace

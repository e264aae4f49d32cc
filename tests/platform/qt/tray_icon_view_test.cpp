// The tray icon through Qt on a virtual display of the test's own: the program's own clipboard
// write shows the copied image at once, and the monitoring image returns after it; docked in a
// notification area, a double right-click switches capture off and on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QSystemTrayIcon>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../x11/xembed_tray.h"

#include "qt_on_xvfb.h"
#include "qt_program.h"
#include "xdotool_clicks.h"
#include "mainwindow/form/main_form.h"

namespace {

// The colour at the middle of the icon's picture, where each image has its own fill.
QColor TrayIconFill(const QSystemTrayIcon& icon) {
  return icon.icon().pixmap(32, 32).toImage().pixelColor(16, 16);
}

QSystemTrayIcon* FindTrayIcon() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() != QLatin1String("MainForm")) continue;
    if (auto* icon = top->findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon"))) return icon;
  }
  return nullptr;
}

using TrayIconOnXvfb = testing_support::QtOnXvfb;


TEST_F(TrayIconOnXvfb, AClipboardWriteFlashesTheIconUntilTheStateReturns) {
  const QColor monitoring(0x2E, 0x9E, 0x44);
  const QColor copied(0x2A, 0x6F, 0xD6);
  testing_support::QtProgram program("tray_icon_view_test", app_dir_, loop_);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  QSystemTrayIcon* icon = FindTrayIcon();
  ASSERT_NE(icon, nullptr);
  PumpUntil([&] { return TrayIconFill(*icon) == monitoring; });
  ASSERT_EQ(TrayIconFill(*icon), monitoring);

  main.CopySoloPlainTextToClipboard("flashed");
  EXPECT_EQ(main.TrayIconImage(), mainwindow::TMainForm::kTrayImageCopied);
  EXPECT_EQ(TrayIconFill(*icon), copied);
  PumpUntil([&] { return TrayIconFill(*icon) == monitoring; });
  EXPECT_EQ(TrayIconFill(*icon), monitoring);
  EXPECT_EQ(main.TrayIconImage(), mainwindow::TMainForm::kTrayImageMonitoring);
}

TEST_F(TrayIconOnXvfb, ADoubleRightClickOnTheDockedIconSwitchesCaptureOffAndOn) {
  testing_support::XEmbedTray tray(server_->display_name());
  testing_support::QtProgram program("tray_double_right_test", app_dir_, loop_);
  mainwindow::TMainForm& main = *program.main;
  main.Show();
  PumpUntil([&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  QSystemTrayIcon* icon = FindTrayIcon();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return tray.DockedIcons() > 0 && icon->geometry().width() > 0; }))
      << "the icon docks in the notification area";
  ASSERT_TRUE(main.MonitoringEngaged());

  // Two clicks within the desktop's double-click interval (Qt's, 400 ms by default) are a double
  // click however far apart inside it: off at 150 ms, on again at 350 ms. The program goes by
  // when the display saw the clicks, and xdotool's pause runs long on a busy machine.
  for (const int apart_ms : {150, 350}) {
    SCOPED_TRACE(apart_ms);
    const bool was_on = main.MonitoringEngaged();
    int clicked = -2;
    const QPoint centre = icon->geometry().center();
    std::thread clicks([&] {
      clicked = testing_support::ClickAt(centre, 3, 2, std::chrono::milliseconds(apart_ms));
    });
    const bool switched = PumpUntil([&] { return main.MonitoringEngaged() != was_on; });
    clicks.join();
    ASSERT_EQ(clicked, 0) << "xdotool";
    EXPECT_TRUE(switched);
    EXPECT_FALSE(main.TimerDelayedTrayClick.Enabled()) << "no single click's menu is due";
    EXPECT_EQ(main.TrayIconImage(), main.MonitoringEngaged()
                                        ? mainwindow::TMainForm::kTrayImageMonitoring
                                        : mainwindow::TMainForm::kTrayImageNotMonitoring);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
  }
  EXPECT_TRUE(main.MonitoringEngaged()) << "off and on again";
}

}  // namespace

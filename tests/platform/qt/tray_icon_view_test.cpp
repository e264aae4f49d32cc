// The tray icon through Qt on a virtual display of the test's own: the program's own clipboard
// write shows the copied image at once, and the monitoring image returns after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QSystemTrayIcon>

#include <chrono>

#include "qt_on_xvfb.h"
#include "qt_program.h"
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
  Pump(std::chrono::seconds(10), [&] { return testing_support::StartUpSettled(main); });
  ASSERT_TRUE(main.GetInitialized());
  QSystemTrayIcon* icon = FindTrayIcon();
  ASSERT_NE(icon, nullptr);
  Pump(std::chrono::seconds(10), [&] { return TrayIconFill(*icon) == monitoring; });
  ASSERT_EQ(TrayIconFill(*icon), monitoring);

  main.CopySoloPlainTextToClipboard("flashed");
  EXPECT_EQ(main.TrayIconImage(), mainwindow::TMainForm::kTrayImageCopied);
  EXPECT_EQ(TrayIconFill(*icon), copied);
  Pump(std::chrono::seconds(10), [&] { return TrayIconFill(*icon) == monitoring; });
  EXPECT_EQ(TrayIconFill(*icon), monitoring);
  EXPECT_EQ(main.TrayIconImage(), mainwindow::TMainForm::kTrayImageMonitoring);
}

}  // namespace

// The user tools editors through Qt on a virtual display of the test's own: "Tool Options" lists
// the tools with their desktop icons and moves them with two picture buttons, its Add opens "Tool Properties" with the macros folded out, whose entries reach the
// list; both are accepted and the tools list holds the new tool. Screenshots of both dialogs go
// to the artifacts folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "actions/tools_manager_editor.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"

namespace {

QWidget* VisibleToolDialog(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String(name) && top->isVisible()) return top;
  }
  return nullptr;
}

// Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
void WhenToolDialogShows(const char* name, std::function<void(QWidget&)> step) {
  testing_support::WhenShown([name] { return VisibleToolDialog(name); }, std::move(step));
}

bool SaveToolDialogShot(const std::string& display, QWidget& widget, const std::string& file) {
  const QRect frame = widget.frameGeometry();
  return x11::SaveScreenPng(display,
                            desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                          frame.bottom() + 1},
                            std::string(QVN_ARTIFACTS_DIR) + "/" + file);
}

class ToolEditorOnXvfb : public testing_support::QtOnXvfb {};

TEST_F(ToolEditorOnXvfb, AddingAToolThroughBothDialogs) {
  int argc = 1;
  char name[] = "tool_editor_view_test";
  char* argv[] = {name, nullptr};
  qtview::QtPlatform platform(argc, argv, loop_);
  actions::TToolsManagerEditor_Form options(platform.Views(), loop_);
  options.Macros = {"\"%infile%\"| temp. input file (holding original text; full path)",
                    "\"%outfile%\"| temp. output file (tool should produce this; full path)",
                    "\"%tmpdir%\"| directory where temporary files are located (working dir?)"};
  // A picture stands for its own icon, whatever icon theme the display has.
  const std::string picture = app_dir_ + "tool.png";
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
  options.SetRows({{"Sample tool", "/usr/bin/qvn_sampletool", "/tmp", "\"%infile%\"", "", ""},
                   {"-", "", "", "", "", ""},
                   {"Sort lines", "/usr/bin/sort", "", "", "", ""},
                   {"Picture tool", picture, "", "", "", ""}});
  options.SelectRow(2);

  bool options_shot = false;
  bool properties_shot = false;
  int listed = -1;
  bool headers_hidden = false;
  int columns = 0;
  bool macros_visible = false;
  int macro_columns = 0;
  int macro_rows = 0;
  bool separator_has_icon = true;
  bool picture_has_icon = false;
  bool program_has_icon = false;
  int glyph_buttons = 0;
  QStringList hints;
  WhenToolDialogShows("ToolsManagerEditor_Form", [&](QWidget& dialog) {
    if (auto* list = dialog.findChild<QTreeWidget*>("ListView1")) {
      listed = list->topLevelItemCount();
      headers_hidden = list->isHeaderHidden();
      columns = list->columnCount();
      if (listed == 4) {
        separator_has_icon = !list->topLevelItem(1)->icon(0).isNull();
        picture_has_icon = !list->topLevelItem(3)->icon(0).isNull();
        program_has_icon = !list->topLevelItem(2)->icon(0).isNull();
      }
    }
    for (const char* name : {"UpBtn", "DownBtn"}) {
      auto* button = dialog.findChild<QPushButton*>(name);
      if (button == nullptr) continue;
      glyph_buttons += button->isFlat() && button->text().isEmpty() && !button->icon().isNull();
      hints << button->toolTip();
    }
    WhenToolDialogShows("ToolManagerEditor_SingleItem", [&](QWidget& properties) {
      for (const auto& [box, text] :
           {std::pair{"EditTitle", "Word count"}, std::pair{"EditProgram", "/usr/bin/wc"}}) {
        if (auto* edit = properties.findChild<QLineEdit*>(box)) {
          edit->setText(text);
          emit edit->textEdited(edit->text());
        }
      }
      // The macros fold out below the parameters.
      properties.findChild<QPushButton*>("MacrosBtn")->click();
      testing_support::WhenHolds([shown = &properties] {
        auto* macros = shown->findChild<QTreeWidget*>("MacroList");
        return macros != nullptr && testing_support::ShownOnScreen(*macros);
      }, [&, shown = &properties] {
        if (auto* macros = shown->findChild<QTreeWidget*>("MacroList")) {
          macros_visible = macros->isVisible();
          macro_columns = macros->columnCount();
          macro_rows = macros->topLevelItemCount();
        }
        properties_shot =
            SaveToolDialogShot(server_->display_name(), *shown, "quillvane_tool_properties.png");
        shown->findChild<QPushButton*>("ButtonOK")->click();
      }, "the macros did not fold out");
    });
    // "Add", as the user's click runs it; its dialog is modal inside this one.
    testing_support::WhenHolds([shown = &dialog] { return testing_support::ShownOnScreen(*shown); },
                               [&, shown = &dialog] {
      options_shot = SaveToolDialogShot(server_->display_name(), *shown, "quillvane_tool_options.png");
      options.Button1Click();
      shown->findChild<QPushButton*>("ButtonOK")->click();
    }, "the tools dialog did not show on the screen");
  });
  EXPECT_EQ(options.ShowModal(), classlib::mrOk);
  EXPECT_EQ(listed, 4);
  EXPECT_FALSE(separator_has_icon) << "a row without a program has no icon";
  EXPECT_TRUE(picture_has_icon);
  EXPECT_TRUE(program_has_icon) << "the icon theme's icon for a program";
  EXPECT_EQ(glyph_buttons, 2) << "flat picture buttons without captions";
  EXPECT_EQ(hints, (QStringList{"Move Up", "Move Down"}));
  EXPECT_TRUE(headers_hidden);
  EXPECT_EQ(columns, 1) << "the title alone shows";
  EXPECT_TRUE(macros_visible);
  EXPECT_EQ(macro_columns, 2) << "each macro's caption and description";
  EXPECT_EQ(macro_rows, 3);
  EXPECT_TRUE(options_shot);
  EXPECT_TRUE(properties_shot);
  ASSERT_EQ(options.Rows().size(), 5u);
  EXPECT_EQ(options.Rows()[4].caption, "Word count");
  EXPECT_EQ(options.Rows()[4].program_file, "/usr/bin/wc");
}

}  // namespace

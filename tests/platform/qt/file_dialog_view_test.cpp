// The desktop's file dialog through Qt on a virtual display of the test's own: the CSV export
// opens it from the program, a name is typed into it and saved, and the file is written in the
// dialog's folder with the default extension; exporting to that file again asks before
// replacing it, and No leaves the file as it was. Screenshots of the dialog and of its question
// go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "clip_table_maker.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace {

// Hands the modal window that shows next to the step, checking every 50 ms until the step
// takes it (returns true).
void WhenModalWindowShows(std::function<bool(QWidget&)> step) {
  testing_support::WhenShownAndTaken(
      [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal->isVisible() ? modal : nullptr;
      },
      std::move(step));
}

bool SaveFileDialogShot(QWidget& widget, const std::string& file) {
  return widget.grab().save(QString::fromStdString(std::string(QVN_ARTIFACTS_DIR) + "/" + file));
}

std::string ExportedFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using FileDialogOnXvfb = testing_support::QtOnXvfb;

TEST_F(FileDialogOnXvfb, ATypedNameIsSavedAndReplacingAsksFirst) {
  testing_support::QtProgram program("file_dialog_view_test", app_dir_, loop_, /*dialog_views=*/false);
  std::unique_ptr<mainwindow::TMainForm>& main = program.main;
  PumpUntil([&] { return testing_support::StartUpSettled(*main); });
  ASSERT_TRUE(main->GetInitialized());
  testing_support::AppendClip(main->Store()->TableClips, {2, "", "exported text", "Editor"});

  const std::string folder = app_ / "exports";
  std::filesystem::create_directories(folder);
  main->SaveDialogExportClips.initial_dir = folder + "/";
  QString title;
  QString offered;
  std::string shot_name = "quillvane_file_dialog_save.png";
  bool dialog_shot = false;
  // The dialog: the name typed over the offered one, then its Save button.
  const auto type_and_save = [&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    if (dialog == nullptr || dialog->objectName() != "QvnFileDialog") return false;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (name == nullptr || buttons == nullptr) return false;
    title = dialog->windowTitle();
    offered = name->text();
    name->setText("clips");
    testing_support::WhenHolds([dialog] { return testing_support::ShownOnScreen(*dialog); },
                               [&, dialog, buttons] {
      dialog_shot = SaveFileDialogShot(*dialog, shot_name);
      buttons->button(QDialogButtonBox::Save)->click();
    }, "the file dialog did not show on the screen");
    return true;
  };
  QString finished_caption;
  const auto close_box = [&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (box == nullptr) return false;
    finished_caption = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
    return true;
  };
  WhenModalWindowShows(type_and_save);
  WhenModalWindowShows([&](QWidget& modal) {
    // Only once the file dialog has gone.
    return qobject_cast<QFileDialog*>(&modal) == nullptr && close_box(modal);
  });
  main->ExportClipsWithDialog(true, "");
  EXPECT_EQ(title, "Export Clips to File..");
  EXPECT_EQ(offered, "ExportedClips.csv");
  EXPECT_TRUE(dialog_shot);
  EXPECT_EQ(finished_caption, "Export finished");
  const std::string written = folder + "/clips.csv";
  ASSERT_TRUE(std::filesystem::exists(written));
  const std::string csv = ExportedFileText(written);
  EXPECT_EQ(csv.rfind("Index, ", 0), 0u) << csv;
  EXPECT_NE(csv.find("exported text"), std::string::npos) << csv;

  // The same name again: the dialog asks before replacing; No, then Cancel, writes nothing.
  std::ofstream(written, std::ios::binary | std::ios::trunc) << "kept";
  shot_name = "quillvane_file_dialog_again.png";
  QString question;
  bool question_shot = false;
  WhenModalWindowShows(type_and_save);
  WhenModalWindowShows([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (box == nullptr) return false;
    question = box->text();
    testing_support::WhenHolds([box] { return testing_support::ShownOnScreen(*box); }, [&, box] {
      question_shot = SaveFileDialogShot(*box, "quillvane_file_dialog_replace.png");
      box->button(QMessageBox::No)->click();
      WhenModalWindowShows([](QWidget& again) {
        auto* dialog = qobject_cast<QFileDialog*>(&again);
        if (dialog == nullptr) return false;
        dialog->reject();
        return true;
      });
    }, "the question did not show on the screen");
    return true;
  });
  main->ExportClipsWithDialog(true, "");
  EXPECT_NE(question.indexOf("clips.csv"), -1) << question.toStdString();
  EXPECT_TRUE(question_shot);
  EXPECT_EQ(ExportedFileText(written), "kept");
  program.options.reset();
  main.reset();
}

}  // namespace

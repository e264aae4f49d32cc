// An options dialog test on Qt: the program's main window started and shown as the program
// shows it, and the dialog's pages chosen in its tree as a user chooses them.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <chrono>
#include <optional>

#include "qt_on_xvfb.h"
#include "qt_program.h"

namespace testing_support {

class OptionsOnXvfb : public QtOnXvfb {
 protected:
  // The program with its main window shown; check GetInitialized() before going on, as the
  // window may not have come up within the limit.
  QtProgram& StartProgram(const char* program_name) {
    program_.emplace(program_name, app_dir_, loop_);
    program_->main->Show();
    PumpUntil([this] { return testing_support::StartUpSettled(*program_->main); });
    return *program_;
  }

  // Chooses the page of the options tree whose node has the text; false when there is none.
  static bool ShowOptionsPage(QWidget& dialog, const char* node_text) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    if (tree == nullptr) return false;
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::fromLatin1(node_text), Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    tree->setCurrentItem(found.front());
    return true;
  }

  std::optional<QtProgram> program_;
};

}  // namespace testing_support

#include "platform/qt/qt_file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "platform/qt/qt_loop_host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_owner.h"

namespace qtview {
namespace {

// Qt reads a filter as "description (patterns)"; descriptions that already end with their
// patterns stay as they are.
QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  for (const desktop::FileFilterEntry& entry : desktop::ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << ToQt(pattern);
    const QString joined = patterns.join(' ');
    const QString description = ToQt(entry.description);
    filters << (description.endsWith("(" + joined + ")") ? description
                                                         : description + " (" + joined + ")");
  }
  return filters;
}

void SetShownPlace(QFileDialog& dialog, const desktop::FileDialogRequest& request) {
  std::string folder = request.initial_dir;
  std::string name = request.file_name;
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    folder = name.substr(0, slash + 1);
    name = name.substr(slash + 1);
  }
  if (!folder.empty() && QDir(ToQt(folder)).exists()) dialog.setDirectory(ToQt(folder));
  if (!name.empty()) dialog.selectFile(ToQt(name));
}

}  // namespace

std::optional<std::string> QtFileDialogs::Run(const desktop::FileDialogRequest& request) {
  // Cancelled unseen while the program ends.
  if (host_.Ending()) return std::nullopt;
  QFileDialog dialog;
  dialog.setObjectName("QvnFileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(ToQt(request.title));
  switch (request.kind) {
    case desktop::FileDialogKind::kSave:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwrite_prompt);
      break;
    case desktop::FileDialogKind::kOpen:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
      break;
    case desktop::FileDialogKind::kFolder:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
  }
  if (request.kind != desktop::FileDialogKind::kFolder) {
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    std::string suffix = request.default_ext;
    if (suffix.starts_with('.')) suffix.erase(0, 1);
    dialog.setDefaultSuffix(ToQt(suffix));
  }
  SetShownPlace(dialog, request);
  // Above the window it was asked from: the innermost modal dialog, else the active window.
  QWidget* owner = QApplication::activeModalWidget();
  KeepAbove(dialog, owner != nullptr ? owner : QApplication::activeWindow());
  host_.BeginModal();
  const int answer = dialog.exec();
  host_.EndModal();
  if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The dialog has added the default suffix itself and asked about replacing that very name:
  // the path goes back as it was asked about.
  return FromQt(dialog.selectedFiles().first());
}

}  // namespace qtview

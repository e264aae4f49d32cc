#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QStyleHints>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/classlib/toast_window.h"
#include "platform/classlib/view_factory.h"
#include "platform/desktop/message_box.h"
#include "platform/os/user_folders.h"
#include "platform/qt/qt_dbus_start.h"
#include "platform/qt/qt_detail_question.h"
#include "platform/qt/qt_display_loss.h"
#include "platform/qt/qt_file_dialogs.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_loop_host.h"
#include "platform/qt/qt_printing.h"
#include "platform/qt/qt_start_arguments.h"
#include "platform/qt/qt_program_icons.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_popup_ctrl_pick.h"
#include "platform/qt/qt_popup_grab.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_wait_cursor.h"
#include "platform/qt/qt_sound_player.h"
#include "platform/qt/switchable_format_registry.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_foreground_watch.h"
#include "platform/x11/x11_hot_key_manager.h"

namespace qtview {
namespace {

// The one driver of modal shows: modal forms and message boxes run Qt's exec(), with the
// program's messages and timers kept going meanwhile.
class QtViews final : public classlib::TViewFactory, public desktop::MessageBoxPresenter {
 public:
  QtViews(QtLoopHost& host, QtFileDialogs& file_dialogs) : host_(host), file_dialogs_(file_dialogs) {}

  void AttachView(classlib::TForm& form) override {
    if (auto* toast = dynamic_cast<classlib::TfrmToastPopUp*>(&form)) {
      form.SetView(MakeToastView(*toast));
    } else if (auto* command = dynamic_cast<classlib::TCommandDialog*>(&form)) {
      form.SetView(MakeCommandDialogView(*command));
    } else if (form.InspectorPart() != nullptr) {
      form.SetView(MakeInspectorView(form));
    } else if (form.ContentPart() != nullptr) {
      form.SetView(MakeDialogView(form));
    } else if (form.PopupMenuPart() != nullptr) {
      // A popup host is never seen itself: its modal show is its menu.
    } else {
      form.SetView(MakeMainFormView(form));
    }
  }

  classlib::TModalResult RunModal(classlib::TForm& form) override {
    if (host_.Ending()) return classlib::mrCancel;
    if (classlib::TMenuItem* menu = form.PopupMenuPart()) return RunPopupMenu(form, *menu);
    if (QDialog* own = DialogOfView(form.View())) {
      host_.BeginModal();
      const int answer = own->exec();
      host_.EndModal();
      if (form.ModalResult != classlib::mrNone) return form.ModalResult;
      return answer == QDialog::Accepted ? classlib::mrOk : classlib::mrCancel;
    }
    QDialog dialog;
    dialog.setWindowTitle(ToQt(form.Caption()));
    dialog.resize(form.Placement.Width, form.Placement.Height);
    host_.BeginModal();
    const int answer = dialog.exec();
    host_.EndModal();
    if (form.ModalResult != classlib::mrNone) return form.ModalResult;
    return answer == QDialog::Accepted ? classlib::mrOk : classlib::mrCancel;
  }

  void Show(const std::string& text, const std::string& caption,
            desktop::MessageBoxButtons buttons) override {
    ShowWithIcon(text, caption, buttons, desktop::MessageBoxIcon::kNone);
  }

  void ShowWithIcon(const std::string& text, const std::string& caption,
                    desktop::MessageBoxButtons, desktop::MessageBoxIcon icon) override {
    QMessageBox box(ToQtIcon(icon), ToQt(caption), ToQt(text), QMessageBox::Ok);
    RunBox(box);
  }

  bool AskYesNo(const std::string& text, const std::string& caption,
                desktop::MessageBoxIcon icon) override {
    QMessageBox box(ToQtIcon(icon), ToQt(caption), ToQt(text),
                    QMessageBox::Yes | QMessageBox::No);
    // Most questions lead to deleting or rewriting something: Enter alone must not agree.
    box.setDefaultButton(QMessageBox::No);
    return RunBox(box) == QMessageBox::Yes;
  }

  bool AskYesNoWithDetail(const std::string& text, const std::string& detail,
                          const std::string& caption, desktop::MessageBoxIcon icon) override {
    DetailQuestion box(ToQt(caption), ToQt(text), ToQt(detail), ToQtIcon(icon));
    return RunBox(box) == QDialog::Accepted;
  }

  bool AskSaveFileName(const std::string& title, const std::string& default_ext,
                       const std::string& filter, std::string& file_name) override {
    desktop::FileDialogRequest request;
    request.kind = desktop::FileDialogKind::kSave;
    request.title = title;
    request.filter = filter;
    request.default_ext = default_ext;
    request.file_name = file_name;
    const std::optional<std::string> chosen = file_dialogs_.Run(request);
    if (!chosen) return false;
    file_name = *chosen;
    return true;
  }

 private:
  // The popup at the mouse (8 pixels up and left of it, a place kept for the next show at the
  // same place) or at the remembered place; the chosen item runs after the menu has closed.
  classlib::TModalResult RunPopupMenu(classlib::TForm& form, classlib::TMenuItem& model) {
    QMenu menu;
    menu.setObjectName(ToQt(model.Name()));
    // Shown by a hotkey over another program's window, with none of ours to hold the input.
    new PopupGrab(menu);
    // Ctrl held while picking asks for the menu again after the pick; Shift, the clip's choices.
    new PopupCtrlPick(menu);
    std::vector<classlib::TMenuItem*> opened;
    FillQtMenu(menu, model, model, &opened);
    if (form.PopupAtMouse()) {
      const QPoint at = QCursor::pos() - QPoint(8, 8);
      form.Placement.Left = at.x();
      form.Placement.Top = at.y();
    }
    host_.BeginModal();
    QAction* chosen = menu.exec(QPoint(form.Placement.Left, form.Placement.Top));
    host_.EndModal();
    return ClickChosen(chosen, model, opened) ? classlib::mrOk : classlib::mrCancel;
  }

  static QMessageBox::Icon ToQtIcon(desktop::MessageBoxIcon icon) {
    switch (icon) {
      case desktop::MessageBoxIcon::kError: return QMessageBox::Critical;
      case desktop::MessageBoxIcon::kInformation: return QMessageBox::Information;
      case desktop::MessageBoxIcon::kWarning: return QMessageBox::Warning;
      case desktop::MessageBoxIcon::kQuestion: return QMessageBox::Question;
      case desktop::MessageBoxIcon::kNone: break;
    }
    return QMessageBox::NoIcon;
  }

  // Cancel (or No, or a rejected dialog) without showing while the program ends.
  int RunBox(QDialog& box) {
    if (host_.Ending()) return QMessageBox::Cancel;
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    host_.BeginModal();
    const int button = box.exec();
    host_.EndModal();
    return button;
  }

  QtLoopHost& host_;
  QtFileDialogs& file_dialogs_;
};

// The session manager's word to end arrives as Qt's quit event, which no exec() of ours would
// act on: it goes to the program instead.
class SessionQuitFilter final : public QObject {
 public:
  std::function<void(desktop::Platform::SessionEvent)> handler;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::Quit && handler) {
      handler(desktop::Platform::SessionEvent::kEnding);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QColor ToQtColor(std::int32_t color) {
  const std::uint32_t rgb = classlib::ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

struct QtPlatform::Parts {
  Parts(int& argc, char** argv, classlib::MessageLoop& loop)
      : display_loss([this] {
          if (session_filter.handler) session_filter.handler(desktop::Platform::SessionEvent::kDisplayLost);
        }),
        desktop(OpenDisplay()), clipboard("", formats, loop), foreground("", loop),
        hotkeys("", loop),
        arguments(argc, argv, std::getenv("QT_QPA_PLATFORM")),
        application(arguments.Count(), arguments.Values()),
        host(loop), file_dialogs(host), views(host, file_dialogs), presenter(views),
        wait_cursor(wait_presenter) {}

  static x11::X11Desktop OpenDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') throw NoDisplay("no X display: set DISPLAY");
    try {
      return x11::X11Desktop();
    } catch (const std::runtime_error&) {
      throw NoDisplay("no X display: set DISPLAY");
    }
  }

  // First in, last out: the display can break at any time, also while the rest is made or
  // torn down.
  DisplayLossWatch display_loss;
  x11::X11Desktop desktop;
  // Registered clipboard format ids live in memory until the program names the table's file
  // in its configuration folder.
  SwitchableFormatRegistry formats;
  x11::X11Clipboard clipboard;
  x11::X11ForegroundWatch foreground;
  x11::X11HotKeyManager hotkeys;
  QtStartArguments arguments;
  QApplication application;
  QtLoopHost host;
  QtFileDialogs file_dialogs;
  QtViews views;
  desktop::ScopedMessageBoxPresenter presenter;
  QtWaitCursorPresenter wait_presenter;
  desktop::ScopedWaitCursorPresenter wait_cursor;
  QtPrinting printing;
  QtProgramIcons icons;
  SessionQuitFilter session_filter;
};

QtPlatform::QtPlatform(int& argc, char** argv, classlib::MessageLoop& loop)
    : parts_(std::make_unique<Parts>(argc, argv, loop)) {
  // The application object has put in Xlib's handler of its own, which ends the process.
  parts_->display_loss.TakeXlibErrors();
  QApplication::setApplicationName("Quillvane");
  QApplication::setQuitOnLastWindowClosed(false);
  StartDBusThreadOutsideLeakCheck();
  QApplication::instance()->installEventFilter(&parts_->session_filter);
  // A checkpoint of the session (and the first step of its end) saves what the program holds.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &parts_->session_filter,
                   [this](QSessionManager&) {
                     if (parts_->session_filter.handler) {
                       parts_->session_filter.handler(SessionEvent::kSaveRequested);
                     }
                   });
  // The display gone: the program saves and ends instead of being cut off mid-way.
  parts_->host.OnDisplayLost = [this] { parts_->display_loss.End("the program's loop"); };
  // Qt's text boxes copy through Qt's own connection to the display.
  parts_->clipboard.SetViewsOwnSelectionTest(
      [] { return QGuiApplication::clipboard()->ownsClipboard(); });
}

void QtPlatform::EndModalShows() { parts_->host.EndModals(); }

bool QtPlatform::ModalShowRunning() const { return parts_->host.InModal(); }

void QtPlatform::SetSessionHandler(std::function<void(SessionEvent)> handler) {
  parts_->session_filter.handler = std::move(handler);
}

QtPlatform::~QtPlatform() = default;

desktop::WindowSystem& QtPlatform::Windows() { return parts_->desktop.windows(); }
desktop::Screen& QtPlatform::ScreenInfo() { return parts_->desktop.screen(); }
desktop::ClipboardFormatRegistry& QtPlatform::Formats() { return parts_->formats; }
desktop::Clipboard& QtPlatform::ClipboardAccess() { return parts_->clipboard; }
desktop::ClipboardWatch& QtPlatform::ClipboardChanges() { return parts_->clipboard; }
desktop::Keyboard& QtPlatform::KeyboardAccess() { return parts_->desktop.keyboard(); }
desktop::ForegroundWatch* QtPlatform::ForegroundChanges() { return &parts_->foreground; }
desktop::FileDialogs& QtPlatform::FileDialogAccess() { return parts_->file_dialogs; }
desktop::THotKeyManager& QtPlatform::HotKeys() { return parts_->hotkeys; }
std::unique_ptr<desktop::SoundPlayer> QtPlatform::MakeSoundPlayer() { return MakeQtSoundPlayer(); }
void QtPlatform::KeepFormatTableIn(const std::string& path) { parts_->formats.KeepIn(path); }
classlib::TViewFactory* QtPlatform::Views() { return &parts_->views; }
desktop::Printing* QtPlatform::Printers() { return &parts_->printing; }
desktop::ProgramIcons* QtPlatform::Icons() { return &parts_->icons; }
QtPrinting& QtPlatform::QtPrinters() { return parts_->printing; }
bool QtPlatform::HasTray() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::optional<std::uint32_t> QtPlatform::DoubleClickIntervalMs() const {
  // Read each time: the desktop's settings service may change it while the program runs.
  const int interval_ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  if (interval_ms <= 0) return std::nullopt;
  return static_cast<std::uint32_t>(interval_ms);
}
std::string QtPlatform::LoginStartFolder() const {
  return os::UserFolderPath(os::UserFolder::kApplicationData) + "/autostart";
}
void QtPlatform::Beep() { QApplication::beep(); }

}  // namespace qtview

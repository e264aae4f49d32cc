// The main window's widgets: a QMainWindow with the form's menu, a central area of the three
// panels ("Tree", "Grid", "Clip Text/Data"), the two-panel status bar and the tray icon. The
// window manager's close box and the private quit messages that other programs send (an X
// client message "_QUILLVANE_MESSAGE": message, wParam, lParam) reach the form as window
// messages; its minimise button and its restoring reach the form's window state.
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QVBoxLayout>

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "platform/classlib/menu.h"
#include "platform/classlib/status_bar.h"
#include "platform/classlib/tray_icon.h"
#include "platform/qt/qt_form_views.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_popup_ctrl_pick.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_clicks.h"
#include "platform/qt/qt_window_owner.h"

namespace qtview {
namespace {

class MainWindowWidget final : public QMainWindow {
 public:
  explicit MainWindowWidget(classlib::TForm& form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The form decides: an ordinary close request hides it to the tray.
    event->ignore();
    form_.PostMessage(classlib::WM_CLOSE, 0, 0);
  }

  void changeEvent(QEvent* event) override {
    // Made an icon or brought back by the window manager, or by this view on the form's word.
    if (event->type() == QEvent::WindowStateChange) form_.NoteMinimizedByDesktop(isMinimized());
    QMainWindow::changeEvent(event);
  }

  bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {
    if (type == "xcb_generic_event_t") {
      auto* event = static_cast<xcb_generic_event_t*>(message);
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (client->format == 32 && client->type == MessageAtom()) {
          form_.PostMessage(client->data.data32[0], client->data.data32[1],
                            static_cast<std::int32_t>(client->data.data32[2]));
          return true;
        }
      }
    }
    return QMainWindow::nativeEvent(type, message, result);
  }

 private:
  xcb_atom_t MessageAtom() {
    if (atom_ != XCB_ATOM_NONE) return atom_;
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (native == nullptr) return XCB_ATOM_NONE;
    xcb_connection_t* connection = native->connection();
    static constexpr char kName[] = "_QUILLVANE_MESSAGE";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (reply != nullptr) {
      atom_ = reply->atom;
      free(reply);
    }
    return atom_;
  }

  classlib::TForm& form_;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
};

class StatusBarView final : public classlib::TView {
 public:
  StatusBarView(classlib::TStatusBar& model, QStatusBar& bar) : model_(model) {
    for (std::size_t i = 0; i < model.PanelCount(); ++i) {
      const classlib::TStatusPanel& panel = model.Panel(i);
      auto* label = new QLabel(&bar);
      if (panel.AutoSize) {
        label->setMinimumWidth(panel.MinWidth);
        // A long report is cut at the bar's end (its tooltip has it whole) rather than making
        // the window wider than the screen.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar.addWidget(label, 1);
      } else {
        label->setFixedWidth(panel.Width);
        bar.addPermanentWidget(label);
      }
      if (panel.Alignment == classlib::TPanelAlignment::kRight) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      labels_.push_back(label);
    }
    Refresh();
  }

  void Refresh() override {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      const classlib::TStatusPanel& panel = model_.Panel(i);
      // The bar is one line high: a report of several lines (an error and its advice) shows
      // all of them in that line, and its tooltip shows it as written.
      const QString text = ToQt(panel.Text);
      QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                     Qt::SkipEmptyParts);
      for (QString& line : lines) line = line.trimmed();
      lines.removeAll(QString());
      const QString shown = lines.join(QStringLiteral(" \u2014 "));
      labels_[i]->setText(shown);
      const bool cut = labels_[i]->fontMetrics().horizontalAdvance(shown) > labels_[i]->width();
      QString whole = text;
      whole.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      labels_[i]->setToolTip(lines.size() > 1 || cut ? whole.trimmed() : QString());
      QPalette palette = labels_[i]->palette();
      palette.setColor(QPalette::WindowText, ToQtColor(panel.TextColor));
      labels_[i]->setPalette(palette);
    }
  }

  void RefreshNow() override {
    Refresh();
    for (QLabel* label : labels_) {
      if (label->isVisible()) label->repaint();
    }
  }

 private:
  classlib::TStatusBar& model_;
  std::vector<QLabel*> labels_;  // owned by the bar
};

class TrayIconView final : public classlib::TView {
 public:
  // The icon is the window's child by name, found as its other parts are; the window's view
  // drops this view before the window goes.
  TrayIconView(classlib::TTrayIcon& model, QWidget& window) : model_(model) {
    icon_.setParent(&window);
    icon_.setObjectName(QStringLiteral("TrayIcon"));
    // Its menus are picked from with Ctrl or Shift held as the hotkey's menu is.
    new PopupCtrlPick(menu_);
    // No context menu of Qt's own: the model decides which menu a click opens, and when.
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (!model_.OnMouseUp) return;
                       const QPoint at = QCursor::pos();
                       const std::uint32_t event_ms = click_watch_.LastButtonEventMs();
                       switch (reason) {
                         case QSystemTrayIcon::Trigger:
                         case QSystemTrayIcon::DoubleClick:  // the second release of the pair
                           model_.OnMouseUp(classlib::TTrayButton::kLeft, at.x(), at.y(), event_ms);
                           break;
                         case QSystemTrayIcon::Context:
                           model_.OnMouseUp(classlib::TTrayButton::kRight, at.x(), at.y(), event_ms);
                           break;
                         case QSystemTrayIcon::MiddleClick:
                           model_.OnMouseUp(classlib::TTrayButton::kMiddle, at.x(), at.y(), event_ms);
                           break;
                         default:
                           break;
                       }
                     });
    Refresh();
  }

  void Refresh() override {
    icon_.setToolTip(ToQt(model_.Hint()));
    if (model_.ImageIndex() != shown_image_) {
      shown_image_ = model_.ImageIndex();
      icon_.setIcon(TrayImage(shown_image_));
    }
    icon_.setVisible(model_.Visible() && QSystemTrayIcon::isSystemTrayAvailable());
    if (model_.BalloonCount() != balloons_shown_) {
      balloons_shown_ = model_.BalloonCount();
      const classlib::TTrayBalloon& balloon = model_.LastBalloon();
      icon_.showMessage(ToQt(balloon.Title), ToQt(balloon.Text), QSystemTrayIcon::Information,
                        static_cast<int>(balloon.TimeoutMs));
    }
    if (model_.PopupCount() != popups_shown_) {
      popups_shown_ = model_.PopupCount();
      const classlib::TTrayPopup& popup = model_.LastPopup();
      menu_.clear();
      // The last popup's opening hook goes with its items.
      QObject::disconnect(&menu_, &QMenu::aboutToShow, nullptr, nullptr);
      FillQtMenu(menu_, *popup.Menu, *popup.Menu);
      menu_.popup(QPoint(popup.X, popup.Y));
    }
  }

 private:
  // The toolbar images the tray shows: capture on, capture off, and the two flashes.
  static QIcon TrayImage(std::int32_t index) {
    QColor fill(0x99, 0xCC, 0xFF);
    switch (index) {
      case 9: fill = QColor(0x2E, 0x9E, 0x44); break;
      case 36: fill = QColor(0x9A, 0x9A, 0x9A); break;
      case 30: fill = QColor(0xF2, 0xC0, 0x1E); break;
      case 8: fill = QColor(0x2A, 0x6F, 0xD6); break;
      default: break;
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(fill.darker(160), 2));
    painter.drawRoundedRect(QRectF(3, 5, 26, 24), 4, 4);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(10, 2, 12, 6));
    return QIcon(pixmap);
  }

  classlib::TTrayIcon& model_;
  QSystemTrayIcon icon_;
  QMenu menu_;
  TrayClickWatch click_watch_{
      icon_, menu_,
      [this](classlib::TTrayButton button, const QPoint& at, std::uint32_t event_ms) {
        if (model_.OnMouseUp) model_.OnMouseUp(button, at.x(), at.y(), event_ms);
      },
      [this](classlib::TTrayButton button, const QPoint& at, std::uint32_t event_ms) {
        return model_.OnPressWhileMenuShows &&
               model_.OnPressWhileMenuShows(button, at.x(), at.y(), event_ms);
      }};
  std::int32_t shown_image_ = -2;
  std::uint32_t balloons_shown_ = 0;
  std::uint32_t popups_shown_ = 0;
};

class MainFormView final : public WindowView {
 public:
  explicit MainFormView(classlib::TForm& form) : form_(form), window_(form) {
    window_.setObjectName(ToQt(form.Name()));
    if (classlib::TMenuItem* menu = form.MainMenuPart()) {
      for (const auto& top : menu->Items()) {
        FillQtMenu(*window_.menuBar()->addMenu(ToQt(top->Caption())), *top, *menu);
      }
    }
    auto* splitter = new QSplitter(&window_);
    auto* tree_panel = new QGroupBox("Tree", splitter);
    new QVBoxLayout(tree_panel);
    splitter->addWidget(tree_panel);
    auto* list_panel = new QGroupBox("Grid", splitter);
    new QVBoxLayout(list_panel);
    splitter->addWidget(list_panel);
    auto* clip_box = new QGroupBox("Clip Text/Data", splitter);
    splitter->addWidget(clip_box);
    if (classlib::TClipPanel* clip_panel = form.ClipPanelPart()) {
      clip_panel->SetView(MakeClipPanelView(*clip_panel, *clip_box));
    } else {
      new QVBoxLayout(clip_box);
    }
    splitter->setSizes({180, 360, 260});
    window_.setCentralWidget(splitter);
    AddGroupTreeView(form, *tree_panel);
    AddClipListViews(form, *list_panel);
    ConnectGroupTreeDragSources(form, window_);
    tree_panel->setObjectName(QString::fromLatin1(classlib::kDockGroupTree));
    list_panel->setObjectName(QString::fromLatin1(classlib::kDockClipGrid));
    clip_box->setObjectName(QString::fromLatin1(classlib::kDockClipPanel));
    if (classlib::TStatusBar* bar = form.StatusBarPart()) {
      bar->SetView(std::make_unique<StatusBarView>(*bar, *window_.statusBar()));
    }
    if (classlib::TTrayIcon* tray = form.TrayIconPart()) {
      tray->SetView(std::make_unique<TrayIconView>(*tray, window_));
    }
    key_preview_.Watch(window_);
    window_.setMinimumSize(form.MinWidth, form.MinHeight);
    const classlib::TFormPlacement& at = form.Placement;
    window_.resize(at.Width, at.Height);
    if (QScreen* screen = window_.screen()) {
      // Created centred on the screen.
      const QRect area = screen->availableGeometry();
      window_.move(area.center() - QPoint(at.Width / 2, at.Height / 2));
    }
    // Placed once the window has its size, so the rest of the window is known.
    if (classlib::TDockingManager* docking = form.DockingPart()) {
      docking->SetView(MakeDockingView(*docking, window_,
                                       {{classlib::kDockGroupTree, tree_panel},
                                        {classlib::kDockClipGrid, list_panel},
                                        {classlib::kDockClipPanel, clip_box}}));
    }
  }

  QWidget& Window() override { return window_; }

  ~MainFormView() override {
    // The parts' views refer to this window's widgets.
    if (classlib::TDockingManager* docking = form_.DockingPart()) docking->SetView(nullptr);
    if (classlib::TStatusBar* bar = form_.StatusBarPart()) bar->SetView(nullptr);
    if (classlib::TTrayIcon* tray = form_.TrayIconPart()) tray->SetView(nullptr);
    RemoveClipListViews(form_);
    RemoveGroupTreeView(form_);
    if (classlib::TClipPanel* clip_panel = form_.ClipPanelPart()) clip_panel->SetView(nullptr);
  }

  void Refresh() override {
    window_.setWindowTitle(ToQt(form_.Caption()));
    // Set on the native window in place: a widget's flag change hides and maps the window
    // again, and a window manager still withdrawing it then drops the new state.
    if (window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != form_.StayOnTop()) {
      Qt::WindowFlags flags = window_.windowFlags();
      flags.setFlag(Qt::WindowStaysOnTopHint, form_.StayOnTop());
      window_.overrideWindowFlags(flags);
      if (QWindow* native = window_.windowHandle()) native->setFlags(flags);
    }
    if (window_.isVisible() != form_.Visible()) window_.setVisible(form_.Visible());
    // The form hears of every icon the window manager makes (changeEvent): a state that
    // differs from what shows is the program's own asking.
    const bool minimized = form_.Placement.WindowState == classlib::wsMinimized;
    if (form_.Visible() && minimized != window_.isMinimized()) {
      if (minimized) {
        window_.showMinimized();
      } else {
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
      }
    }
    if (form_.Visible() && form_.FrontRequests() != applied_front_requests_) {
      applied_front_requests_ = form_.FrontRequests();
      if (window_.isMinimized()) window_.showNormal();
      window_.raise();
      window_.activateWindow();
    }
  }

 private:
  classlib::TForm& form_;
  MainWindowWidget window_;
  std::uint32_t applied_front_requests_ = 0;
  FormKeyPreview key_preview_{form_};
};

}  // namespace

std::unique_ptr<classlib::TView> MakeMainFormView(classlib::TForm& form) {
  return std::make_unique<MainFormView>(form);
}

}  // namespace qtview

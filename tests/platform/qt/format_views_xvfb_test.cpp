// The clip format views through Qt on a virtual display of the test's own: the blob
// interrogator opened from the main window's Tools menu on the current clip, the format rule
// editor opened from the options dialog's rule list, and the HTML preview of a page with a
// script and remote resources, which runs nothing and connects to nothing (a loopback server
// the test starts sees no connection). Screenshots go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"
#include "support/image_files.h"
#include "qt_program.h"

namespace {

using testing_support::VisibleTopLevel;

// Reads the pixels from the display rather than from the widget, so the window must already be
// painted and whatever lies over it is in the picture too. The one added to right and bottom turns
// QRect's inclusive edges into exclusive ones.
bool SaveShot(const std::string& display, QWidget& widget, const std::string& file) {
  const QRect frame = widget.frameGeometry();
  return x11::SaveScreenPng(display,
                            desktop::Rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                            std::string(QVN_ARTIFACTS_DIR) + "/" + file);
}

// A listening socket on 127.0.0.1 that never answers; it only counts who connected.
class LoopbackListener {
 public:
  // Non-blocking, so that accept returns at once with a negative value when nobody is waiting; the
  // counting loop ends on that.
  LoopbackListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is still zero, so bind lets the system pick a free one and
    // getsockname reads it back into the same structure. Once listen has succeeded the kernel
    // completes connections by itself, up to the backlog, so they wait there to be counted later.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no loopback listener");
    }
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() { close(fd_); }
  // The object owns its descriptor and closes it once; a copy would close the same number a second
  // time.
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Port() const { return port_; }
  // Connections waiting to be accepted (each is accepted and closed).
  int Connections() {
    // Counting empties the queue, so a second call reports only the connections made since the
    // first.
    int count = 0;
    for (int client = accept(fd_, nullptr, nullptr); client >= 0; client = accept(fd_, nullptr, nullptr)) {
      close(client);
      ++count;
    }
    return count;
  }

 private:
  int fd_;
  int port_ = 0;
};

// Holds the platform, the main form and the options form for one test. The pointers are null until
// StartProgram has run, so each test calls it before touching them.
class FormatViewsOnXvfb : public testing_support::QtOnXvfb {
 protected:
  void StartProgram() {
    // Static, because QApplication keeps using argc and argv for as long as it lives, which is
    // longer than this call.
    static int argc = 1;
    static char name[] = "format_views_xvfb_test";
    static char* argv[] = {name, nullptr};
    platform_ = std::make_unique<qtview::QtPlatform>(argc, argv, loop_);
    main_ = std::make_unique<mainwindow::TMainForm>(*platform_, app_dir_, loop_);
    main_->SetMainForm(true);
    // The options form is given the main form's storage and capture blob, so the main form has to
    // exist first.
    options_ = std::make_unique<mainwindow::TOptionsForm>(main_->rsStorage, main_->CaptureBlob,
                                                          platform_->Views(), loop_);
    main_->NoteOptionsFormCreated(*options_);
    main_->Show();
    PumpUntil([&] { return testing_support::StartUpSettled(*main_); });
    main_->RestoreFromTray();
  }

  // Whether the start-up's refilter, which loads the clip panel anew, has run.
  bool WaitForStartupRefilter() {
    // Both conditions are needed, since a refilter can still be pending when the start-up itself
    // counts as complete. The result is false when the wait runs out.
    return PumpUntil([&] { return main_->IsStartupComplete() && !main_->IsFilterUpdatePending(); });
  }

  void TearDown() override {
    // Goes against the order of creation: the options form was built on members of the main form,
    // and the main form on the platform. Resetting a pointer that was never filled does nothing,
    // so a test that stopped early is torn down the same way.
    options_.reset();
    main_.reset();
    platform_.reset();
  }

  // Runs the step once the named window shows (inside a modal run too), checking every 50 ms.
  static void WhenShown(const char* name, std::function<void(QWidget&)> step) {
    // A single-shot timer also fires inside a modal dialog's own loop, which is where most steps
    // are needed. Each miss arms a new timer with a copy of the step. The name is kept as a bare
    // pointer, so callers pass string literals.
    QTimer::singleShot(50, [name, step] {
      if (QWidget* window = VisibleTopLevel(name)) {
        step(*window);
      } else {
        WhenShown(name, step);
      }
    });
  }

  std::unique_ptr<qtview::QtPlatform> platform_;
  std::unique_ptr<mainwindow::TMainForm> main_;
  std::unique_ptr<mainwindow::TOptionsForm> options_;
};

TEST_F(FormatViewsOnXvfb, InterrogatorOpensFromTheToolsMenu) {
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  // The start-up's delayed work on the clip panel is done before the test sets its clip.
  ASSERT_TRUE(WaitForStartupRefilter());
  // The clip shown in the clip panel: text kept in its row, rich text, HTML and a picture.
  capture::KvClipBlob& blob = main_->CurrentClipBlob;
  desktop::ClipboardFormatRegistry& formats = platform_->Formats();
  const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl ;\\red200\\green0\\blue0;}"
                          "\\f0\\fs28 Quarterly {\\b\\cf1 report} and {\\i notes}\\par}";
  const std::vector<std::uint8_t> bmp = testing_support::BmpBytes(64, 40, [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6), 180};
  });
  // A bitmap file starts with a 14-byte file header that the clipboard's DIB format does not have,
  // so the copy begins right after it.
  const std::string dib(bmp.begin() + 14, bmp.end());
  // The 16 characters and their closing zero make the size 17; the HTML chunk below passes 16 for
  // its 16 characters, without a zero.
  capture::KvClipFormatChunk text(desktop::kCfText, "Quarterly report", 17, "");
  text.markExternal();
  // The order here is the order of the rows checked later: text is row 0, rich text row 1, HTML
  // row 2 and the picture row 3.
  for (capture::KvClipFormatChunk chunk :
       {text, capture::KvClipFormatChunk(formats.RegisterFormat("Rich Text Format"), rtf.data(),
                                         static_cast<std::int32_t>(rtf.size()), ""),
        capture::KvClipFormatChunk(formats.RegisterFormat("HTML Format"), "<b>Quarterly</b>", 16, ""),
        capture::KvClipFormatChunk(desktop::kCfDib, dib.data(), static_cast<std::int32_t>(dib.size()), "")}) {
    blob.getFormatName(chunk.getFormatId());
    blob.appendChunk(chunk);
  }
  // The blob counts as the current clip's, so the main window does not restore it anew.
  blob.setClipIndex(main_->GetCurrentClipIndex());
  main_->ClipboardBlobForm->SpeedButtonMonitorSelected.SetDown(true);
  main_->MainMenuToolbar.Find("ItemLaunchBlobInterrogator")->Click();
  // Waits for the four rows and not just for the window, which may show before its list is filled.
  // The checks after it repeat the conditions, because the wait can also end without them.
  PumpUntil([] {
    QWidget* shown = VisibleTopLevel("ClipboardBlobForm");
    auto* chunks = shown != nullptr ? shown->findChild<QTreeWidget*>("ListViewChunks") : nullptr;
    return chunks != nullptr && chunks->topLevelItemCount() == 4;
  });
  QWidget* window = VisibleTopLevel("ClipboardBlobForm");
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QTreeWidget*>("ListViewChunks");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "Rich Text Format");
  // Row 0 is the chunk marked external above, and the star in its sixth column is how the list
  // shows that.
  EXPECT_EQ(list->topLevelItem(0)->text(5).toStdString(), "*");
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_blob_interrogator.png"));
  // Whole on the screen's work area, and it speaks of the clipboard, not another system's.
  const QRect work_area = window->screen()->availableGeometry();
  EXPECT_TRUE(work_area.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  // The texts of all labels are joined, so the check does not depend on which label holds the
  // wording.
  QStringList label_texts;
  for (QLabel* label : window->findChildren<QLabel*>()) label_texts << label->text();
  EXPECT_TRUE(label_texts.join(' ').contains(QStringLiteral("copies a piece of information to the clipboard")));
  EXPECT_FALSE(label_texts.join(' ').contains(QStringLiteral("Windows")));
  // The user picks the rich text row: its page becomes the one shown.
  list->setCurrentItem(list->topLevelItem(1));
  // Answers false while the tab widget or its current page is missing, so it can be polled at any
  // moment.
  const auto page_shown = [window](const char* page) {
    auto* tabs = window->findChild<QTabWidget*>("PageControl");
    return tabs != nullptr && tabs->currentWidget() != nullptr &&
           tabs->currentWidget()->objectName() == QLatin1String(page);
  };
  PumpUntil([&] { return page_shown("TabSheetRichText"); });
  mainwindow::TClipboardBlobForm& form = *main_->ClipboardBlobForm;
  // The row was picked in the Qt widget; these two checks show that the choice also reached the
  // form's own list and page control.
  EXPECT_EQ(form.ListViewChunks.ItemIndex(), 1);
  EXPECT_EQ(form.PageControl.ActivePage(), &form.TabSheetRichText);
  auto* pages = window->findChild<QTabWidget*>("PageControl");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "TabSheetRichText");
  auto* rich = qobject_cast<QTextBrowser*>(pages->currentWidget());
  ASSERT_NE(rich, nullptr);
  // In the source, control words stand between "Quarterly" and "report", so the two words are
  // found side by side only if the rich text was interpreted and not shown raw.
  EXPECT_NE(rich->toPlainText().toStdString().find("Quarterly report"), std::string::npos);
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_blob_interrogator_rtf.png"));
  list->setCurrentItem(list->topLevelItem(3));
  PumpUntil([&] { return page_shown("TabSheetImage"); });
  EXPECT_EQ(pages->currentWidget()->objectName().toStdString(), "TabSheetImage");
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_blob_interrogator_image.png"));
}

TEST_F(FormatViewsOnXvfb, RuleEditorOpensFromTheOptionsRuleList) {
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  bool editor_shot = false;
  bool list_shot = false;
  // The steps are nested in the order the windows appear, and this outer one is armed before the
  // dialog is opened at the end of the test.
  WhenShown("OptionsForm", [&](QWidget& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("OptionTreeTreeView");
    const QList<QTreeWidgetItem*> limits = tree->findItems("Capture Rules / Limits", Qt::MatchRecursive);
    if (!limits.isEmpty()) tree->setCurrentItem(limits.front());
    // Armed before the menu item that opens the editor is clicked further down, so the watch is
    // already running when the editor appears.
    WhenShown("AdvancedRuleForm", [&](QWidget& editor) {
      auto* apps = editor.findChild<QLineEdit*>("EditApplications");
      auto* formats = editor.findChild<QLineEdit*>("EditFormats");
      if (apps != nullptr && formats != nullptr) {
        apps->setText("Notepad.exe, wordpad.exe");
        // QLineEdit sends textEdited only for a user's typing and not for setText, so the signal
        // is sent by hand to make the text count as typed.
        emit apps->textEdited(apps->text());
        formats->setText("CF_TEXT, CF_UNICODETEXT");
        emit formats->textEdited(formats->text());
      }
      // The widget's address is captured by value, because this step runs after the enclosing
      // lambda and its reference parameter are gone.
      testing_support::WhenHolds([editor_widget = &editor] { return testing_support::ShownOnScreen(*editor_widget); },
                                 [&, editor_widget = &editor] {
        editor_shot = SaveShot(server_->display_name(), *editor_widget, "quillvane_rule_editor.png");
        // The editor's own "&OK" ends it; the view adds no second pair of buttons.
        EXPECT_EQ(editor_widget->findChild<QPushButton*>("ButtonOk"), nullptr);
        auto* ok = editor_widget->findChild<QPushButton*>("ButtonAccept");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text().toStdString(), "&OK");
        EXPECT_EQ(editor_widget->findChild<QPushButton*>("BitBtn1")->text().toStdString(), "Cancel");
        ok->click();
      }, "the rule editor did not show on the screen");
    });
    testing_support::WhenHolds([dialog_widget = &dialog] { return testing_support::ShownOnScreen(*dialog_widget); },
                               [&, dialog_widget = &dialog] {
      options_->PopupMenuAdvancedRules.Find("ItemAddRule")->Click();
      // The editor has to be off the screen before the shot, or it would cover the rule list
      // behind it.
      testing_support::WhenHolds([] { return VisibleTopLevel("AdvancedRuleForm") == nullptr; },
                                 [&, dialog_widget] {
        list_shot = SaveShot(server_->display_name(), *dialog_widget, "quillvane_options_rule_list.png");
        // Accept keeps the new rule (Cancel would bring the stored rules back).
        dialog_widget->findChild<QPushButton*>("ButtonOk")->click();
      }, "the rule editor did not close");
    }, "the options dialog did not show on the screen");
  });
  // The steps armed above run while this call shows the dialog. A flag that is still false
  // afterwards means its step was never reached or its shot failed.
  main_->OptionsItemClick();
  EXPECT_TRUE(editor_shot);
  EXPECT_TRUE(list_shot);
  ASSERT_EQ(main_->GetCaptureBlobRuleSet().getRuleCount(), 1u);
  // The stored rule is a tidied form of what was typed: "Notepad.exe, wordpad.exe" loses its
  // capital and its space, while the format names keep their case. The sizes and the action, which
  // the test left alone, are saved as 0.
  EXPECT_EQ(main_->GetCaptureBlobRule(0).saveToString(),
            "enabled:1|||apps:notepad.exe,wordpad.exe|||formats:CF_TEXT,CF_UNICODETEXT|||sizemin:0|||"
            "sizemax:0|||action:0|||");
}

TEST_F(FormatViewsOnXvfb, HtmlPreviewRunsNoScriptAndMakesNoRequest) {
  LoopbackListener server;
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  // The test is about the state in which loading is not allowed, so it stops here if the option is
  // on.
  ASSERT_FALSE(options_->CheckBoxAllowHtmlLoad.Checked());
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  // The style sheet, script, background, image and link each name a path on the listener's port,
  // so a fetch of any of them would be counted as a connection.
  const std::string page =
      "Version:0.9\r\n<html><head><link rel=\"stylesheet\" href=\"" + base + "/style.css\">"
      "<script>location.href='" + base + "/script';document.write('SCRIPT RAN');</script></head>"
      "<body style=\"background-image:url(" + base + "/back.png)\"><h2>Preview</h2>"
      "<p>An image from the web: <img src=\"" + base + "/remote.png\" width=\"20\" height=\"20\"></p>"
      "<p><a href=\"" + base + "/link\">a link</a></p></body></html>";
  classlib::TClipPanel& panel = main_->ClipPanel;
  panel.TabSheetHtmlPreview.SetTabVisible(true);
  panel.PageControlClipView.SetActivePage(&panel.TabSheetHtmlPreview);
  panel.EmbeddedWBHtmlPreview.LoadFromStrings(page);
  panel.Changed();
  // Looks the preview up anew on each call and gives null while the window or the browser is
  // missing, so the wait below can poll it.
  const auto find_preview = [] {
    QWidget* window = VisibleTopLevel("MainForm");
    return window != nullptr ? window->findChild<QTextBrowser*>("EmbeddedWBHtmlPreview") : nullptr;
  };
  PumpUntil([&] {
    QTextBrowser* shown = find_preview();
    return shown != nullptr && shown->toPlainText().contains(QStringLiteral("Preview"));
  });
  QTextBrowser* preview = find_preview();
  ASSERT_NE(preview, nullptr);
  const std::string shown = preview->toPlainText().toStdString();
  EXPECT_NE(shown.find("Preview"), std::string::npos);
  EXPECT_EQ(shown.find("SCRIPT RAN"), std::string::npos);
  // A click on the link is refused with the warning (a message box the test closes), and
  // still nothing connects.
  bool warned = false;
  // Set up before the link is activated, so the box is found whenever it opens. It is looked for
  // by class among the top-level windows, as the test has no object name for it.
  testing_support::WhenShown(
      []() -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (top->inherits("QMessageBox") && top->isVisible()) return top;
        }
        return nullptr;
      },
      [&](QWidget& box) {
        warned = true;
        if (auto* ok = box.findChild<QPushButton*>()) ok->click();
      });
  // Sends the signal a click would cause, so the test need not know where the link is drawn.
  emit preview->anchorClicked(QUrl(QString::fromStdString(base + "/link")));
  EXPECT_TRUE(PumpUntil([&] { return warned; })) << "no warning for the link";
  EXPECT_NE(preview->toPlainText().toStdString().find("Preview"), std::string::npos);
  // The preview's tab in front for the screenshot (the empty clip panel hides it otherwise).
  panel.TabSheetHtmlPreview.SetTabVisible(true);
  panel.PageControlClipView.SetActivePage(&panel.TabSheetHtmlPreview);
  panel.Changed();
  EXPECT_TRUE(ShootFrameWhenStill(*VisibleTopLevel("MainForm"), "quillvane_html_preview.png"));
  // Checked last, so that it covers the page load as well as the click on the link; earlier
  // connections would still be waiting in the listener's queue.
  EXPECT_EQ(server.Connections(), 0);
}


TEST_F(FormatViewsOnXvfb, InterrogatorsCloseBoxHidesItsForm) {
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  main_->MainMenuToolbar.Find("ItemLaunchBlobInterrogator")->Click();
  PumpUntil([] { return VisibleTopLevel("ClipboardBlobForm") != nullptr; });
  QWidget* window = VisibleTopLevel("ClipboardBlobForm");
  ASSERT_NE(window, nullptr);
  // Closes the window from the Qt side, as its close box does. The form's own Visible follows
  // through the event loop, hence the wait.
  window->close();
  PumpUntil([&] { return !main_->ClipboardBlobForm->Visible(); });
  EXPECT_FALSE(main_->ClipboardBlobForm->Visible());
  // A later capture or selection refreshes nothing and shows no window again.
  main_->RefreshBlobFormFromClipboard();
  main_->ClipboardBlobForm->RefreshClipBlob();
  // Whatever those posted has run once the loop is drained.
  loop_.ProcessMessages();
  EXPECT_FALSE(main_->ClipboardBlobForm->Visible());
  EXPECT_EQ(VisibleTopLevel("ClipboardBlobForm"), nullptr);
}

// Follows the zoom from the view through the form's menu item to the Qt action, first fitted and
// then at full size, and after that switches the memo's word wrap off and on.
TEST_F(FormatViewsOnXvfb, ClipImageZoomCaptionAndMemoWordWrap) {
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  ASSERT_TRUE(WaitForStartupRefilter());
  const std::string picture = app_dir_ + "large_picture.bmp";
  testing_support::WriteBmp(picture, 1600, 1200, [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x / 7), static_cast<std::uint8_t>(y / 5),
                                static_cast<std::uint8_t>((x + y) / 11)};
  });
  ASSERT_TRUE(main_->LoadAnsSwitchViewClipExternalFile(picture));
  classlib::TMenuItem& fit = *main_->TBXToolbarClipImage.Find("TBXItemFit100ClipImage");
  // The page is smaller than the picture: it is shrunk, and the view's zoom reaches the caption.
  PumpUntil([&] { return main_->ClipPanel.ImageEnView.Zoom < 100; });
  // The caption shows the zoom cut to a whole number, not rounded: a zoom of 42.7 gives "42%
  // (fit)".
  const int zoom = static_cast<int>(main_->ClipPanel.ImageEnView.Zoom);
  ASSERT_LT(zoom, 100);
  EXPECT_EQ(fit.Caption(), std::to_string(zoom) + "% (fit)");
  QWidget* window = VisibleTopLevel("MainForm");
  ASSERT_NE(window, nullptr);
  auto* toolbar = window->findChild<QWidget*>("TBXToolbarClipImage");
  ASSERT_NE(toolbar, nullptr);
  QAction* fit_action = toolbar->findChild<QAction*>("TBXItemFit100ClipImage");
  ASSERT_NE(fit_action, nullptr);
  // The form's item and the Qt action hold separate texts, and the action takes over the new
  // caption only as the loop runs.
  PumpUntil([&] { return fit_action->text().toStdString() == fit.Caption(); });
  EXPECT_EQ(fit_action->text().toStdString(), fit.Caption());
  auto* label = window->findChild<QScrollArea*>("ImageEnView")->widget();
  auto* picture_label = qobject_cast<QLabel*>(label);
  ASSERT_NE(picture_label, nullptr);
  // The pixmap itself is narrower than the 1600-pixel picture, so it was scaled down and not just
  // cut off by the scroll area.
  EXPECT_LT(picture_label->pixmap().width(), 1600);
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_clip_image_fit.png"));

  fit_action->trigger();
  PumpUntil([&] { return fit_action->text() == QLatin1String("100%"); });
  EXPECT_EQ(fit.Caption(), "100%");
  EXPECT_TRUE(fit_action->isChecked());
  EXPECT_EQ(picture_label->pixmap().width(), 1600);
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_clip_image_100.png"));

  // Word wrap of the memo: on shows only the vertical scroll bar, off both.
  main_->SetClipViewModeText("text");
  main_->ClipPanel.MemoRichEdit.SetText(
      "A long line of clip text that runs well past the width of the clip panel, so that word wrap "
      "decides whether it is folded onto the next lines or scrolled sideways.\r\nSecond line.");
  auto* memo = window->findChild<QPlainTextEdit*>("MemoRichEdit");
  ASSERT_NE(memo, nullptr);
  QAction* wrap = window->findChild<QWidget*>("TBXToolbarClipMemo")->findChild<QAction*>("WordWrapToggleItem");
  ASSERT_NE(wrap, nullptr);
  // The order of the rows matters, because each turn of the loop toggles the item once: the first
  // trigger is expected to switch word wrap off, the second to switch it on again.
  const struct {
    bool on;
    QPlainTextEdit::LineWrapMode mode;
    Qt::ScrollBarPolicy horizontal;
    const char* shot;
  } cases[] = {{false, QPlainTextEdit::NoWrap, Qt::ScrollBarAlwaysOn, "quillvane_clip_memo_nowrap.png"},
               {true, QPlainTextEdit::WidgetWidth, Qt::ScrollBarAlwaysOff, "quillvane_clip_memo_wrap.png"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.shot);
    wrap->trigger();
    PumpUntil([&] { return memo->lineWrapMode() == row.mode; });
    EXPECT_EQ(main_->WordWrapOn, row.on);
    EXPECT_EQ(memo->lineWrapMode(), row.mode);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), row.horizontal);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(SaveShot(server_->display_name(), *window, row.shot));
  }
}


// A wheel turn over the picture as the user's, with Ctrl held or not.
void TurnWheel(QWidget& viewport, QPoint at, int notches, Qt::KeyboardModifiers modifiers) {
  // Qt counts wheel turns in eighths of a degree and a usual notch is 15 degrees, hence 120 per
  // notch: three notches give 360. A positive value turns the wheel away from the user.
  QWheelEvent wheel(QPointF(at), QPointF(viewport.mapToGlobal(at)), QPoint(),
                    QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&viewport, &wheel);
}

// Plays a whole drag with the left button. As in Qt's own move events, the move names no button as
// its cause but lists the left one as held. All three events are handled before the function
// returns.
void DragMouse(QWidget& viewport, QPoint from, QPoint to) {
  const auto send = [&viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(viewport.mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Ctrl with the wheel zooms the fitted picture in about the pointer (the caption follows),
// the plain wheel does not zoom, and dragging scrolls the zoomed picture.
TEST_F(FormatViewsOnXvfb, ClipImageZoomsWithCtrlWheelAndScrollsByDragging) {
  StartProgram();
  ASSERT_TRUE(main_->GetInitialized());
  // The list's first refilter shows the current clip in the panel: let it pass first.
  PumpUntil([&] { return !main_->IsFilterUpdatePending(); });
  const std::string picture = app_dir_ + "wide_picture.bmp";
  testing_support::WriteBmp(picture, 1200, 900, [](int x, int y) {
    return testing_support::Rgb{static_cast<std::uint8_t>(x / 5), static_cast<std::uint8_t>(y / 4),
                                static_cast<std::uint8_t>(((x / 100) + (y / 100)) % 2 * 200)};
  });
  ASSERT_TRUE(main_->LoadAnsSwitchViewClipExternalFile(picture));
  classlib::TImageEnView& view = main_->ClipPanel.ImageEnView;
  PumpUntil([&] { return view.Zoom < 100; });
  // The fitted zoom depends on the size of the window, so the later checks are written as
  // multiples of it and not as fixed numbers.
  const double fitted = view.Zoom;
  ASSERT_LT(fitted, 100);
  QWidget* window = VisibleTopLevel("MainForm");
  ASSERT_NE(window, nullptr);
  auto* scroll = window->findChild<QScrollArea*>("ImageEnView");
  ASSERT_NE(scroll, nullptr);
  QWidget& viewport = *scroll->viewport();
  const QPoint middle(viewport.width() / 2, viewport.height() / 2);

  TurnWheel(viewport, middle, 1, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(view.Zoom, fitted) << "the plain wheel does not zoom";
  TurnWheel(viewport, middle, 3, Qt::ControlModifier);
  // The scroll range grows only after the larger picture has been laid out, and the positions read
  // below depend on it.
  PumpUntil([&] { return scroll->horizontalScrollBar()->maximum() > 0; });
  // Each notch multiplies the zoom by 1.25, and three of them give 1.25 * 1.25 * 1.25 = 1.953125.
  // A fitted zoom of 40 would become 78.125.
  EXPECT_DOUBLE_EQ(view.Zoom, fitted * 1.953125);
  EXPECT_EQ(main_->TBXToolbarClipImage.Find("TBXItemFit100ClipImage")->Caption(),
            std::to_string(static_cast<int>(view.Zoom)) + "% (fit)");
  auto* label = qobject_cast<QLabel*>(scroll->widget());
  ASSERT_NE(label, nullptr);
  // The width is cut to whole pixels: at a zoom of 78.125 the 1200-pixel picture is 937.5 wide and
  // the pixmap 937.
  EXPECT_EQ(label->pixmap().width(), static_cast<int>(1200 * view.Zoom / 100));
  // Zoomed about the middle: the bars are off their start.
  EXPECT_GT(scroll->horizontalScrollBar()->value(), 0);
  EXPECT_TRUE(SaveShot(server_->display_name(), *window, "quillvane_clip_image_wheel_zoom.png"));

  const int across = scroll->horizontalScrollBar()->value();
  const int down = scroll->verticalScrollBar()->value();
  // With less than 40 to the left the bar would stop at its start, and the exact difference
  // checked below could not come out.
  ASSERT_GE(across, 40);
  DragMouse(viewport, middle, middle + QPoint(40, 30));
  // The picture follows the pointer, so a drag to the right lowers the bar's value: 100 becomes
  // 60. The vertical bar may start below 30, so its expected value stops at 0.
  EXPECT_EQ(scroll->horizontalScrollBar()->value(), across - 40);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), std::max(0, down - 30));
  // A resize keeps the user's zoom instead of fitting again.
  const int viewport_width = scroll->viewport()->width();
  window->resize(window->width() - 40, window->height());
  // The zoom check means something only after the new size has reached the viewport; before that
  // it would pass without any resize having been handled.
  EXPECT_TRUE(PumpUntil([&] { return scroll->viewport()->width() != viewport_width; }))
      << "the resize did not reach the picture's view";
  EXPECT_DOUBLE_EQ(view.Zoom, fitted * 1.953125);
}

}  // namespace

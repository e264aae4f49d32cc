// The preset save dialog, the merge dialog, the import dialog and the update check's result
// through Qt on a virtual display of the test's own: each shows its controls (the merge preview
// and the import text as boxes of several lines, the import's group picker as a combo box), a
// screenshot of each goes to the artifacts folder, and its own button ends it with the model's
// result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "mainwindow/clip_list/import_form.h"
#include "mainwindow/clip_list/merge_clips_form.h"
#include "mainwindow/layouts/preset_save_form.h"
#include "mainwindow/lifecycle/update_result_form.h"
#include "platform/qt/qt_platform.h"
#include "platform/x11/x11_program_window.h"
#include "qt_on_xvfb.h"

namespace {

// Runs the step once the named dialog shows (inside its modal run), checking every 50 ms.
void WhenOperationDialogShows(const char* name, std::function<void(QWidget&)> step) {
  testing_support::WhenTopLevelShows(name, std::move(step));
}

class ClipOperationDialogsOnXvfb : public testing_support::QtOnXvfb {
 protected:
  // Shows the dialog through `run`; once it shows, checks it, saves its screenshot and clicks
  // the named button. The shot's success.
  bool ShowAndShoot(const char* dialog_name, const char* shot, const char* button,
                    const std::function<void(QWidget&)>& check, const std::function<void()>& run) {
    bool saved = false;
    WhenOperationDialogShows(dialog_name, [&](QWidget& dialog) {
      check(dialog);
      // Once painted: the first show's paint comes with the next turns of Qt's loop.
      testing_support::WhenHolds([shown = &dialog] { return testing_support::ShownOnScreen(*shown); },
                                 [&, shown = &dialog] {
        const QRect frame = shown->frameGeometry();
        saved = x11::SaveScreenPng(server_->display_name(),
                                   desktop::Rect{frame.left(), frame.top(), frame.right() + 1,
                                                 frame.bottom() + 1},
                                   std::string(QVN_ARTIFACTS_DIR) + "/" + shot);
        if (auto* push = shown->findChild<QPushButton*>(button)) push->click();
      }, "the dialog did not show on the screen");
    });
    run();
    return saved;
  }

  int argc_ = 1;
  char name_[32] = "clip_operation_dialogs_test";
  char* argv_[2] = {name_, nullptr};
};

TEST_F(ClipOperationDialogsOnXvfb, PresetSaveDialogShowsItsChoicesAndCloses) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  mainwindow::TPresetSaveForm form(platform.Views(), loop_);
  int ticked = -1;
  const bool shot = ShowAndShoot(
      "PresetSaveForm", "quillvane_preset_save_dialog.png", "ButtonDone",
      [&](QWidget& dialog) {
        ticked = 0;
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) ticked += box->isChecked();
        EXPECT_NE(dialog.findChild<QPushButton*>("ButtonSave"), nullptr);
      },
      [&] { EXPECT_EQ(form.ShowModal(), classlib::mrOk); });
  EXPECT_TRUE(shot);
  EXPECT_EQ(ticked, 2);
}

TEST_F(ClipOperationDialogsOnXvfb, MergeDialogShowsThePreviewOnSeveralLines) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  mainwindow::TMergeClipsForm form(platform.Views(), loop_);
  form.EditSeparator.SetText("\\n----------\\n");
  form.EditSeparator.Choices = {", ", "\\n----------\\n"};
  form.RichEditMergePreview.SetText("first clip\r\n----------\r\nsecond clip\r\n----------\r\nthird");
  QString shown;
  QStringList offered;
  QString separator;
  const bool shot = ShowAndShoot(
      "MergeClipsForm", "quillvane_merge_dialog.png", "ButtonOk",
      [&](QWidget& dialog) {
        if (auto* preview = dialog.findChild<QPlainTextEdit*>("RichEditMergePreview")) {
          shown = preview->toPlainText();
        }
        // The separator box offers the recent separators.
        if (auto* choices = dialog.findChild<QComboBox*>("EditSeparator")) {
          for (int i = 0; i < choices->count(); ++i) offered << choices->itemText(i);
          separator = choices->currentText();
          choices->showPopup();
        }
      },
      [&] { EXPECT_TRUE(form.Execute()); });
  EXPECT_TRUE(shot);
  EXPECT_EQ(shown.toStdString(), "first clip\n----------\nsecond clip\n----------\nthird");
  // Shown, not typed: the model keeps its own line ends.
  EXPECT_EQ(form.RichEditMergePreview.Text(),
            "first clip\r\n----------\r\nsecond clip\r\n----------\r\nthird");
  EXPECT_EQ(offered, (QStringList{", ", "\\n----------\\n"}));
  EXPECT_EQ(separator, QStringLiteral("\\n----------\\n"));
  // "&Ok" moved the separator used to the top.
  EXPECT_EQ(form.EditSeparator.Choices, (classlib::TStringLines{"\\n----------\\n", ", "}));
}

TEST_F(ClipOperationDialogsOnXvfb, ImportDialogOffersTheGroupsAndTakesTypedLines) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  mainwindow::TImportForm form(platform.Views(), loop_);
  form.cxImageComboBox.SetGroups({{"Clipboard", 0, 2}, {".New", 0, 3}, {"..Grandchild", 0, 9}});
  form.cxImageComboBox.SelectValue(3);
  QStringList groups;
  QString chosen;
  const bool shot = ShowAndShoot(
      "ImportForm", "quillvane_import_dialog.png", "ButtonOk",
      [&](QWidget& dialog) {
        if (auto* picker = dialog.findChild<QComboBox*>("cxImageComboBox")) {
          for (int i = 0; i < picker->count(); ++i) groups << picker->itemText(i);
          chosen = picker->currentText();
        }
        if (auto* text = dialog.findChild<QPlainTextEdit*>("RichEditImportText")) {
          text->appendPlainText(QStringLiteral("three"));
        }
      },
      [&] { EXPECT_TRUE(form.Execute("one\r\n\r\ntwo")); });
  EXPECT_TRUE(shot);
  EXPECT_EQ(groups, (QStringList{"Clipboard", ".New", "..Grandchild"}));
  EXPECT_EQ(chosen.toStdString(), ".New");
  EXPECT_EQ(form.RichEditImportText.Text(), "one\r\n\r\ntwo\r\nthree");
  EXPECT_EQ(form.cxImageComboBox.Value(), 3);
}

}  // namespace

TEST_F(ClipOperationDialogsOnXvfb, UpdateResultShowsTheNewsAndEndsOnDone) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  update::TUpdateResultDialog dialog(
      {"https://quillvane.example/", "Update Check for: Quillvane",
       "A new version of Quillvane is available (v9.0).\r\n\r\n Visit the web page to get it.",
       "@9.0\r\nFaster search.\r\n@8.0\r\nTray menu images.\r\n"},
      [](const std::string&) { return true; });
  dialog.Initialize();
  mainwindow::TUpdateDialogFormDriver driver(platform.Views(), loop_);
  QString news;
  bool read_only = true;
  bool web_page_shown = false;
  const bool shot = ShowAndShoot(
      "UpdateResultForm", "quillvane_update_result_dialog.png", "ButtonDone",
      [&](QWidget& shown) {
        for (QPlainTextEdit* box : shown.findChildren<QPlainTextEdit*>()) {
          news += box->toPlainText();
          read_only = read_only && box->isReadOnly();
        }
        auto* web_page = shown.findChild<QPushButton*>("ButtonWebPage");
        web_page_shown = web_page != nullptr && web_page->isVisible();
      },
      [&] { driver.RunModal(dialog); });
  EXPECT_TRUE(shot);
  EXPECT_TRUE(news.contains("Faster search."));
  EXPECT_TRUE(read_only);
  EXPECT_TRUE(web_page_shown);
  EXPECT_TRUE(dialog.HasEnded());
  EXPECT_EQ(dialog.Result(), update::TUpdateResultDialog::kResultDone);
}

// A form holding one label, for how a caption alone shows.
class LabelOnlyForm : public classlib::TForm {
 public:
  LabelOnlyForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
      : TForm("LabelOnlyForm", views, loop) {
    Label.SetCaption("Fish && Chips, &Now <b>hot</b>");
    components_.Add(Label);
    components_.Add(ButtonClose);
    ButtonClose.SetCaption("Close");
    ButtonClose.OnClick = [this](classlib::TComponent&) {
      ModalResult = classlib::mrOk;
      Hide();
    };
  }
  const classlib::TComponents* ContentPart() override { return &components_; }

  classlib::TLabel Label{"Label"};
  classlib::TButton ButtonClose{"ButtonClose"};

 private:
  classlib::TComponents components_;
};

TEST_F(ClipOperationDialogsOnXvfb, ALoneLabelShowsItsCaptionAsPlainTextWithoutAccelerators) {
  qtview::QtPlatform platform(argc_, argv_, loop_);
  LabelOnlyForm form(platform.Views(), loop_);
  QString shown;
  ShowAndShoot(
      "LabelOnlyForm", "quillvane_lone_label.png", "ButtonClose",
      [&](QWidget& dialog) {
        if (auto* label = dialog.findChild<QLabel*>("Label")) shown = label->text();
      },
      [&] { form.ShowModal(); });
  // The label may break a line after a '/': the zero-width spaces it adds there show nothing.
  EXPECT_EQ(shown.remove(QChar(0x200B)), "Fish & Chips, Now <b>hot</b>");
}

/*
 * Shows the update check's dialog model in a modal window. The driver builds a new form for each
 * run; the form copies the model's texts and the web page button's visibility once, then sends
 * button clicks back as commands. The model decides when the dialog has ended, and a click closes
 * the window only once it has.
 */
#include "mainwindow/lifecycle/update_result_form.h"

#include <initializer_list>
#include <string>

#include "platform/classlib/ini_value.h"

namespace mainwindow {
namespace {

using Dialog = update::TUpdateResultDialog;

// The model's button texts carry a blank either side for the flat buttons they were made for.
std::string TrimmedCaption(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For " Done ", first is 1 and the last non-blank is at 4, so 4 - 1 + 1 = 4 characters are kept.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

TUpdateResultForm::TUpdateResultForm(Dialog& dialog, classlib::TViewFactory* views,
                                     classlib::MessageLoop& loop)
    : TForm("UpdateResultForm", views, loop), dialog_(dialog) {
  SetCaption(dialog.Caption());
  // The resource's 390 x 229 dialog units at the usual 1.5 and 1.75 pixels per unit.
  Placement = classlib::TFormPlacement{0, 0, 585, 400, classlib::wsNormal};
  MemoMessage.SetLines(classlib::SplitLines(dialog.Control(Dialog::kMessageEdit).text));
  MemoMessage.ReadOnly = true;
  LabelWhatsNew.SetCaption(dialog.Control(Dialog::kWhatsNewLabel).text);
  MemoWhatsNew.SetLines(classlib::SplitLines(dialog.Control(Dialog::kWhatsNewEdit).text));
  MemoWhatsNew.ReadOnly = true;
  const update::TDialogControl& web_page = dialog.Control(Dialog::kWebPageButton);
  ButtonWebPage.SetCaption(TrimmedCaption(web_page.text));
  ButtonWebPage.SetVisible(web_page.visible);
  ButtonWebPage.OnClick = [this](classlib::TComponent&) { SendCommand(Dialog::kWebPageButton); };
  ButtonDone.SetCaption(TrimmedCaption(dialog.Control(Dialog::kDoneButton).text));
  ButtonDone.Default = true;
  ButtonDone.OnClick = [this](classlib::TComponent&) { SendCommand(Dialog::kDoneButton); };
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &MemoMessage, &LabelWhatsNew, &MemoWhatsNew, &ButtonWebPage, &ButtonDone}) {
    components_.Add(*part);
  }
}

void TUpdateResultForm::SendCommand(int id) {
  dialog_.Command(id);
  // A command that does not end the model leaves the window open for further clicks.
  if (!dialog_.HasEnded()) return;
  ModalResult = classlib::mrOk;
  Hide();
}

void TUpdateDialogFormDriver::RunModal(Dialog& dialog) {
  TUpdateResultForm form(dialog, views_, loop_);
  form.ShowModal();
  // When the modal show returns without a button having ended the model, Done is sent so that the
  // model still gets its closing command.
  if (!dialog.HasEnded()) dialog.Command(Dialog::kDoneButton);
}

}  // namespace mainwindow

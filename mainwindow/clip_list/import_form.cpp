/*
 * Builds a modal dialog that collects text, a title pattern and a target group, but imports
 * nothing itself. Execute seeds the text and pattern, shows the form and reports which button
 * closed it; the caller then reads the controls. Both buttons end the dialog through Close, and a
 * dropped file goes through FileDropperDrop.
 */
#include "mainwindow/clip_list/import_form.h"

#include <initializer_list>

#include "util/kv_text_file.h"

namespace mainwindow {

TImportForm::TImportForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("ImportForm", views, loop) {
  SetCaption("Import Clips");
  Placement = classlib::TFormPlacement{0, 0, 560, 460, classlib::wsNormal};
  LabelInfo.SetCaption(
      "This dialog will allow you to import multiple clips at once. Each line will be imported "
      "as a new clip.\r\n\r\nIf you need to perform more advanced formatting of the text, please "
      "do so using another tool prior to using this function.");
  cxImageComboBox.SetCaption("Import into group:");
  LabeledEditTitlePattern.SetCaption("Title for imported clips:");
  RichEditImportText.MultiLine = true;
  LabelTip.SetCaption("TIP: You can drop a text file above to load it..");
  ButtonCancel.SetCaption("Cancel");
  ButtonCancel.Cancel = true;
  ButtonOk.SetCaption("&Ok");
  ButtonOk.Default = true;
  ButtonCancel.OnClick = [this](classlib::TComponent&) { Close(classlib::mrCancel); };
  ButtonOk.OnClick = [this](classlib::TComponent&) { Close(classlib::mrOk); };
  FileDropper.DropSite = &RichEditImportText;
  FileDropper.AllowDir = false;
  FileDropper.OnDrop = [this](classlib::TFileDropper&, const std::string& name) {
    FileDropperDrop(name);
  };
  // The form exposes these parts through ContentPart, so a new control has to be added here too.
  // The file dropper is absent because it has its own accessor.
  for (classlib::TComponent* part : std::initializer_list<classlib::TComponent*>{
           &LabelInfo, &cxImageComboBox, &LabeledEditTitlePattern, &RichEditImportText,
           &LabelTip, &ButtonCancel, &ButtonOk}) {
    components_.Add(*part);
  }
}

bool TImportForm::Execute(const std::string& start_text) {
  RichEditImportText.SetText(start_text);
  LabeledEditTitlePattern.SetText("Imported %datetime%");
  // Clears the result of an earlier run, as the same form can be shown again. The group choice is
  // not reset.
  ModalResult = classlib::mrNone;
  return ShowModal() == classlib::mrOk;
}

void TImportForm::FileDropperDrop(const std::string& file_name) {
  std::string text;
  Kvb_LoadTextFile(text, file_name);
  RichEditImportText.SetText(text);
}

void TImportForm::Close(classlib::TModalResult result) {
  // Stored before hiding, so the result is in place when ShowModal returns to Execute.
  ModalResult = result;
  Hide();
}

}  // namespace mainwindow

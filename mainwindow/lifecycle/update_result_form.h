// The update check's result dialog as one of the program's forms, so that it shows through the
// desktop's views like every other dialog: the dialog model's texts in read-only memos, its two
// buttons sending their commands to the model, and the form closing once the model has ended.
// GUI thread only.
#pragma once

#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "update/update_result_dialog.h"

namespace mainwindow {

class TUpdateResultForm : public classlib::TForm {
 public:
  // The dialog must be initialised and must outlive the form.
  TUpdateResultForm(update::TUpdateResultDialog& dialog, classlib::TViewFactory* views,
                    classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TMemo MemoMessage{"MemoMessage", {}};
  classlib::TLabel LabelWhatsNew{"LabelWhatsNew"};
  classlib::TMemo MemoWhatsNew{"MemoWhatsNew", {}};
  classlib::TButton ButtonWebPage{"ButtonWebPage"};
  classlib::TButton ButtonDone{"ButtonDone"};

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void SendCommand(int id);

  update::TUpdateResultDialog& dialog_;
  classlib::TComponents components_;
};

// Runs each result dialog modally as a TUpdateResultForm; a dialog the user leaves some other
// way (the window closed, no views at all) ends as if Done had been pressed.
class TUpdateDialogFormDriver final : public update::TUpdateDialogDriver {
 public:
  TUpdateDialogFormDriver(classlib::TViewFactory* views, classlib::MessageLoop& loop)
      : views_(views), loop_(loop) {}

  void RunModal(update::TUpdateResultDialog& dialog) override;

 private:
  classlib::TViewFactory* views_;
  classlib::MessageLoop& loop_;
};

}  // namespace mainwindow

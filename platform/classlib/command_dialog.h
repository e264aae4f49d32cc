// TCommandDialog, a form whose view stacks its text controls (labels, memos, lists) in a column
// at the left and its command buttons in a column at the right, as a tool dialog shows them.
// The view lets go of a rich memo of the column when it goes, so a form with one drops its
// view in its own destructor (SetView(nullptr)), while the memo still exists.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/form.h"

namespace classlib {

class TCommandDialog : public TForm {
 public:
  using TForm::TForm;
  // In order from the top; they live as long as the form.
  virtual std::vector<TControl*> TextColumn() = 0;
  virtual std::vector<TButton*> ButtonColumn() = 0;
  // The two columns.
  std::vector<TControl*> Controls() override {
    std::vector<TControl*> controls = TextColumn();
    for (TButton* button : ButtonColumn()) controls.push_back(button);
    return controls;
  }
  // The view's window gained or lost activation.
  virtual void ViewActivated() {}
  virtual void ViewDeactivated() {}
};

}  // namespace classlib

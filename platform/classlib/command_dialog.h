// TCommandDialog, a form whose view stacks its text controls (labels, memos, lists) in a column
// at the left and its command buttons in a column at the right, as a tool dialog shows them.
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
  // The view's window gained or lost activation.
  virtual void ViewActivated() {}
  virtual void ViewDeactivated() {}
};

}  // namespace classlib

// What builds views for form models, and the one driver of modal shows: the toolkit's
// implementation makes widgets and runs a nested loop (exec) for a modal form; a test's
// implementation makes no widgets and answers modal shows from its script. GUI thread only.
#pragma once

#include <functional>

namespace classlib {

class TForm;

// Modal results, as the class library numbers them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                          mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TViewFactory {
 public:
  virtual ~TViewFactory() = default;
  // Gives the form its view (TForm::SetView); the form is shown the first time right after.
  virtual void AttachView(TForm& form) = 0;
  // Shows the form modally and returns once it is closed, with its modal result.
  virtual TModalResult RunModal(TForm& form) = 0;
  // Returns once busy() is false, while the user works with a modeless form the caller waits
  // for (the spelling dialog of a check that returns only when it ends). The default handles
  // the form's loop meanwhile; it also returns when that loop is to end.
  virtual void WaitWhile(TForm& form, const std::function<bool()>& busy);
};

}  // namespace classlib

// The simulated desktop's views: forms get no widgets (they run headless) and every modal
// show is answered by the test's script, which may change the form's controls first, as a
// user would. Without a script a modal show is cancelled. Each modal show is written to the
// trace as "modal <form name>". A wait for a modeless form runs the wait script and the
// messages already queued, then returns whether or not the caller is done, so a test never
// blocks in it; it is traced as "wait <form name>". GUI thread only.
#pragma once

#include <functional>

#include "platform/classlib/form.h"
#include "platform/classlib/view_factory.h"
#include "platform/sim/sim_trace.h"

namespace sim {

class SimModalDriver final : public classlib::TViewFactory {
 public:
  explicit SimModalDriver(SimTrace& trace) : trace_(trace) {}

  void AttachView(classlib::TForm&) override {}
  // The script's answer; a modal result the form set itself (its OK button) wins.
  classlib::TModalResult RunModal(classlib::TForm& form) override;

  void WaitWhile(classlib::TForm& form, const std::function<bool()>& busy) override;

  // Runs while the form shows modally; returns the button the user pressed.
  std::function<classlib::TModalResult(classlib::TForm&)> Script;
  // Runs once while a caller waits for the modeless form, acting as the user would.
  std::function<void(classlib::TForm&)> WaitScript;

 private:
  SimTrace& trace_;
};

}  // namespace sim

// The link from a form model to what shows it: the model owns its view and tells it to show
// the model's state anew after each change; the view calls the model's methods for what the
// user does. Without a view (headless) the model runs alone. GUI thread only.
#pragma once

namespace classlib {

class TView {
 public:
  virtual ~TView() = default;
  // Reads the model's state again and shows it.
  virtual void Refresh() = 0;
  // Shows it at once, also while the GUI thread is busy and its loop does not run.
  virtual void RefreshNow() { Refresh(); }
  // Gives the shown control the keyboard focus; views of controls that take none ignore it.
  virtual void Focus() {}
};

}  // namespace classlib

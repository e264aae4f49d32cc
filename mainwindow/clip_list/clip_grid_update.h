// ClipGridUpdate: the clip grid's update bracket as an object, ended on every path, a failed
// statement included, so the grid redraws once after a batch of row changes.
#pragma once

#include "mainwindow/form/main_form.h"

namespace mainwindow {

class ClipGridUpdate {
 public:
  explicit ClipGridUpdate(TMainForm& form) : form_(form) { form_.BeginClipGridUpdate(); }
  ~ClipGridUpdate() { form_.EndClipGridUpdate(); }
  ClipGridUpdate(const ClipGridUpdate&) = delete;
  ClipGridUpdate& operator=(const ClipGridUpdate&) = delete;

 private:
  TMainForm& form_;
};

}  // namespace mainwindow

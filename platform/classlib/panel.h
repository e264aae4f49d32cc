// TPanel, a plain container of the form models: it groups controls. A dialog's view shows a
// panel without a parent below its pages (a preview and its buttons, say).
#pragma once

#include "platform/classlib/control.h"

namespace classlib {

class TPanel : public TControl {
 public:
  using TControl::TControl;
};

}  // namespace classlib

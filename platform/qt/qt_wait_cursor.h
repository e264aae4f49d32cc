// The wait cursor through Qt's application-wide override cursor: each wait pushes Qt's busy
// cursor, its end pops it, so nested waits restore in order. GUI thread.
#pragma once

#include "platform/desktop/wait_cursor.h"

namespace qtview {

class QtWaitCursorPresenter final : public desktop::WaitCursorPresenter {
 public:
  void BeginWait() override;
  void EndWait() override;
};

}  // namespace qtview

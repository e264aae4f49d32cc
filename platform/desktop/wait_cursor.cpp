#include "platform/desktop/wait_cursor.h"

namespace desktop {
namespace {

// The one installed presenter: like the screen's cursor it belongs to the whole program.
WaitCursorPresenter* g_wait_presenter = nullptr;

}  // namespace

ScopedWaitCursorPresenter::ScopedWaitCursorPresenter(WaitCursorPresenter& presenter)
    : previous_(g_wait_presenter) {
  g_wait_presenter = &presenter;
}

ScopedWaitCursorPresenter::~ScopedWaitCursorPresenter() { g_wait_presenter = previous_; }

ScopedWaitCursor::ScopedWaitCursor() : presenter_(g_wait_presenter) {
  if (presenter_ != nullptr) presenter_->BeginWait();
}

ScopedWaitCursor::~ScopedWaitCursor() {
  if (presenter_ != nullptr) presenter_->EndWait();
}

}  // namespace desktop

// The wait cursor over the program's windows while a long step keeps the GUI thread busy. The
// desktop backend installs the presenter that shows it; tests install their own; without one
// nothing shows. Scopes nest: the cursor goes back when the outermost one ends. GUI thread.
#pragma once

namespace desktop {

class WaitCursorPresenter {
 public:
  virtual ~WaitCursorPresenter() = default;
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;
};

// Makes a presenter the one that wait cursors use, for its lifetime.
class ScopedWaitCursorPresenter {
 public:
  explicit ScopedWaitCursorPresenter(WaitCursorPresenter& presenter);
  ~ScopedWaitCursorPresenter();
  ScopedWaitCursorPresenter(const ScopedWaitCursorPresenter&) = delete;
  ScopedWaitCursorPresenter& operator=(const ScopedWaitCursorPresenter&) = delete;

 private:
  WaitCursorPresenter* previous_;
};

// The wait cursor shows from construction to destruction, through the presenter installed at
// construction.
class ScopedWaitCursor {
 public:
  ScopedWaitCursor();
  ~ScopedWaitCursor();
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

 private:
  WaitCursorPresenter* presenter_;
};

}  // namespace desktop

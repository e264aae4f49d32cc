// A model's view with its refreshes batched: changes inside BeginUpdate/EndUpdate reach the
// view once, at the outermost EndUpdate. Models that many changes touch at once hold one.
// GUI thread only.
#pragma once

#include <memory>

#include "platform/classlib/view.h"

namespace classlib {

class TBatchedView {
 public:
  // The new view shows the model at once.
  void Set(std::unique_ptr<TView> view) {
    view_ = std::move(view);
    if (view_) view_->Refresh();
  }
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() {
    if (update_count_ == 0 || --update_count_ > 0) return;
    if (change_pending_) Changed();
  }
  int OpenUpdates() const { return update_count_; }
  // Tells the view now, or at the end of the open batch.
  void Changed() {
    if (update_count_ > 0) {
      change_pending_ = true;
      return;
    }
    change_pending_ = false;
    if (view_) view_->Refresh();
  }

 private:
  int update_count_ = 0;
  bool change_pending_ = false;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib

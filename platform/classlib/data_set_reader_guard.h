// A control that reads a dataset's records by moving it: the guard notes where the dataset
// stands, silences its controls and marks the reader busy, and on leaving (also after a
// failure) puts the dataset back, lets the controls hear again and clears the mark.
#pragma once

#include <exception>

#include "platform/classlib/data_set.h"

namespace classlib {

class TDataSetReaderGuard {
 public:
  TDataSetReaderGuard(TDataSet& data_set, bool& reading)
      : data_set_(data_set), reading_(reading), bookmark_(data_set.GetBookmark()) {
    reading_ = true;
    data_set_.DisableControls();
  }
  ~TDataSetReaderGuard() {
    try {
      if (!bookmark_.empty()) data_set_.GotoBookmark(bookmark_);
    } catch (const std::exception&) {
      // The record went away meanwhile; the dataset stays where the read left it.
    }
    data_set_.EnableControls();
    reading_ = false;
  }
  TDataSetReaderGuard(const TDataSetReaderGuard&) = delete;
  TDataSetReaderGuard& operator=(const TDataSetReaderGuard&) = delete;

 private:
  TDataSet& data_set_;
  bool& reading_;
  const TBookmark bookmark_;
};

}  // namespace classlib

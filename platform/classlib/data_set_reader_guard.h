// A control that reads a dataset's records by moving it: the guard notes where the dataset
// stands, silences its controls, marks the reader busy and makes the reads one batch, and on
// leaving (also after a failure) puts the dataset back, ends the batch, lets the controls hear
// again and clears the mark.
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
    data_set_.BeginReadBatch();
  }
  ~TDataSetReaderGuard() {
    try {
      if (!bookmark_.empty()) data_set_.GotoBookmark(bookmark_);
    } catch (const std::exception&) {
      // The record went away meanwhile; the dataset stays where the read left it.
    }
    try {
      data_set_.EndReadBatch();
    } catch (const std::exception&) {
      // Giving a held read lock up leaves nothing for the reader to act on.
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

// The data link of a dataset that follows a master: besides the link's notices it names the
// detail dataset it serves.
#pragma once

#include "platform/classlib/data_source.h"

namespace classlib {

class TDetailDataLink : public TDataLink {
 public:
  virtual TDataSet* GetDetailDataSet() { return nullptr; }
};

}  // namespace classlib

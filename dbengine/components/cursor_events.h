// Hands a cursor's reports of one operation (step progress, log lines, progress, data loss) to
// a dataset's events for the operation's duration: the scope installs the adapters for the
// events that are assigned and removes all four when it ends, so the engine skips reports no
// one hears.
#pragma once

#include "dbengine/components/engine_data_set.h"

namespace dbe {
class TDataCursor;
}

namespace dbc {

class TCursorEventScope {
 public:
  struct TEvents {
    const TSteppedProgressEvent* StepProgress = nullptr;
    const TLogEvent* Log = nullptr;
    const TProgressEvent* Progress = nullptr;
    const TDataLostEvent* DataLost = nullptr;
  };

  TCursorEventScope(dbe::TDataCursor& cursor, TLEDRADataSet& data_set, const TEvents& events);
  ~TCursorEventScope();
  TCursorEventScope(const TCursorEventScope&) = delete;
  TCursorEventScope& operator=(const TCursorEventScope&) = delete;

  // Whether the report is heard (the engine's "assigned" flags).
  bool HasStepProgress() const { return Assigned(events_.StepProgress); }
  bool HasLog() const { return Assigned(events_.Log); }
  bool HasProgress() const { return Assigned(events_.Progress); }
  bool HasDataLost() const { return Assigned(events_.DataLost); }

 private:
  template <typename Event>
  static bool Assigned(const Event* event) {
    return event != nullptr && static_cast<bool>(*event);
  }

  dbe::TDataCursor& cursor_;
  TLEDRADataSet& data_set_;
  TEvents events_;
};

}  // namespace dbc

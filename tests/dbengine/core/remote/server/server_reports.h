// The reports of an operation the test server runs for a client (progress, step progress, log
// lines, the data-lost question), sent to the client as server callbacks while the request is
// served. Installed on a cursor for one request and removed when the scope ends.
#pragma once

#include <cstdint>

namespace dbe {

class TDataCursor;
class TQueryStatement;
class TServerCursors;

struct TWantedReports {
  bool Progress = false;
  bool StepProgress = false;
  bool Log = false;
  bool DataLost = false;
};

class TServerCursorReports {
 public:
  TServerCursorReports(TServerCursors& channel, TDataCursor& cursor, TWantedReports wanted);
  ~TServerCursorReports();
  TServerCursorReports(const TServerCursorReports&) = delete;
  TServerCursorReports& operator=(const TServerCursorReports&) = delete;

 private:
  TServerCursors& channel_;
  TDataCursor& cursor_;
};

// A statement's reports: progress asks the client whether to cancel (kind 3); the others as a
// cursor's. Unwanted reports are cleared.
void InstallStatementReports(TServerCursors& channel, TQueryStatement& statement,
                             TWantedReports wanted);

}  // namespace dbe

/*
 * Turns the callbacks of a running operation into messages to the client. Percentages, steps and
 * log lines go out through SendCallback and nothing is read back, while the data-lost question and
 * a statement's query progress go through AskClient and write the answer into the operation's
 * reference parameters. A cursor carries its reports for the lifetime of a TServerCursorReports
 * object; a statement carries them until InstallStatementReports is called again with fewer
 * wanted.
 */
#include "server_reports.h"

#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/query/query_statement.h"
#include "server_cursors.h"

namespace dbe {
namespace {

// Each kind fixes which values follow it. Percent progress has two kinds: 2 is a cursor's one-way
// report, 3 is a statement's, which expects an answer.
constexpr std::uint16_t kPercentReport = 2;
constexpr std::uint16_t kQueryProgressReport = 3;
constexpr std::uint16_t kStepReport = 4;
constexpr std::uint16_t kLogReport = 5;
constexpr std::uint16_t kDataLostReport = 6;

void SendPercent(TServerCursors& channel, std::int32_t percent) {
  channel.SendCallback(kPercentReport, [&](TRequestBuffer& out) { out.WriteValue(percent); });
}

void SendStep(TServerCursors& channel, const std::string& text, std::int32_t percent) {
  channel.SendCallback(kStepReport, [&](TRequestBuffer& out) {
    out.WriteString(text);
    out.WriteValue(percent);
  });
}

void SendLog(TServerCursors& channel, const std::string& line) {
  channel.SendCallback(kLogReport, [&](TRequestBuffer& out) { out.WriteString(line); });
}

// The client answers with the two flags in the order its kind of caller sends them.
void AskDataLost(TServerCursors& channel, TFileEngine& engine, std::int32_t cause,
                 const std::string& context, bool& keep_going, bool& stop_asking,
                 bool stop_asking_first) {
  // The flags' current values travel with the question, keep_going first whatever the order of the
  // answer.
  std::vector<std::uint8_t> answer = channel.AskClient(kDataLostReport, [&](TRequestBuffer& out) {
    out.WriteValue(cause);
    out.WriteString(context);
    out.WriteValue(keep_going);
    out.WriteValue(stop_asking);
  });
  TReplyReader reader(engine, answer, static_cast<std::int32_t>(answer.size()));
  // Both flags are read before either is assigned, as only the caller knows their order. An answer
  // of true, false means stop asking and do not keep going when stop_asking_first is set, and the
  // reverse otherwise.
  const bool first = reader.ReadValue<bool>();
  const bool second = reader.ReadValue<bool>();
  stop_asking = stop_asking_first ? first : second;
  keep_going = stop_asking_first ? second : first;
}

}  // namespace

// The lambdas capture nothing and reach the channel through the user data pointer, so this object
// must outlive the operation. A report that is not wanted leaves the cursor's callback untouched.
TServerCursorReports::TServerCursorReports(TServerCursors& channel, TDataCursor& cursor,
                                           TWantedReports wanted)
    : channel_(channel), cursor_(cursor) {
  // The cursor's callbacks take this object as their user data.
  if (wanted.Progress) {
    cursor.SetProgressCallback(this, [](void* self, std::int32_t percent) {
      SendPercent(static_cast<TServerCursorReports*>(self)->channel_, percent);
    });
  }
  if (wanted.StepProgress) {
    cursor.SetStepProgressCallback(
        this, [](void* self, const std::string& text, std::int32_t percent) {
          SendStep(static_cast<TServerCursorReports*>(self)->channel_, text, percent);
        });
  }
  if (wanted.Log) {
    cursor.SetLogCallback(this, [](void* self, const std::string& line) {
      SendLog(static_cast<TServerCursorReports*>(self)->channel_, line);
    });
  }
  if (wanted.DataLost) {
    cursor.SetDataLostCallback(this, [](void* self, std::int32_t cause, const std::string& context,
                                        bool& keep_going, bool& stop_asking) {
      auto& reports = *static_cast<TServerCursorReports*>(self);
      AskDataLost(reports.channel_, reports.cursor_.GetSession().DataEngine(), cause, context,
                  keep_going, stop_asking, true);
    });
  }
}

// Clears all four callbacks, including those this object did not install, so two such objects on
// one cursor would cut each other off.
TServerCursorReports::~TServerCursorReports() {
  cursor_.SetProgressCallback(nullptr, nullptr);
  cursor_.SetStepProgressCallback(nullptr, nullptr);
  cursor_.SetLogCallback(nullptr, nullptr);
  cursor_.SetDataLostCallback(nullptr, nullptr);
}

void InstallStatementReports(TServerCursors& channel, TQueryStatement& statement,
                             TWantedReports wanted) {
  // Clearing first makes each call replace the whole set, so a call with an empty TWantedReports
  // removes everything.
  statement.QueryProgress = nullptr;
  statement.StepProgress = nullptr;
  statement.Log = nullptr;
  statement.DataLost = nullptr;
  TFileEngine& engine = statement.Session().DataEngine();
  if (wanted.Progress) {
    // The channel and engine are captured by reference and must outlive the handler. The answer
    // overwrites abort, which is how a client cancels a running statement.
    statement.QueryProgress = [&channel, &engine](std::int32_t percent, bool& abort) {
      std::vector<std::uint8_t> answer =
          channel.AskClient(kQueryProgressReport, [&](TRequestBuffer& out) {
            out.WriteValue(percent);
            out.WriteValue(abort);
          });
      TReplyReader reader(engine, answer, static_cast<std::int32_t>(answer.size()));
      abort = reader.ReadValue<bool>();
    };
  }
  if (wanted.StepProgress) {
    statement.StepProgress = [&channel](const std::string& text, std::int32_t percent) {
      SendStep(channel, text, percent);
    };
  }
  if (wanted.Log) {
    statement.Log = [&channel](const std::string& line) { SendLog(channel, line); };
  }
  if (wanted.DataLost) {
    statement.DataLost = [&channel, &engine](std::int32_t cause, const std::string& context,
                                             bool& keep_going, bool& stop_asking) {
      // A statement's data-lost answer has keep_going first, unlike a cursor's, hence false here.
      AskDataLost(channel, engine, cause, context, keep_going, stop_asking, false);
    };
  }
}

}  // namespace dbe

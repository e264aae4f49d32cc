// The events through which components report long engine operations: stepped progress (a step
// text and percent), log lines, plain progress, and the question whether to go on where data
// would be lost. The sender is the component that runs the operation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace classlib {
class TComponent;
}

namespace dbc {

using TSteppedProgressEvent =
    std::function<void(classlib::TComponent&, const std::string& step, std::uint16_t percent)>;
using TLogEvent = std::function<void(classlib::TComponent&, const std::string& message)>;
using TProgressEvent = std::function<void(classlib::TComponent&, std::uint16_t percent)>;

// Why an operation would lose data, as the engine reports it.
enum TDataLossCause : std::uint8_t {
  dlUnknown,
  dlKeyViolation,
  dlValidityCheckFail,
  dlFieldDeletion,
  dlFieldConversion,
};

// Clearing keep_going stops the operation; setting stop_asking answers all later cases alike.
using TDataLostEvent = std::function<void(classlib::TComponent&, TDataLossCause cause,
                                          const std::string& context_info, bool& keep_going,
                                          bool& stop_asking)>;

}  // namespace dbc

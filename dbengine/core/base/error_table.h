// The one table of engine error codes: symbolic name, message text and the context items that
// fill the text's placeholders. Read-only data; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/error_context.h"

namespace dbe {

// The context item that fills one placeholder of a message: names fill "%s", numbers "%u".
enum class TErrorArg : std::uint8_t {
  kNone,
  kRemoteHost,
  kUserName,
  kDatabaseName,
  kTableName,
  kFieldName,
  kIndexName,
  kMessage,
  kProcedureName,
  kEventName,
  kLine,
  kColumn,
  kOSCode,
};

struct TErrorTableEntry {
  TErrorCode Code;
  std::string_view Name;  // empty for a code without a name
  std::string_view Text;  // empty for a code without a text of its own
  std::array<TErrorArg, 4> Args;  // in placeholder order; the rest kNone
};

// Longest message handed out; longer ones are cut (callers' buffers hold 255 characters).
inline constexpr std::size_t kMaxErrorMessageLength = 254;

inline constexpr std::string_view kUnknownErrorText = "An unknown error occurred";

// The table, sorted by code.
const std::array<TErrorTableEntry, 112>& ErrorTable();

// The entry of a code, or nullptr when the table does not know it.
const TErrorTableEntry* FindErrorEntry(TErrorCode code);

// The code's text filled from the context and cut to kMaxErrorMessageLength characters;
// kUnknownErrorText for a code without a text. Context items without a placeholder are ignored.
std::string FormatErrorMessage(TErrorCode code, const TErrorContext& context);

}  // namespace dbe

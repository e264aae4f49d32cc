// The events through which the engine reaches the application: encryption, compression,
// full-text filtering, custom SQL functions, triggers and the errors of record changes. Each
// gets the engine-wide settings object as its sender. They run on the thread of the engine
// operation that raises them.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/crypto_context.h"
#include "platform/classlib/data_set_types.h"
#include "platform/classlib/variant.h"

namespace dbc {

class TLEDRADatabase;
class TLEDRAEngineInstance;
class TLEDRAParams;
class TLEDRARecord;
class TLEDRASession;

// The handler replaces context with one of its own (zero-filled storage of the size it needs)
// and keys it.
using TCryptoInitEvent = std::function<void(TLEDRAEngineInstance& sender,
                                            std::span<const std::uint8_t> key,
                                            dbe::TCryptoContext& context)>;
// One 8-byte block in place.
using TCryptoBlockEvent = std::function<void(TLEDRAEngineInstance& sender,
                                             dbe::TCryptoContext& context,
                                             std::span<std::uint8_t, 8> block)>;
using TCryptoResetEvent =
    std::function<void(TLEDRAEngineInstance& sender, dbe::TCryptoContext& context)>;
// level: 1-9.
using TCompressEvent = std::function<void(TLEDRAEngineInstance& sender,
                                          std::span<const std::uint8_t> input,
                                          std::uint8_t level, std::vector<std::uint8_t>& output)>;
using TDecompressEvent = std::function<void(TLEDRAEngineInstance& sender,
                                            std::span<const std::uint8_t> input,
                                            std::vector<std::uint8_t>& output)>;
using TTextIndexFilterEvent =
    std::function<void(TLEDRAEngineInstance& sender, const std::string& table_name,
                       const std::string& field_name, std::string& text_to_index)>;
using TTextIndexTokenFilterEvent =
    std::function<void(TLEDRAEngineInstance& sender, const std::string& table_name,
                       const std::string& field_name, const std::string& token, bool& include)>;
// result starts Null; Null or empty gives the call no value.
using TCustomFunctionEvent =
    std::function<void(TLEDRAEngineInstance& sender, const std::string& function_name,
                       TLEDRAParams& params, classlib::TVariant& result)>;
using TTriggerEvent =
    std::function<void(TLEDRAEngineInstance& sender, TLEDRASession& session,
                       TLEDRADatabase& database, const std::string& table_name,
                       TLEDRARecord& current_record)>;
// action starts daFail: daAbort ends the operation silently, daRetry runs it again.
using TTriggerErrorEvent =
    std::function<void(TLEDRAEngineInstance& sender, TLEDRASession& session,
                       TLEDRADatabase& database, const std::string& table_name,
                       TLEDRARecord& current_record, const std::exception& error,
                       classlib::TDataAction& action)>;

}  // namespace dbc

// The hooks through which the engine component replaces engine behaviour: each a callback with
// the component's user data, both empty until installed. While a hook is empty the engine's own
// default runs (TDataEngine documents each default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/crypto_context.h"
#include "dbengine/core/engine/custom_function_info.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TDataSession;
struct TFieldDescriptor;

template <typename Callback>
struct THook {
  void* UserData = nullptr;
  Callback* Function = nullptr;

  bool Installed() const { return Function != nullptr; }
};

// The hook allocates the context (TCryptoContext of the size it needs) and keys it.
using TCryptoInitCallback = TCryptoContext(void* user_data, std::span<const std::uint8_t> key);
// One 8-byte block in place.
using TCryptoBlockCallback = void(void* user_data, TCryptoContext& context,
                                  std::span<std::uint8_t, 8> block);
using TCryptoResetCallback = void(void* user_data, TCryptoContext& context);
// level: 1-9.
using TCompressCallback = std::vector<std::uint8_t>(void* user_data,
                                                    std::span<const std::uint8_t> source,
                                                    std::uint8_t level);
// The result may not exceed max_output_bytes (the size stored beside the compressed data).
using TDecompressCallback = std::vector<std::uint8_t>(void* user_data,
                                                      std::span<const std::uint8_t> source,
                                                      std::size_t max_output_bytes);

// What a custom SQL function hands back: no block means no result.
struct TCustomFunctionResult {
  std::optional<std::vector<std::uint8_t>> Block;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
};
// function_name is in upper case; the parameters are param_count values in param_buffer
// (param_capacity slots), described by param_descriptors.
using TCustomFunctionCallback = void(void* user_data, const std::string& function_name,
                                     std::int32_t param_count, TCustomFunctionResult& result,
                                     const std::uint8_t* param_buffer, std::int32_t param_capacity,
                                     const TFieldDescriptor* param_descriptors);
// Appends at most capacity function descriptions.
using TFunctionListCallback = void(void* user_data, std::vector<TCustomFunctionInfo>& functions,
                                   std::int32_t capacity);

// May replace the text before it is split into index words.
using TTextIndexFilterCallback = void(void* user_data, const std::string& table_name,
                                      const std::string& field_name, std::string& text);
// May clear include to keep one word out of the index.
using TTextIndexTokenFilterCallback = void(void* user_data, const std::string& table_name,
                                           const std::string& field_name, const std::string& word,
                                           bool& include);

// Trigger kinds: 0 before insert, 1 after insert, 2 before update, 3 after update, 4 before
// delete, 5 after delete. record_number is -1 before an insert.
using TTriggerCallback = void(void* user_data, std::int32_t kind, TDataSession& session,
                              std::uint8_t* new_record, const std::uint8_t* old_record,
                              std::int32_t record_number, TDataCursor* cursor,
                              TDataDirectory* directory);
// Kinds: 0 insert, 1 update, 3 delete. action (starts at 0): 0 fail, 1 abort, 2 retry.
using TTriggerErrorCallback = void(void* user_data, std::int32_t kind, TDataSession& session,
                                   std::int32_t& action, const std::exception& error,
                                   std::uint8_t* record, std::int32_t record_number,
                                   TDataCursor* cursor, TDataDirectory* directory);

}  // namespace dbe

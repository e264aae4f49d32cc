// The hook setters of TDataEngine: each stores the component's user data and callback.
#include "dbengine/core/engine/data_engine.h"

namespace dbe {

// The context this hook returns is handed to the block and reset operations. If it is smaller than
// a Blowfish context, those need hooks too, because the defaults refuse it with an exception.
void TDataEngine::SetCryptoInitHook(void* user_data, TCryptoInitCallback* callback) {
  crypto_init_hook_ = {user_data, callback};
}
// Called once for each whole 8-byte block: a 20-byte buffer gives two calls and its last 4 bytes
// stay unchanged.
void TDataEngine::SetEncryptBlockHook(void* user_data, TCryptoBlockCallback* callback) {
  encrypt_block_hook_ = {user_data, callback};
}
void TDataEngine::SetDecryptBlockHook(void* user_data, TCryptoBlockCallback* callback) {
  decrypt_block_hook_ = {user_data, callback};
}
// Runs after each buffer, also when a block hook threw; in that case an exception from the reset
// itself is dropped.
void TDataEngine::SetCryptoResetHook(void* user_data, TCryptoResetCallback* callback) {
  crypto_reset_hook_ = {user_data, callback};
}
void TDataEngine::SetTextIndexFilterHook(void* user_data, TTextIndexFilterCallback* callback) {
  // A null callback has to become an empty function here: wrapped in the lambda below it would
  // look installed and be called through a null pointer.
  if (callback == nullptr) return text_index_words_.SetTextIndexFilterHook({});
  // The lambda copies both pointers, so what user_data points to must stay valid until the hook is
  // replaced.
  text_index_words_.SetTextIndexFilterHook([user_data, callback](const std::string& table_name,
                                                                 const std::string& field_name,
                                                                 std::string& text) {
    callback(user_data, table_name, field_name, text);
  });
}
void TDataEngine::SetTextIndexTokenFilterHook(void* user_data,
                                              TTextIndexTokenFilterCallback* callback) {
  // Null is turned into an empty function for the same reason as in the text filter.
  if (callback == nullptr) return text_index_words_.SetTextIndexTokenFilterHook({});
  text_index_words_.SetTextIndexTokenFilterHook(
      [user_data, callback](const std::string& table_name, const std::string& field_name,
                            const std::string& word, bool& include) {
        callback(user_data, table_name, field_name, word, include);
      });
}
void TDataEngine::SetCustomFunctionHook(void* user_data, TCustomFunctionCallback* callback) {
  custom_function_hook_ = {user_data, callback};
}
// Takes effect at the next LoadFunctionList; names already in the list stay.
void TDataEngine::SetFunctionListHook(void* user_data, TFunctionListCallback* callback) {
  function_list_hook_ = {user_data, callback};
}
void TDataEngine::SetTriggerHook(void* user_data, TTriggerCallback* callback) {
  trigger_hook_ = {user_data, callback};
}
void TDataEngine::SetTriggerErrorHook(void* user_data, TTriggerErrorCallback* callback) {
  trigger_error_hook_ = {user_data, callback};
}
// Replace this together with the decompress hook, since Decompress must be able to read what
// Compress wrote.
void TDataEngine::SetCompressHook(void* user_data, TCompressCallback* callback) {
  compress_hook_ = {user_data, callback};
}
// The callback is given the output limit; a longer result or an exception reaches the caller as
// LEDRA_UNCOMPRESS.
void TDataEngine::SetDecompressHook(void* user_data, TDecompressCallback* callback) {
  decompress_hook_ = {user_data, callback};
}

}  // namespace dbe

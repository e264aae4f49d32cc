// The hooks through which the engine core raises the events of the engine-wide settings object.
// Each hook gets the settings object as its user data and hands it to the event as sender. The
// trigger hooks show the engine's session, directory and record through component wrappers
// that the engine objects keep (and free with themselves), so later operations reuse them.
#include <algorithm>
#include <memory>

#include "dbengine/components/custom_function_call.h"
#include "dbengine/components/database_component.h"
#include "dbengine/components/engine_settings.h"
#include "dbengine/components/record_dataset.h"
#include "dbengine/components/session_component.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine_error.h"

namespace dbc {
namespace {

// The setters and InstallPermanentHooks register a TLEDRAEngineInstance pointer as the untyped
// user data, and this cast is valid only for exactly that type. Registering a base-class pointer
// or another object would give a bad reference without any error.
TLEDRAEngineInstance& Sender(void* user_data) {
  return *static_cast<TLEDRAEngineInstance*>(user_data);
}

// --- Forwarding hooks --------------------------------------------------------------------------

dbe::TCryptoContext CryptoInitHook(void* user_data, std::span<const std::uint8_t> key) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  // Without a handler the engine gets this initial context back. A handler puts its own context in
  // its place, and the block and reset hooks later receive a context by reference.
  dbe::TCryptoContext context(0);
  if (sender.OnCryptoInit()) sender.OnCryptoInit()(sender, key, context);
  return context;
}

// The block is changed in place and nothing is returned, so with no handler the 8 bytes stay as
// they were. DecryptBlockHook works the same way.
void EncryptBlockHook(void* user_data, dbe::TCryptoContext& context,
                      std::span<std::uint8_t, 8> block) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  if (sender.OnEncryptBlock()) sender.OnEncryptBlock()(sender, context, block);
}

void DecryptBlockHook(void* user_data, dbe::TCryptoContext& context,
                      std::span<std::uint8_t, 8> block) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  if (sender.OnDecryptBlock()) sender.OnDecryptBlock()(sender, context, block);
}

void CryptoResetHook(void* user_data, dbe::TCryptoContext& context) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  if (sender.OnCryptoReset()) sender.OnCryptoReset()(sender, context);
}

// The handler fills a fresh vector and sees the source as read-only. The result is empty if the
// event is unassigned or the handler writes nothing.
std::vector<std::uint8_t> CompressHook(void* user_data, std::span<const std::uint8_t> source,
                                       std::uint8_t level) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  std::vector<std::uint8_t> output;
  if (sender.OnCompress()) sender.OnCompress()(sender, source, level, output);
  return output;
}

std::vector<std::uint8_t> DecompressHook(void* user_data, std::span<const std::uint8_t> source,
                                         std::size_t /*max_output_bytes: checked by the engine*/) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  std::vector<std::uint8_t> output;
  if (sender.OnDecompress()) sender.OnDecompress()(sender, source, output);
  return output;
}

void TextIndexFilterHook(void* user_data, const std::string& table_name,
                         const std::string& field_name, std::string& text) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  if (sender.OnTextIndexFilter()) sender.OnTextIndexFilter()(sender, table_name, field_name, text);
}

// The value of include on entry stands unless the handler changes it, so a handler only needs to
// write it for the words it wants to decide differently.
void TextIndexTokenFilterHook(void* user_data, const std::string& table_name,
                              const std::string& field_name, const std::string& word,
                              bool& include) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  if (sender.OnTextIndexTokenFilter()) {
    sender.OnTextIndexTokenFilter()(sender, table_name, field_name, word, include);
  }
}

// --- Custom SQL functions ------------------------------------------------------------------------

void FunctionListHook(void* user_data, std::vector<dbe::TCustomFunctionInfo>& functions,
                      std::int32_t capacity) {
  // Built whole first: a definition the engine cannot take leaves the list untouched.
  std::vector<dbe::TCustomFunctionInfo> defined = Sender(user_data).Functions().FillEngineDescriptors();
  // Definitions beyond the capacity are cut from the end: with 5 defined and a capacity of 3, the
  // first 3 remain. A negative capacity counts as 0; without the max, -1 would turn into a huge
  // unsigned number and nothing would be cut.
  if (defined.size() > static_cast<std::size_t>(std::max(capacity, 0))) {
    defined.resize(static_cast<std::size_t>(std::max(capacity, 0)));
  }
  // The definitions go after whatever the list already holds. They are moved out of the local
  // vector, which is not used again.
  functions.insert(functions.end(), std::make_move_iterator(defined.begin()),
                   std::make_move_iterator(defined.end()));
}

void CustomFunctionHook(void* user_data, const std::string& function_name,
                        std::int32_t param_count, dbe::TCustomFunctionResult& result,
                        const std::uint8_t* param_buffer, std::int32_t /*param_capacity*/,
                        const dbe::TFieldDescriptor* param_descriptors) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  const dbe::TCustomFunctionInfo* info = sender.DataEngine().FindFunctionName(function_name);
  // With no handler, or a name the engine does not know, result is left exactly as the caller
  // passed it.
  if (!sender.OnCustomFunction() || info == nullptr) return;
  TLEDRAParams params = ParamsFromEngine(param_count, param_buffer, param_descriptors);
  // A handler that assigns nothing leaves this Null, which ResultToEngine then receives as the
  // value.
  classlib::TVariant value = classlib::TVariant::Null();
  sender.OnCustomFunction()(sender, function_name, params, value);
  // The types come from the function's definition and not from the variant the handler produced,
  // so the block and the two type fields describe the same declared result. All three must be set
  // together.
  result.DataType = info->ResultType;
  result.SubType = info->ResultSubType;
  result.Block = ResultToEngine(value, info->ResultType, info->ResultSubType);
}

// --- Component wrappers --------------------------------------------------------------------------

template <typename Wrapped>
class TWrapperAttachment final : public dbe::TComponentAttachment {
 public:
  // The attachment is the sole owner of the component. Resetting or replacing the engine object's
  // slot therefore destroys the component too, and raw pointers to it become invalid.
  std::unique_ptr<Wrapped> Object;
};

// Gives null for an empty slot and also for a slot that holds an attachment of another type,
// because the dynamic_cast fails in both cases. Callers treat the two alike and create a new
// wrapper.
template <typename Wrapped>
Wrapped* FindWrapper(const std::unique_ptr<dbe::TComponentAttachment>& slot) {
  auto* attachment = dynamic_cast<TWrapperAttachment<Wrapped>*>(slot.get());
  return attachment != nullptr ? attachment->Object.get() : nullptr;
}

// Moving the attachment into the slot destroys what the slot held before. The returned reference
// stays valid after the moves, since they pass on ownership while the component keeps its place on
// the heap.
template <typename Wrapped>
Wrapped& KeepWrapper(std::unique_ptr<dbe::TComponentAttachment>& slot,
                     std::unique_ptr<Wrapped> object) {
  auto attachment = std::make_unique<TWrapperAttachment<Wrapped>>();
  attachment->Object = std::move(object);
  Wrapped& kept = *attachment->Object;
  slot = std::move(attachment);
  return kept;
}

// Plain references without ownership: they are good only while the engine objects keep their
// attachments, so this struct should be used within one hook call and not stored.
struct TWrappers {
  TLEDRASession& Session;
  TLEDRADatabase& Database;
  TLEDRARecord& Record;
};

// The order matters: the database wrapper is constructed with the session wrapper, so the session
// must exist first. The record wrapper is created bare, because BeginRecordEdit or RunTrigger
// loads it anew for the operation at hand.
TWrappers FindOrCreateWrappers(dbe::TDataSession& engine_session, dbe::TDataDirectory& directory,
                               dbe::TDataCursor& cursor) {
  TLEDRASession* session = FindWrapper<TLEDRASession>(engine_session.ComponentAttachment);
  if (session == nullptr) {
    auto made = std::make_unique<TLEDRASession>();
    // Attaching comes before the wrapper is put in the slot. If it throws, the unique_ptr frees
    // the half-made component and the slot is unchanged, so a later call does not find a wrapper
    // that was never attached.
    made->AttachToEngineSession(engine_session);
    session = &KeepWrapper(engine_session.ComponentAttachment, std::move(made));
  }
  TLEDRADatabase* database = FindWrapper<TLEDRADatabase>(directory.ComponentAttachment);
  if (database == nullptr) {
    auto made = std::make_unique<TLEDRADatabase>(session);
    made->AttachToDirectory(directory);
    database = &KeepWrapper(directory.ComponentAttachment, std::move(made));
  }
  TLEDRARecord* record = FindWrapper<TLEDRARecord>(cursor.ComponentAttachment);
  if (record == nullptr) {
    record = &KeepWrapper(cursor.ComponentAttachment, std::make_unique<TLEDRARecord>());
  }
  return {*session, *database, *record};
}

// Ends the record's edit and forgets the engine's buffer, whose operation is over.
void Release(TLEDRARecord& record) {
  // The edit ends while the data set still has the engine's buffer, and only then is the buffer
  // dropped. BeginRecordEdit reverses the order for a stale edit, because that buffer may no
  // longer exist when Cancel runs.
  record.EndEdit();
  record.DataSet().DropRecord();
}

// Shows the operation's record in dsEdit. An edit a retried operation left open is the same
// record and stays; one left on another buffer is stale (its operation ended unseen) and goes.
void BeginRecordEdit(TLEDRARecord& current, dbe::TDataCursor& cursor, std::int32_t record_number,
                     std::span<std::uint8_t> record, std::span<const std::uint8_t> old_record) {
  // The buffer's address tells a retry from a leftover, not the record number. The same address
  // means the open edit belongs to this operation; a different one means it must be thrown away
  // before loading.
  if (current.IsEditing() && current.DataSet().Record().data() != record.data()) {
    current.DataSet().DropRecord();
    current.DataSet().Cancel();
  }
  // Loading again here would overwrite the corrections a handler made before it asked for a retry.
  if (current.IsEditing()) return;
  current.Load(cursor, record_number, record, old_record, true);
  current.BeginEdit();
}

// --- Triggers ----------------------------------------------------------------------------------

enum TTriggerKind : std::int32_t {
  // These values are compared with the plain number the engine passes, so kBeforeInsert is 0 and
  // kAfterDelete is 5. AnyTriggerAssigned also loops from the first to the last, so a new kind
  // must lie between them and get a case in TriggerEventOf.
  kBeforeInsert, kAfterInsert, kBeforeUpdate, kAfterUpdate, kBeforeDelete, kAfterDelete,
};

const TTriggerEvent& TriggerEventOf(const TLEDRAEngineInstance& sender, std::int32_t kind) {
  switch (kind) {
    case kBeforeInsert: return sender.BeforeInsertTrigger;
    case kAfterInsert: return sender.AfterInsertTrigger;
    case kBeforeUpdate: return sender.BeforeUpdateTrigger;
    case kAfterUpdate: return sender.AfterUpdateTrigger;
    case kBeforeDelete: return sender.BeforeDeleteTrigger;
    default: return sender.AfterDeleteTrigger;
  }
}

bool AnyTriggerAssigned(const TLEDRAEngineInstance& sender) {
  for (std::int32_t kind = kBeforeInsert; kind <= kAfterDelete; ++kind) {
    if (TriggerEventOf(sender, kind)) return true;
  }
  return false;
}

// A before trigger leaves the record in edit when it succeeds; the matching after trigger or
// TriggerErrorHook closes it. For an update that is retried on the same buffer, kind 2 opens the
// edit, the error hook keeps it on daRetry, kind 2 finds it still open and runs the event again,
// and kind 3 ends it and loads the stored record.
void RunTrigger(TLEDRAEngineInstance& sender, std::int32_t kind, TWrappers wrappers,
                dbe::TDataCursor& cursor, std::span<std::uint8_t> record,
                std::span<const std::uint8_t> old_record, std::int32_t record_number) {
  TLEDRARecord& current = wrappers.Record;
  const TTriggerEvent& event = TriggerEventOf(sender, kind);
  const std::string table_name = cursor.GetTableName();
  const bool before = kind == kBeforeInsert || kind == kBeforeUpdate || kind == kBeforeDelete;
  if (before) {
    // The edit is opened even if this kind has no handler, since TriggerHook comes here as soon as
    // one of the six triggers is assigned.
    BeginRecordEdit(current, cursor, record_number, record, old_record);
    if (!event) return;
    try {
      event(sender, wrappers.Session, wrappers.Database, table_name, current);
    } catch (...) {
      // A failed handler must not leave the wrapper in edit on a buffer whose operation is ending.
      Release(current);
      throw;
    }
    return;
  }
  // Closes the edit the before trigger left open, then loads the record afresh. No new edit is
  // begun, so the after handler sees the record outside edit state.
  current.EndEdit();
  current.Load(cursor, record_number, record, old_record, true);
  try {
    if (event) event(sender, wrappers.Session, wrappers.Database, table_name, current);
  } catch (...) {
    // The buffer is forgotten on both ways out, because the wrapper outlives this call and must
    // not keep pointing at it.
    current.DataSet().DropRecord();
    throw;
  }
  current.DataSet().DropRecord();
}

void TriggerHook(void* user_data, std::int32_t kind, dbe::TDataSession& session,
                 std::uint8_t* new_record, const std::uint8_t* old_record,
                 std::int32_t record_number, dbe::TDataCursor* cursor,
                 dbe::TDataDirectory* directory) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  // With no trigger assigned at all, the hook ends before it creates wrappers or loads a record.
  if (!AnyTriggerAssigned(sender) || cursor == nullptr || directory == nullptr) return;
  const auto size = static_cast<std::size_t>(cursor->GetRecordSize());
  // Creating the wrappers is inside the try as well, so a failure there is reported like a failure
  // in a handler.
  try {
    RunTrigger(sender, kind, FindOrCreateWrappers(session, *directory, *cursor), *cursor,
               std::span<std::uint8_t>(new_record, size),
               std::span<const std::uint8_t>(old_record, size), record_number);
  } catch (const dbe::ELEDRAEngineError&) {
    // Engine errors keep their own code. This clause has to stand before the general one, which
    // would otherwise rewrap them as LEDRA_TRIGGERERROR.
    throw;
  } catch (const std::exception& error) {
    // Other standard exceptions reach the engine as one of its own errors, with the table name and
    // the original text.
    sender.DataEngine().RaiseError(dbe::LEDRA_TRIGGERERROR,
                                   {.TableName = cursor->GetTableName(), .Message = error.what()});
  }
}

// --- Errors of record changes ------------------------------------------------------------------

const TTriggerErrorEvent& ErrorEventOf(const TLEDRAEngineInstance& sender, std::int32_t kind) {
  // This numbering differs from TTriggerKind: 1 means an update here but kAfterInsert there, so
  // the two kinds must not be mixed.
  switch (kind) {
    case 0: return sender.OnInsertError;
    case 1: return sender.OnUpdateError;
    default: return sender.OnDeleteError;
  }
}

void TriggerErrorHook(void* user_data, std::int32_t kind, dbe::TDataSession& session,
                      std::int32_t& action, const std::exception& error, std::uint8_t* record,
                      std::int32_t record_number, dbe::TDataCursor* cursor,
                      dbe::TDataDirectory* directory) {
  TLEDRAEngineInstance& sender = Sender(user_data);
  classlib::TDataAction answer = classlib::daFail;
  // An existing wrapper is looked up even when no error event is assigned, because a before
  // trigger may have left it in edit and the last line must still release it.
  TLEDRARecord* current = cursor != nullptr ? FindWrapper<TLEDRARecord>(cursor->ComponentAttachment)
                                            : nullptr;
  const TTriggerErrorEvent& event = ErrorEventOf(sender, kind);
  if (event && cursor != nullptr && directory != nullptr) {
    const TWrappers wrappers = FindOrCreateWrappers(session, *directory, *cursor);
    current = &wrappers.Record;
    // The engine has one buffer here: the record as the caller handed it.
    const std::span<std::uint8_t> image(record, static_cast<std::size_t>(cursor->GetRecordSize()));
    // The one image serves as both new and old record, so a handler cannot see the earlier values
    // here. If a before trigger's edit is open on this same buffer, it simply continues.
    BeginRecordEdit(*current, *cursor, record_number, image, image);
    event(sender, wrappers.Session, wrappers.Database, cursor->GetTableName(), *current, error,
          answer);
  }
  // With no handler the engine gets daFail, whatever action held on entry.
  action = static_cast<std::int32_t>(answer);
  // A retry keeps the edit: the handler's corrections are what the engine tries again.
  if (answer != classlib::daRetry && current != nullptr) Release(*current);
}

}  // namespace

// --- The settings object's side ----------------------------------------------------------------

void TLEDRAEngineInstance::InstallPermanentHooks() {
  // These three hooks stay installed because the trigger and error events are plain fields, with
  // no setter that could switch a hook on. Each hook checks at call time whether there is
  // something to do.
  dbe::TDataEngine& engine = DataEngine();
  engine.SetFunctionListHook(this, &FunctionListHook);
  engine.SetTriggerHook(this, &TriggerHook);
  engine.SetTriggerErrorHook(this, &TriggerErrorHook);
}

// Passing an empty handler to a setter also removes the engine's hook. The trigger and error
// fields need only be emptied, since their permanent hooks test them on every call.
void TLEDRAEngineInstance::ClearHookEvents() {
  SetOnCryptoInit({});
  SetOnEncryptBlock({});
  SetOnDecryptBlock({});
  SetOnCryptoReset({});
  SetOnCompress({});
  SetOnDecompress({});
  SetOnTextIndexFilter({});
  SetOnTextIndexTokenFilter({});
  SetOnCustomFunction({});
  BeforeInsertTrigger = AfterInsertTrigger = BeforeUpdateTrigger = AfterUpdateTrigger =
      BeforeDeleteTrigger = AfterDeleteTrigger = nullptr;
  OnInsertError = OnUpdateError = OnDeleteError = nullptr;
}

void TLEDRAEngineInstance::SetOnCryptoInit(TCryptoInitEvent handler) {
  on_crypto_init_ = std::move(handler);
  // The member is tested, not the parameter, because handler has just been moved from. Handing the
  // engine a null hook for an empty event keeps its view in step with the stored handler; the
  // setters below follow the same pattern.
  DataEngine().SetCryptoInitHook(this, on_crypto_init_ ? &CryptoInitHook : nullptr);
}

void TLEDRAEngineInstance::SetOnEncryptBlock(TCryptoBlockEvent handler) {
  on_encrypt_block_ = std::move(handler);
  DataEngine().SetEncryptBlockHook(this, on_encrypt_block_ ? &EncryptBlockHook : nullptr);
}

void TLEDRAEngineInstance::SetOnDecryptBlock(TCryptoBlockEvent handler) {
  on_decrypt_block_ = std::move(handler);
  DataEngine().SetDecryptBlockHook(this, on_decrypt_block_ ? &DecryptBlockHook : nullptr);
}

void TLEDRAEngineInstance::SetOnCryptoReset(TCryptoResetEvent handler) {
  on_crypto_reset_ = std::move(handler);
  DataEngine().SetCryptoResetHook(this, on_crypto_reset_ ? &CryptoResetHook : nullptr);
}

void TLEDRAEngineInstance::SetOnCompress(TCompressEvent handler) {
  on_compress_ = std::move(handler);
  DataEngine().SetCompressHook(this, on_compress_ ? &CompressHook : nullptr);
}

void TLEDRAEngineInstance::SetOnDecompress(TDecompressEvent handler) {
  on_decompress_ = std::move(handler);
  DataEngine().SetDecompressHook(this, on_decompress_ ? &DecompressHook : nullptr);
}

void TLEDRAEngineInstance::SetOnTextIndexFilter(TTextIndexFilterEvent handler) {
  on_text_index_filter_ = std::move(handler);
  DataEngine().SetTextIndexFilterHook(this, on_text_index_filter_ ? &TextIndexFilterHook : nullptr);
}

void TLEDRAEngineInstance::SetOnTextIndexTokenFilter(TTextIndexTokenFilterEvent handler) {
  on_text_index_token_filter_ = std::move(handler);
  DataEngine().SetTextIndexTokenFilterHook(
      this, on_text_index_token_filter_ ? &TextIndexTokenFilterHook : nullptr);
}

void TLEDRAEngineInstance::SetOnCustomFunction(TCustomFunctionEvent handler) {
  on_custom_function_ = std::move(handler);
  DataEngine().SetCustomFunctionHook(this, on_custom_function_ ? &CustomFunctionHook : nullptr);
}

}  // namespace dbc

/*
 * Checks the engine object itself: its default settings, what Startup derives or loads and
 * Shutdown releases, the sessions it keeps, and the hooks an application can install. Settings and
 * the function list hook are put in place before Startup, because Startup reads them; Shutdown
 * empties the lists again and allows another Startup. Hooks are pairs of a user data pointer and a
 * function, and the tests use that pointer to pass values in and out. Without a hook the engine
 * falls back to a default, which for text is to leave it as it is and for triggers is to do
 * nothing.
 */
#include "dbengine/core/engine/data_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/engine.h"
#include "dbengine/core/engine/engine_instance.h"

namespace {

using dbe::TDataEngine;
using dbe::TDataSession;

TEST(DataEngineTest, SettingsStartAtTheirDefaults) {
  const TDataEngine engine;
  EXPECT_FALSE(engine.Active);
  EXPECT_FALSE(engine.IsServer);
  EXPECT_FALSE(engine.LargeFileSupport);
  EXPECT_FALSE(engine.CreateTempTablesInDatabase);
  // The value is a reference to the engine's own string, so the rows are valid as long as the
  // engine lives.
  struct TextCase {
    const char* name;
    const std::string& value;
    const char* expected;
  };
  const TextCase texts[] = {
      {"LockFileName", engine.LockFileName, "ledra.lck"},
      {"DataExtension", engine.DataExtension, ".dat"},
      {"IndexExtension", engine.IndexExtension, ".idx"},
      {"BlobExtension", engine.BlobExtension, ".blb"},
      {"DataBackupExtension", engine.DataBackupExtension, ".dbk"},
      {"IndexBackupExtension", engine.IndexBackupExtension, ".ibk"},
      {"BlobBackupExtension", engine.BlobBackupExtension, ".bbk"},
      {"DataUpgradeExtension", engine.DataUpgradeExtension, ".dup"},
      {"IndexUpgradeExtension", engine.IndexUpgradeExtension, ".iup"},
      {"BlobUpgradeExtension", engine.BlobUpgradeExtension, ".bup"},
      {"DataTempExtension", engine.DataTempExtension, ".dat"},
      {"IndexTempExtension", engine.IndexTempExtension, ".idx"},
      {"BlobTempExtension", engine.BlobTempExtension, ".blb"},
  };
  for (const TextCase& row : texts) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value, row.expected);
  }
  // Settings of different integer widths are widened to 64 bits so that one table can hold them.
  struct NumberCase {
    const char* name;
    std::int64_t value;
    std::int64_t expected;
  };
  const NumberCase numbers[] = {
      {"MaxDataBufferSize", engine.MaxDataBufferSize, 32768},
      {"MaxDataBufferCount", engine.MaxDataBufferCount, 8192},
      {"MaxIndexBufferSize", engine.MaxIndexBufferSize, 65536},
      {"MaxIndexBufferCount", engine.MaxIndexBufferCount, 8192},
      {"MaxBlobBufferSize", engine.MaxBlobBufferSize, 32768},
      {"MaxBlobBufferCount", engine.MaxBlobBufferCount, 8192},
      {"FilterIndexThreshold", engine.FilterIndexThreshold, 1},
      {"ReadLockWaitTime", engine.ReadLockWaitTime, 3},
      {"ReadLockRetryCount", engine.ReadLockRetryCount, 32768},
      {"WriteLockWaitTime", engine.WriteLockWaitTime, 3},
      {"WriteLockRetryCount", engine.WriteLockRetryCount, 32768},
      {"TransLockWaitTime", engine.TransLockWaitTime, 3},
      {"TransLockRetryCount", engine.TransLockRetryCount, 32768},
      {"MaxReadLockCount", engine.MaxReadLockCount, 100},
  };
  for (const NumberCase& row : numbers) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value, row.expected);
  }
}

// SetSignature has to renew the digest together with the text; a stale digest would still match
// the old signature.
TEST(DataEngineTest, SignatureIsTenCharactersWithItsDigest) {
  TDataEngine engine;
  EXPECT_EQ(engine.Signature().size(), 10u);
  EXPECT_EQ(engine.SignatureDigest(), dbe::MD5DigestString(engine.Signature()));
  engine.SetSignature("Other sign");
  EXPECT_EQ(engine.Signature(), "Other sign");
  EXPECT_EQ(engine.SignatureDigest(), dbe::MD5DigestString("Other sign"));
}

// LargeFileSupport is set before Startup because the limits are worked out there. With it off, a
// table file may reach 4,000,000,000 bytes, which stays below the lock top of 0xFFFFFFFF
// (4,294,967,295). With it on, 128,000,000,000 needs the 64-bit lock top.
TEST(DataEngineTest, StartupSetsTheLimitsOfTheFileSupport) {
  struct Case {
    const char* name;
    bool large;
    std::int64_t max_file_size;
    std::int32_t max_records;
    std::int64_t lock_top;
  };
  const Case cases[] = {
      {"small files", false, 4'000'000'000, 200'000'000, 0xFFFFFFFF},
      {"large files", true, 128'000'000'000, 1'000'000'000, 0x7FFFFFFFFFFFFFFF},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A new engine for each row keeps the limits of the previous row from hiding a value that
    // Startup failed to set.
    TDataEngine engine;
    engine.LargeFileSupport = row.large;
    engine.Startup("KPUVcixmkwqAgbpIwul.keg");
    EXPECT_TRUE(engine.Active);
    // The name given to Startup replaces the default lock file name.
    EXPECT_EQ(engine.LockFileName, "KPUVcixmkwqAgbpIwul.keg");
    EXPECT_FALSE(engine.IsWindows95);
    EXPECT_EQ(engine.MaxTableFileSize, row.max_file_size);
    EXPECT_EQ(engine.MaxRecords, row.max_records);
    EXPECT_EQ(engine.MaxRecords64, row.max_records);
    EXPECT_EQ(engine.LockFileLockTop, row.lock_top);
    EXPECT_EQ(engine.DataFileLockTop, row.lock_top);
    EXPECT_EQ(engine.MaxSemaphores, 1024);
  }
}

// The engine owns the sessions it creates, so the pointers returned by CreateSession must not be
// used after Shutdown. The second Startup shows that nothing left over from the first run blocks
// it.
TEST(DataEngineTest, ShutdownFreesSessionsAndTheEngineStartsAgain) {
  TDataEngine engine;
  engine.Startup("ledra.lck");
  engine.CreateSession();
  engine.CreateSession();
  EXPECT_EQ(engine.SessionCount(), 2);
  engine.Shutdown();
  EXPECT_FALSE(engine.Active);
  EXPECT_EQ(engine.SessionCount(), 0);
  engine.Startup("ledra.lck");
  EXPECT_TRUE(engine.Active);
}

TEST(DataEngineTest, StartupLoadsTheLocalesAndShutdownFreesThem) {
  TDataEngine engine;
  EXPECT_EQ(engine.Locales().Count(), 0);
  engine.Startup("ledra.lck");
  // An assertion that stops the test, since Locale(0) below needs at least one entry.
  ASSERT_GE(engine.Locales().Count(), 1);
  EXPECT_EQ(engine.Locales().Locale(0).Name(), "ANSI Standard");
  engine.Shutdown();
  EXPECT_EQ(engine.Locales().Count(), 0);
}

// Writes the field name to user_data and replaces the whole text with a fixed word, so the test
// can tell both that the hook ran and which argument it received.
void UpperText(void* user_data, const std::string&, const std::string& field_name,
               std::string& text) {
  *static_cast<std::string*>(user_data) = field_name;
  text = "REPLACED";
}
void DropStopWord(void*, const std::string&, const std::string&, const std::string& word,
                  bool& include) {
  // The hook decides through the reference: false drops the word from the index, and any word
  // other than "the" is kept.
  include = word != "the";
}

// The defaults are checked before and after the hooks, so a hook that stays installed after a null
// function is set would show up as "REPLACED" or as a dropped "the".
TEST(DataEngineTest, TextIndexHooksReplaceTheDefaultsUntilRemoved) {
  TDataEngine engine;
  EXPECT_EQ(engine.FilterText("Clips", "Text", "as it is"), "as it is");
  EXPECT_TRUE(engine.FilterTextToken("Clips", "Text", "the"));
  std::string field_seen;
  engine.SetTextIndexFilterHook(&field_seen, &UpperText);
  engine.SetTextIndexTokenFilterHook(nullptr, &DropStopWord);
  EXPECT_EQ(engine.FilterText("Clips", "Text", "as it is"), "REPLACED");
  EXPECT_EQ(field_seen, "Text");
  EXPECT_FALSE(engine.FilterTextToken("Clips", "Text", "the"));
  EXPECT_TRUE(engine.FilterTextToken("Clips", "Text", "clip"));
  engine.SetTextIndexFilterHook(nullptr, nullptr);
  engine.SetTextIndexTokenFilterHook(nullptr, nullptr);
  EXPECT_EQ(engine.FilterText("Clips", "Text", "as it is"), "as it is");
  EXPECT_TRUE(engine.FilterTextToken("Clips", "Text", "the"));
}

TEST(DataEngineTest, FreeSessionIgnoresASessionNotInTheList) {
  TDataEngine engine;
  TDataSession* first = engine.CreateSession();
  TDataSession* second = engine.CreateSession();
  EXPECT_EQ(&first->DataEngine(), &engine);
  engine.FreeSession(first);
  EXPECT_EQ(engine.SessionCount(), 1);
  // The pointer has already left the list, so it serves merely as a value to look up; the count
  // staying at 1 shows that the second session was not removed in its place. A null pointer is
  // ignored in the same way.
  engine.FreeSession(first);
  engine.FreeSession(nullptr);
  EXPECT_EQ(engine.SessionCount(), 1);
  engine.FreeSession(second);
  EXPECT_EQ(engine.SessionCount(), 0);
}

// Codes 0 to 6 have names. From 7 up to the largest byte value, tested at both ends, the name is
// empty and the code is invalid, so callers can pass any byte.
TEST(DataEngineTest, TableVersionNames) {
  struct Case {
    std::uint8_t code;
    const char* name;
    bool valid;
  };
  const Case cases[] = {{0, "1.00", true}, {1, "1.02", true}, {2, "1.04", true},
                        {3, "1.08", true}, {4, "2.00", true}, {5, "3.00", true},
                        {6, "4.00", true}, {7, "", false},    {255, "", false}};
  for (const Case& row : cases) {
    // Without the cast the code would be printed as a character instead of a number.
    SCOPED_TRACE(static_cast<int>(row.code));
    EXPECT_EQ(TDataEngine::GetTableVersionName(row.code), row.name);
    EXPECT_EQ(TDataEngine::IsValidTableVersion(row.code), row.valid);
  }
}

// The argument is an exclusive upper bound: Random(65535) may return 0 to 65534. A bound of 0
// leaves no values to choose from and gives 0 rather than an error.
TEST(DataEngineTest, RandomStaysInItsRange) {
  TDataEngine engine;
  engine.Startup("ledra.lck");
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t n = engine.Random(65535);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 65535);
  }
  EXPECT_EQ(engine.Random(0), 0);
}

// Adds as many functions as user_data points to, named Fn0, Fn1 and so on, whatever the capacity
// says. That lets the test offer the engine more than it asked for.
void FillFunctions(void* user_data, std::vector<dbe::TCustomFunctionInfo>& functions,
                   std::int32_t capacity) {
  const int count = *static_cast<int*>(user_data);
  EXPECT_EQ(capacity, 1023);
  for (int i = 0; i < count; ++i) {
    functions.push_back({.Name = "Fn" + std::to_string(i),
                         .ResultType = dbe::kDataTypeInteger,
                         .Arguments = {{dbe::kDataTypeString, dbe::kSubTypeNone}}});
  }
}

TEST(DataEngineTest, FunctionListIsLoadedAtStartupAndFoundIgnoringCase) {
  TDataEngine engine;
  int count = 3;
  engine.Startup("ledra.lck");
  EXPECT_TRUE(engine.FunctionList().empty()) << "no hook, no functions";
  engine.Shutdown();
  // The hook is installed while the engine is shut down, because the list is filled during
  // Startup. The pointer to count stays registered, so a later change of count takes effect at the
  // next Startup.
  engine.SetFunctionListHook(&count, &FillFunctions);
  engine.Startup("ledra.lck");
  ASSERT_NE(engine.FindFunctionName("FN1"), nullptr);
  EXPECT_EQ(engine.FindFunctionName("FN1")->Name, "Fn1");
  EXPECT_EQ(engine.FindFunctionName("fn1")->ResultType, dbe::kDataTypeInteger);
  EXPECT_EQ(engine.FindFunctionName("fn1")->Arguments.size(), 1u);
  // Three functions are named Fn0 to Fn2, so Fn3 is the first name that is not found; the search
  // answers with a null pointer.
  EXPECT_EQ(engine.FindFunctionName("Fn3"), nullptr);
  engine.Shutdown();
  EXPECT_TRUE(engine.FunctionList().empty());
  count = 1100;  // a hook that ignores the capacity
  engine.Startup("ledra.lck");
  // Of the 1100 functions offered, the engine keeps 1023, so the limit holds even when the hook
  // disregards it.
  EXPECT_EQ(engine.FunctionList().size(), 1023u);
}

// Leaves result.Block unset for any other name, which the caller sees as a function without a
// result.
void AnswerFortyTwo(void*, const std::string& name, std::int32_t,
                    dbe::TCustomFunctionResult& result, const std::uint8_t*, std::int32_t,
                    const dbe::TFieldDescriptor*) {
  if (name == "ANSWER") result.Block = std::vector<std::uint8_t>{42};
}

TEST(DataEngineTest, CustomFunctionHasNoResultWithoutAHook) {
  TDataEngine engine;
  EXPECT_FALSE(engine.CallCustomFunction("ANSWER", 0, nullptr, 1023, nullptr).Block);
  engine.SetCustomFunctionHook(nullptr, &AnswerFortyTwo);
  const auto result = engine.CallCustomFunction("ANSWER", 0, nullptr, 1023, nullptr);
  // Block is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(result.Block);
  EXPECT_EQ(*result.Block, std::vector<std::uint8_t>{42});
}

// Carries values both ways: the test sets fail before a call, and the hook reports in local_call
// what mark it saw on the session.
struct TriggerSeen {
  bool local_call = false;
  bool fail = false;
};

void Trigger(void* user_data, std::int32_t, TDataSession& session, std::uint8_t*,
             const std::uint8_t*, std::int32_t, dbe::TDataCursor*, dbe::TDataDirectory*) {
  auto& seen = *static_cast<TriggerSeen*>(user_data);
  // The mark is recorded before the possible throw, so it is known for failing triggers as well.
  seen.local_call = session.LocalCall();
  if (seen.fail) throw std::runtime_error("trigger failed");
}

// The session's local call mark is true while the trigger runs and afterwards returns to its
// earlier value, whether the trigger returns or throws. Code run by the trigger can thus tell that
// it was called from inside the engine.
TEST(DataEngineTest, TriggerRunsAsALocalCallAndRestoresTheMark) {
  TDataEngine engine;
  TDataSession& session = *engine.CreateSession();
  TriggerSeen seen;
  engine.CallTrigger(0, session, nullptr, nullptr, -1, nullptr, nullptr);
  EXPECT_FALSE(seen.local_call) << "no hook, no call";

  engine.SetTriggerHook(&seen, &Trigger);
  engine.CallTrigger(0, session, nullptr, nullptr, -1, nullptr, nullptr);
  EXPECT_TRUE(seen.local_call);
  EXPECT_FALSE(session.LocalCall());

  // The exception passes through CallTrigger to the caller, and the mark has to be put back on
  // that path too; otherwise the session would go on as if it were inside a trigger.
  seen.fail = true;
  EXPECT_THROW(engine.CallTrigger(1, session, nullptr, nullptr, 1, nullptr, nullptr),
               std::runtime_error);
  EXPECT_FALSE(session.LocalCall());

  // Starting from a mark that is already set separates restoring the old value from simply
  // clearing it: clearing would pass the checks above and fail here.
  session.SetLocalCall(true);
  seen.fail = false;
  engine.CallTrigger(1, session, nullptr, nullptr, 1, nullptr, nullptr);
  EXPECT_TRUE(session.LocalCall()) << "a mark set before stays set";
}

void RetryOnError(void*, std::int32_t, TDataSession&, std::int32_t& action, const std::exception&,
                  std::uint8_t*, std::int32_t, dbe::TDataCursor*, dbe::TDataDirectory*) {
  action = 2;
}

// The action is passed by reference and belongs to the caller. Without a hook it keeps its
// starting value 0; with one, the hook's choice of 2 comes back.
TEST(DataEngineTest, TriggerErrorHookSetsTheAction) {
  TDataEngine engine;
  TDataSession& session = *engine.CreateSession();
  const std::runtime_error error("key violation");
  std::int32_t action = 0;
  engine.CallTriggerError(0, session, action, error, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(action, 0);
  engine.SetTriggerErrorHook(nullptr, &RetryOnError);
  engine.CallTriggerError(0, session, action, error, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(action, 2);
}

TEST(DataEngineTest, EngineIsTheInstancesEngine) {
  // Must come before the instance is created: Engine() throws while the process has no instance,
  // and from then on it returns that instance's engine.
  EXPECT_THROW(dbe::Engine(), std::logic_error);
  dbe::TEngineInstance instance;
  EXPECT_EQ(&dbe::Engine(), &instance.DataEngine());
}

}  // namespace

/*
 * Checks how the data engine turns an error code and a set of names into a thrown
 * ELEDRAEngineError. A raise replaces the engine's error context, and the exception carries the
 * code, names and message text, so it can still be read after it has been caught and copied. An
 * operating system or socket error stored on the engine beforehand is picked up by the next raise.
 * The last tests cover the engine instance itself: one at a time, and messages built without one.
 */
#include "dbengine/core/engine/engine_error.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "platform/classlib/database_error.h"

namespace {

using dbe::ELEDRAEngineError;
using dbe::TDataEngine;
using dbe::TErrorNames;

class EngineErrorTest : public ::testing::Test {
 protected:
  TDataEngine& engine() { return instance_.DataEngine(); }

  // Raises through the engine and hands back the exception it produced.
  ELEDRAEngineError Raise(dbe::TErrorCode code, const TErrorNames& names = {}) {
    // Nothing follows the catch, so this relies on RaiseError not returning normally. The
    // exception is returned as a copy, which stays valid once the handler is left.
    try {
      engine().RaiseError(code, names);
    } catch (const ELEDRAEngineError& error) {
      return error;
    }
  }

  // Built and destroyed with the fixture for each test, so error state from one test does not
  // reach the next and the rule of one instance at a time holds.
  dbe::TEngineInstance instance_;
};

TEST_F(EngineErrorTest, RaisedErrorCarriesCodeTextAndTable) {
  const ELEDRAEngineError error = Raise(dbe::LEDRA_NOCURRREC, {.TableName = "ClipTable"});
  // The number is written out so that a changed code value fails here; the same number also
  // appears in the message and in the engine's context.
  EXPECT_EQ(error.ErrorCode(), 8709);
  EXPECT_STREQ(error.what(), "LEDRA Engine Error # 8709 No current record in the table 'ClipTable'");
  EXPECT_EQ(error.ErrorTableName(), "ClipTable");
  EXPECT_EQ(engine().ErrorContext().ErrorCode, 8709);
}

TEST_F(EngineErrorTest, IsCaughtAsTheClassLibrarysDatabaseError) {
  // Code that only knows the class library can catch engine errors by this base class.
  EXPECT_THROW(engine().RaiseError(dbe::LEDRA_TABLEEXISTS, {.TableName = "T"}),
               classlib::EDatabaseError);
}

TEST_F(EngineErrorTest, CopiesTheWholeContext) {
  // Set before the raise, the socket error comes back as the auxiliary code, while the operating
  // system code stays 0 because none was pending.
  engine().LastSocketError = 10054;
  const ELEDRAEngineError error = Raise(dbe::LEDRA_REMOTENODBUSER,
                                        {.RemoteHost = "host",
                                         .UserName = "user",
                                         .DatabaseName = "db",
                                         .TableName = "table",
                                         .FieldName = "field",
                                         .IndexName = "index",
                                         .Message = "detail",
                                         .ProcedureName = "proc",
                                         .EventName = "event",
                                         .Line = 7,
                                         .Column = 9});
  EXPECT_EQ(error.ErrorRemoteName(), "host");
  EXPECT_EQ(error.ErrorUserName(), "user");
  EXPECT_EQ(error.ErrorDatabaseName(), "db");
  EXPECT_EQ(error.ErrorTableName(), "table");
  EXPECT_EQ(error.ErrorFieldName(), "field");
  EXPECT_EQ(error.ErrorIndexName(), "index");
  EXPECT_EQ(error.ErrorMessage(), "detail");
  EXPECT_EQ(error.ErrorProcedureName(), "proc");
  EXPECT_EQ(error.ErrorEventName(), "event");
  EXPECT_EQ(error.ErrorLine(), 7);
  EXPECT_EQ(error.ErrorColumn(), 9);
  EXPECT_EQ(error.ErrorOSCode(), 0);
  EXPECT_EQ(error.ErrorAuxCode(), 10054);
  // The text for this code uses just the user, database and host names; the other names are
  // reachable only through the accessors above.
  EXPECT_STREQ(error.what(),
               "LEDRA Engine Error # 11297 The database user 'user' does not exist for the "
               "database 'db' on the database server at 'host'");
}

TEST_F(EngineErrorTest, PendingOperatingSystemErrorIsConsumedByTheNextRaise) {
  // The first raise puts 11013 into both the exception and its text and resets the field to 0. The
  // second raise of the same code therefore reports 0 instead of repeating a stale error.
  engine().LastOSError = 11013;
  const ELEDRAEngineError first = Raise(dbe::LEDRA_OSUNKNOWN, {.TableName = "a.dat"});
  EXPECT_EQ(first.ErrorOSCode(), 11013);
  EXPECT_STREQ(first.what(),
               "LEDRA Engine Error # 11047 An unknown operating system error 11013 occurred with "
               "the table or backup file 'a.dat'");
  EXPECT_EQ(engine().LastOSError, 0u);
  EXPECT_EQ(engine().LastSocketError, 0);

  const ELEDRAEngineError second = Raise(dbe::LEDRA_OSUNKNOWN, {.TableName = "a.dat"});
  EXPECT_EQ(second.ErrorOSCode(), 0);
  EXPECT_STREQ(second.what(),
               "LEDRA Engine Error # 11047 An unknown operating system error 0 occurred with the "
               "table or backup file 'a.dat'");
}

TEST_F(EngineErrorTest, ARaiseClearsTheNamesOfTheLastOne) {
  // Called only to leave "T" and "I" in the context. The next raise passes no names, and its text
  // would not show leftovers, so the accessors are checked as well.
  Raise(dbe::LEDRA_KEYVIOL, {.TableName = "T", .IndexName = "I"});
  const ELEDRAEngineError error = Raise(dbe::LEDRA_COMPRESS);
  EXPECT_EQ(error.ErrorTableName(), "");
  EXPECT_EQ(error.ErrorIndexName(), "");
  EXPECT_STREQ(error.what(), "LEDRA Engine Error # 15001 Error compressing data");
}

TEST_F(EngineErrorTest, UnknownCodesStillRaise) {
  // An unlisted code keeps its number and gets a general text.
  const ELEDRAEngineError error = Raise(4242);
  EXPECT_EQ(error.ErrorCode(), 4242);
  EXPECT_STREQ(error.what(), "LEDRA Engine Error # 4242 An unknown error occurred");
}

TEST_F(EngineErrorTest, GetErrorCodeOfOtherExceptionsIsOSUnknown) {
  // Only an engine error carries a code. Even its base class EDatabaseError falls back to
  // LEDRA_OSUNKNOWN, just like an unrelated exception.
  EXPECT_EQ(TDataEngine::GetErrorCode(Raise(dbe::LEDRA_BOF)), dbe::LEDRA_BOF);
  EXPECT_EQ(TDataEngine::GetErrorCode(std::bad_alloc()), dbe::LEDRA_OSUNKNOWN);
  EXPECT_EQ(TDataEngine::GetErrorCode(classlib::EDatabaseError("x")), dbe::LEDRA_OSUNKNOWN);
}

TEST_F(EngineErrorTest, ClearErrorContextEmptiesEverything) {
  // Fills the context without throwing. GetErrorMessage then gives the bare text, without the
  // "LEDRA Engine Error #" prefix that what() has.
  engine().SetErrorContext(dbe::LEDRA_READERR, 5, 6, {.TableName = "t", .Line = 1, .Column = 2});
  EXPECT_EQ(engine().GetErrorMessage(dbe::LEDRA_READERR),
            "Error reading from the table or backup file 't'");
  engine().ClearErrorContext();
  const dbe::TErrorContext& context = engine().ErrorContext();
  EXPECT_EQ(context.ErrorCode, 0);
  EXPECT_EQ(context.ErrorOSCode, 0);
  EXPECT_EQ(context.ErrorSocketCode, 0);
  EXPECT_EQ(context.Names.TableName, "");
  EXPECT_EQ(context.Names.Line, 0);
  EXPECT_EQ(context.Names.Column, 0);
}

TEST_F(EngineErrorTest, AHolderOfTheContextLockMayRaise) {
  // The raise happens on the thread that already holds the lock, so it must not wait for that
  // lock, or the test would hang. The caller still owes its own unlock after the exception.
  engine().LockErrorContext();
  EXPECT_THROW(engine().RaiseError(dbe::LEDRA_EOF, {.TableName = "T"}), ELEDRAEngineError);
  engine().UnlockErrorContext();
}

TEST_F(EngineErrorTest, ThreadsRaisingAtOnceNeverMixTheirNames) {
  auto raise_many = [this](const std::string& table, int* mixed) {
    for (int i = 0; i < 500; ++i) {
      try {
        engine().RaiseError(dbe::LEDRA_BOF, {.TableName = table});
      } catch (const ELEDRAEngineError& error) {
        // Checks the copied name and the finished text separately, since either could pick up the
        // other thread's table if filling the context and building the exception were not one
        // step.
        if (error.ErrorTableName() != table ||
            std::string(error.what()).find("'" + table + "'") == std::string::npos) {
          ++*mixed;
        }
      }
    }
  };
  int mixed_a = 0;
  int mixed_b = 0;
  // Each thread counts in its own variable, so no lock is needed; the counts are read only after
  // both joins.
  std::thread a(raise_many, "TableA", &mixed_a);
  std::thread b(raise_many, "TableB", &mixed_b);
  a.join();
  b.join();
  EXPECT_EQ(mixed_a + mixed_b, 0);
}

TEST(EngineInstance, OneAtATimeAndGoneWhenFreed) {
  EXPECT_EQ(dbe::GetEngineInstance(), nullptr);
  {
    dbe::TEngineInstance instance;
    EXPECT_EQ(dbe::GetEngineInstance(), &instance);
    // The failed second constructor must leave the first instance registered, which the next line
    // checks.
    EXPECT_THROW(dbe::TEngineInstance second, std::logic_error);
    EXPECT_EQ(dbe::GetEngineInstance(), &instance);
  }
  EXPECT_EQ(dbe::GetEngineInstance(), nullptr);
}

TEST(EngineInstance, WithoutAnEngineTheMessageHasAnEmptyContext) {
  // Constructed directly with no engine alive, so there is no context to read and the table name
  // in the text comes out as empty quotes.
  const ELEDRAEngineError error(dbe::LEDRA_BOF);
  EXPECT_STREQ(error.what(), "LEDRA Engine Error # 8705 Beginning of table '' unexpectedly encountered");
}

}  // namespace

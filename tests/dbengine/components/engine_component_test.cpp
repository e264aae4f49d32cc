// The engine-wide settings through engine components: setter clamps, the active guard, shared
// settings, the session registry, SQL literals, and the unit's default engine and session.
#include <functional>
#include <string>

#include "component_fixture.h"

namespace dbc {
namespace {

// Each row stores one value and reads back what the setting kept. Buffer sizes and counts below
// their floor are raised to it, so 1000 becomes 32768 while 40000 passes unchanged. The filter
// threshold works differently: 150 is not cut down to 100 but reads back as 1. A lock count of 0
// likewise reads back as 100.
TEST_F(ComponentTest, SetterClampsAndIgnoredValues) {
  TLEDRAEngineInstance& s = GetDefaultEngine()->Settings();
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<long()> read;
    long expected;
  } cases[] = {
      {"index buffer size", [&] { s.SetMaxTableIndexBufferSize(1000); },
       [&] { return s.MaxTableIndexBufferSize(); }, 32768},
      {"index buffer size above the floor", [&] { s.SetMaxTableIndexBufferSize(40000); },
       [&] { return s.MaxTableIndexBufferSize(); }, 40000},
      {"data buffer size", [&] { s.SetMaxTableDataBufferSize(100); },
       [&] { return s.MaxTableDataBufferSize(); }, 8192},
      {"data buffer count", [&] { s.SetMaxTableDataBufferCount(1); },
       [&] { return s.MaxTableDataBufferCount(); }, 16},
      {"index buffer count", [&] { s.SetMaxTableIndexBufferCount(0); },
       [&] { return s.MaxTableIndexBufferCount(); }, 8},
      {"BLOB buffer size", [&] { s.SetMaxTableBlobBufferSize(0); },
       [&] { return s.MaxTableBlobBufferSize(); }, 8192},
      {"BLOB buffer count", [&] { s.SetMaxTableBlobBufferCount(0); },
       [&] { return s.MaxTableBlobBufferCount(); }, 32},
      {"filter threshold above 100", [&] { s.SetTableFilterIndexThreshhold(150); },
       [&] { return s.TableFilterIndexThreshhold(); }, 1},
      {"filter threshold 100", [&] { s.SetTableFilterIndexThreshhold(100); },
       [&] { return s.TableFilterIndexThreshhold(); }, 100},
      {"max read locks 0", [&] { s.SetTableMaxReadLockCount(0); },
       [&] { return s.TableMaxReadLockCount(); }, 100},
      {"max read locks 7", [&] { s.SetTableMaxReadLockCount(7); },
       [&] { return s.TableMaxReadLockCount(); }, 7},
  };
  // Row order matters for the check after the loop. The last row leaves 7 in the settings and
  // nothing resets it, so a row added below it would change what the engine core is expected to
  // hold.
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Without this reset a value stored by the previous row could carry over into the next one.
    s.ResetDefaults();
    row.set();
    EXPECT_EQ(row.read(), row.expected);
  }
  // The engine core works with the stored values.
  EXPECT_EQ(s.DataEngine().MaxReadLockCount, 7);
}

TEST_F(ComponentTest, ExtensionsGetALeadingPeriod) {
  TLEDRAEngineInstance& s = GetDefaultEngine()->Settings();
  // A name without a period gets one in front, and one that already has it is stored unchanged, so
  // the period is not doubled.
  s.SetTableDataExtension("dattemp");
  EXPECT_EQ(s.TableDataExtension(), ".dattemp");
  s.SetTableDataExtension(".dx");
  EXPECT_EQ(s.TableDataExtension(), ".dx");
  EXPECT_EQ(s.DataEngine().DataExtension, ".dx");
  // The empty extension is refused before anything is stored; the check below still finds ".dx".
  EXPECT_THROW(s.SetTableDataExtension(""), classlib::EDatabaseError);
  EXPECT_EQ(s.TableDataExtension(), ".dx");
}

TEST_F(ComponentTest, SettingsAreGuardedWhileTheEngineRuns) {
  TLEDRAEngine second;
  TLEDRAEngine& first = *GetDefaultEngine();
  first.Settings().SetLockFileName("other.lck");
  // Both components stand for one engine: a value set through the first is read through the
  // second.
  EXPECT_EQ(second.Settings().LockFileName(), "other.lck");
  // Starting the engine through one component makes the other report itself active too, and from
  // here on the guard applies to both.
  second.SetActive(true);
  EXPECT_TRUE(first.Active());
  first.Settings().SetLockFileName("other.lck");  // unchanged: allowed
  try {
    // A differing value is refused, unlike the unchanged one above. The try block is there to
    // compare the message, and ADD_FAILURE catches the case where nothing is thrown.
    first.Settings().SetLockFileName("third.lck");
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Cannot perform this operation when the engine is active");
  }
  EXPECT_EQ(first.Settings().LockFileName(), "other.lck");
  EXPECT_THROW(first.Settings().SetMaxTableIndexBufferSize(1000), classlib::EDatabaseError);
  first.Settings().SetFilterRecordCounts(false);  // the datasets' setting is free
  EXPECT_FALSE(second.Settings().FilterRecordCounts());
  // The unit's default engine component and the local one.
  EXPECT_EQ(TLEDRAEngine::ComponentCount(), 2);
}

TEST_F(ComponentTest, FreeingAnotherEngineComponentLeavesTheEngineRunning) {
  {
    // The inner block destroys this component while it is active. The engine has to keep running
    // for the default component, with the count back at 1.
    TLEDRAEngine form_engine;
    form_engine.SetActive(true);
  }
  EXPECT_TRUE(GetDefaultEngine()->Active());
  EXPECT_EQ(TLEDRAEngine::ComponentCount(), 1);
}

TEST_F(ComponentTest, StreamedActiveStartsTheEngineInLoaded) {
  TLEDRAEngine form_engine;
  form_engine.BeginLoading();
  // Between BeginLoading and Loaded the request is only remembered. Loaded carries it out, so the
  // engine does not start while the component is still being read in.
  form_engine.SetActive(true);
  EXPECT_FALSE(form_engine.Active());
  form_engine.Loaded();
  EXPECT_TRUE(form_engine.Active());
}

TEST_F(ComponentTest, NoBuiltInServerPasswords) {
  const auto& server = GetDefaultEngine()->Settings().ServerSettings();
  EXPECT_TRUE(server.ServerEncryptionPassword.empty());
  EXPECT_TRUE(server.ServerConfigPassword.empty());
  EXPECT_EQ(server.ServerName, "DBSRVR");
}

TEST_F(ComponentTest, EngineVersionIsFixed) {
  TLEDRAEngine& engine = *GetDefaultEngine();
  // The setter accepts the text and drops it without an error; the getter keeps returning the
  // built-in version.
  engine.SetEngineVersion("1.0");
  EXPECT_EQ(engine.EngineVersion(), "4.30 Build 7");
}

TEST_F(ComponentTest, SqlLiterals) {
  // A control character cannot stay inside the quotes, so the literal is closed, the tab is added
  // as its character code #9, and a new literal is opened. A quote inside the text is doubled, and
  // empty text still gives a pair of quotes.
  EXPECT_EQ(TLEDRAEngine::QuoteSQLString("a\tb"), "'a'+#9+'b'");
  EXPECT_EQ(TLEDRAEngine::QuoteSQLString("it's"), "'it''s'");
  EXPECT_EQ(TLEDRAEngine::QuoteSQLString(""), "''");
  EXPECT_FALSE(TLEDRAEngine::DateTimeToSQLStr(46368.5, false).empty());
}

TEST_F(ComponentTest, TheUnitsDefaultSession) {
  TLEDRAEngineInstance& s = GetDefaultEngine()->Settings();
  ASSERT_NE(GetDefaultSession(), nullptr);
  EXPECT_EQ(GetDefaultSession()->SessionName(), "Default");
  // The lookup ignores case, and an empty name stands for the default session.
  EXPECT_EQ(s.FindSession("default"), GetDefaultSession());
  EXPECT_EQ(s.FindSession(""), GetDefaultSession());
  EXPECT_EQ(s.Sessions().front(), GetDefaultSession());
  // FindSession answers an unknown name with null, while GetSession throws and puts the name in
  // the message.
  EXPECT_EQ(s.FindSession("nope"), nullptr);
  try {
    s.GetSession("nope");
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Session name 'nope' is not valid");
  }
}

TEST_F(ComponentTest, SessionNumbersReuseTheLowestFree) {
  TLEDRAEngineInstance& s = GetDefaultEngine()->Settings();
  EXPECT_EQ(s.AllocateSessionNumber(), 0);
  EXPECT_EQ(s.AllocateSessionNumber(), 1);
  EXPECT_EQ(s.AllocateSessionNumber(), 2);
  // Releasing 1 opens a gap between 0 and 2. Releasing -1 has no effect, so the next number handed
  // out is 1, and the one after that is 3, because 0 to 2 are in use again.
  s.ReleaseSessionNumber(1);
  s.ReleaseSessionNumber(-1);
  EXPECT_EQ(s.AllocateSessionNumber(), 1);
  EXPECT_EQ(s.AllocateSessionNumber(), 3);
}

// A plain TEST, because the case starts and ends the unit itself. The session is declared outside
// the block so that it outlives the unit it was registered with.
TEST(ComponentUnitTest, EndStopsTheEngineAndOutlivingSessionsLoseTheirRegistry) {
  std::unique_ptr<TLEDRASession> survivor;
  {
    TComponentUnit unit;
    survivor = std::make_unique<TLEDRASession>();
    survivor->SetSessionName("Mine");
    survivor->SetActive(true);
    EXPECT_TRUE(GetDefaultSession()->Active());  // activated first
  }
  EXPECT_EQ(GetDefaultEngine(), nullptr);
  EXPECT_EQ(GetLEDRAEngineInstance(), nullptr);
  // Ending the unit closed the session, and with no engine left it cannot be activated again.
  EXPECT_FALSE(survivor->Active());
  EXPECT_THROW(survivor->SetActive(true), classlib::EDatabaseError);
  // Destroying the session must work although its registry is already gone. It happens before the
  // second unit starts, so the old session does not meet the new engine.
  survivor.reset();
  TComponentUnit again;  // a second unit may start afterwards
  EXPECT_EQ(GetDefaultSession()->SessionName(), "Default");
}

}  // namespace
}  // namespace dbc

// The session component: setting rules, names, activation order, temporary databases.
#include <string>

#include "component_fixture.h"
#include "dbengine/core/engine/data_directory.h"

namespace dbc {
namespace {

// Takes sessions through settings, activation and shutdown, together with the default engine, the
// default session and the databases that hang on them. Activating a session brings the default
// engine and default session up with it, and stopping the engine takes both sessions down. A
// session also lists its databases, both components tied to it and temporary ones that
// OpenDatabase() makes for a folder and counts the uses of.
TEST_F(ComponentTest, SessionSettingRules) {
  TLEDRASession session;
  // None of these three setters throws for a value it does not take: 101 steps read back as 20, a
  // timeout of 10 as 60 and a ping interval of 5 as 30.
  session.SetProgressSteps(101);
  EXPECT_EQ(session.ProgressSteps(), 20);
  session.SetRemoteTimeout(10);
  EXPECT_EQ(session.RemoteTimeout(), 60);
  session.SetRemotePingInterval(5);
  EXPECT_EQ(session.RemotePingInterval(), 30);
  session.SetSessionName("Work");
  session.SetActive(true);
  // Lock settings may change while the session is active and reach the engine session at once,
  // unlike the port and the name below.
  session.SetLockProtocol(lpOptimistic);
  EXPECT_EQ(session.EngineSession()->LockProtocol(), lpOptimistic);
  session.SetLockRetryCount(3);
  EXPECT_EQ(session.EngineSession()->LockRetryCount(), 3);
  session.SetRemotePort(12005);  // unchanged: allowed
  try {
    session.SetRemotePort(1);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Cannot perform this operation on an active session");
  }
  EXPECT_THROW(session.SetSessionName("Other"), classlib::EDatabaseError);
}

TEST_F(ComponentTest, SessionNamesAreUniqueWithoutRegardToCase) {
  TLEDRASession first;
  TLEDRASession second;
  first.SetSessionName("Clips");
  try {
    second.SetSessionName("CLIPS");
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Session name 'CLIPS' already exists");
  }
  TLEDRASession unnamed;
  try {
    unnamed.SetActive(true);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Session name is missing");
  }
  EXPECT_FALSE(unnamed.Active());
}

TEST_F(ComponentTest, ActivatingASessionStartsTheEngineAndTheDefaultSessionFirst) {
  std::vector<std::string> order;
  GetDefaultSession()->OnStartup = [&](TLEDRASession&) { order.push_back("default"); };
  TLEDRASession session;
  session.SetSessionName("Work");
  session.OnStartup = [&](TLEDRASession&) { order.push_back("work"); };
  session.SetActive(true);
  EXPECT_TRUE(GetDefaultEngine()->Active());
  EXPECT_TRUE(GetDefaultSession()->Active());
  // The session being activated reports its startup before the default session does, although both
  // are active once SetActive() returns.
  EXPECT_EQ(order, (std::vector<std::string>{"work", "default"}));
  EXPECT_EQ(session.EngineSession()->Name, "Work_-1");
  GetDefaultEngine()->SetActive(false);
  EXPECT_FALSE(session.Active());
  EXPECT_FALSE(GetDefaultSession()->Active());
}

TEST_F(ComponentTest, AutomaticSessionNames) {
  classlib::TComponent form;
  TLEDRASession session(&form);
  // The automatic name is built from the component's name, LEDRASession1 giving LEDRASession1_1,
  // so the component is named first.
  session.SetName("LEDRASession1");
  session.SetAutoSessionName(true);
  EXPECT_EQ(session.SessionName(), "LEDRASession1_1");
  EXPECT_THROW(session.SetSessionName("x"), classlib::EDatabaseError);
  try {
    // The second session has the same owner, and the refusal already comes from its constructor.
    TLEDRASession another(&form);
    ADD_FAILURE() << "no error";
  } catch (const classlib::EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "This auto-session already exists");
  }
}

TEST_F(ComponentTest, OpenDatabaseByFolderMakesATemporaryDatabase) {
  TLEDRASession session;
  session.SetSessionName("Work");
  // Without kept connections a temporary database goes with its last use. Two opens need two
  // closes: after the first it is still listed, after the second the list is empty and the
  // reference must not be used again.
  session.KeepConnections = false;
  TLEDRADatabase& database = session.OpenDatabase(folder_.str());
  EXPECT_TRUE(database.Temporary());
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.Directory(), folder_.str());
  EXPECT_EQ(database.Handle()->GetPath(), folder_.str());
  EXPECT_EQ(&session.OpenDatabase(folder_.str()), &database);
  EXPECT_EQ(database.UseCount(), 2);
  session.CloseDatabase(database);
  ASSERT_EQ(session.Databases().size(), 1u);
  session.CloseDatabase(database);
  EXPECT_TRUE(session.Databases().empty());
}

TEST_F(ComponentTest, StoppingASessionClosesItsDatabases) {
  TLEDRASession session;
  session.SetSessionName("Work");
  // Declared after its session, so it is destroyed before it.
  TLEDRADatabase database(&session);
  database.SetDatabaseName("Clips");
  database.SetDirectory(folder_.str());
  database.Open();
  // The folder is the same as that of Clips, but asking by path still makes a second, temporary
  // database.
  TLEDRADatabase& temporary = session.OpenDatabase(folder_ / "");
  EXPECT_TRUE(temporary.Connected());
  session.SetActive(false);
  EXPECT_FALSE(database.Connected());
  EXPECT_EQ(session.Databases().size(), 1u);  // the temporary one is gone
}

}  // namespace
}  // namespace dbc

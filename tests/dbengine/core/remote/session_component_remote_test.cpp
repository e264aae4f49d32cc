// The session component's remote start and stop against the test server: connect, login
// (through the login event when the stored names are refused), session settings, logout.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dbengine/components/component_unit.h"
#include "dbengine/components/session_component.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine.h"
#include "server/test_server.h"
#include "support/temp_dir.h"

namespace dbc {
namespace {

// The server listens from the constructor on, in a temporary folder of the test's own. The session
// is set up but not started and has no password yet, so each test sets one before SetActive.
class SessionComponentRemoteTest : public ::testing::Test {
 protected:
  SessionComponentRemoteTest() {
    server_ = std::make_unique<dbe::TTestServer>(dbe::Engine(),
                                                 dbe::TTestServerOptions{.Folder = folder_.str() + "/"});
    session_.SetSessionName("Remote");
    session_.SetSessionType(stRemote);
    session_.SetRemotePort(server_->Port());
    session_.SetRemoteUser("user");
  }
  ~SessionComponentRemoteTest() override { session_.SetActive(false); }

  TComponentUnit unit_;
  testing_support::TempDir folder_;
  std::unique_ptr<dbe::TTestServer> server_;
  // Members are destroyed in reverse order, so the session goes before the server and the server
  // before the folder it serves.
  TLEDRASession session_;
};

TEST_F(SessionComponentRemoteTest, StartingConnectsLogsInAndSendsTheSettingsStoppingLogsOut) {
  session_.SetRemotePassword("secret");
  session_.SetActive(true);
  dbe::TDataSession& engine_session = *session_.EngineSession();
  EXPECT_TRUE(engine_session.LoggedIn());
  EXPECT_EQ(server_->RequestCount(dbe::REQUEST_SESSIONPARAMS), 1);
  EXPECT_EQ(engine_session.RemoteEncryptionPassword(),
            dbe::Engine().DefaultRemoteEncryptionPassword);
  session_.SetActive(false);
  // The server does not answer a logout, so stopping can return before the request has been
  // counted. The loop waits up to 50 times 20 ms, one second, and the check after it decides.
  for (int i = 0; i < 50 && server_->RequestCount(dbe::REQUEST_LOGOUT) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(server_->RequestCount(dbe::REQUEST_LOGOUT), 1);
}

TEST_F(SessionComponentRemoteTest, TheLoginEventAnswersARefusedLogin) {
  session_.SetRemotePassword("wrong");
  int asked = 0;
  session_.OnRemoteLogin = [&](TLEDRASession&, std::string& user, std::string& password,
                               bool& keep_going) {
    ++asked;
    user = "user";
    password = "secret";
    keep_going = true;
  };
  session_.SetActive(true);
  EXPECT_EQ(asked, 1);
  // The server counts a login before it checks it: the stored password makes the first, the
  // event's answer the second.
  EXPECT_EQ(server_->LoginAttempts(), 2);
  EXPECT_TRUE(session_.EngineSession()->LoggedIn());
}

TEST_F(SessionComponentRemoteTest, ARefusedLoginLeavesTheSessionInactive) {
  session_.SetRemotePassword("wrong");
  // No login event is set here, so the refusal has nothing to answer it and comes out as an
  // exception.
  EXPECT_THROW(session_.SetActive(true), std::exception);
  EXPECT_FALSE(session_.Active());
}

}  // namespace
}  // namespace dbc

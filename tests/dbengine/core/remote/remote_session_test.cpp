// A remote session against the test server: connect, login, session parameters, directories,
// transactions, backup, callbacks, pings and reconnects.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "remote_session_fixture.h"

namespace dbe {
namespace {

// Drives a remote session through its life against the test server and checks both ends: the
// session's own state and error codes on one side, the server's count of received requests on the
// other. Those counts show what a result cannot, such as a setting that was not sent again or a
// failed request that was not repeated. Callbacks get their state through an untyped pointer to a
// local of the test. Most tests reach the server through OpenRemote, which connects and logs in as
// needed.
TEST_F(RemoteSessionTest, ConnectsLogsInAndSendsTheSessionParameters) {
  session_.Connect();
  session_.Login();
  session_.SendSessionParams();
  EXPECT_TRUE(session_.Connected());
  EXPECT_TRUE(session_.LoggedIn());
  EXPECT_NE(session_.ServerSessionId, 0);
  EXPECT_EQ(session_.ServerVersion, 43000);
  EXPECT_EQ(server_->RequestCount(REQUEST_SESSIONPARAMS), 1);
  // A changed setting of a logged-in session goes to the server at once.
  session_.SetLockWaitTime(250);
  EXPECT_EQ(server_->RequestCount(REQUEST_SESSIONPARAMS), 2);
  // Setting the value it already has sends nothing, so the count stays at 2.
  session_.SetLockWaitTime(250);
  EXPECT_EQ(server_->RequestCount(REQUEST_SESSIONPARAMS), 2);
  session_.Logout();
  EXPECT_FALSE(session_.Connected());
  EXPECT_FALSE(session_.LoggedIn());
}

TEST_F(RemoteSessionTest, DirectoryRequestsAnswerFromTheServedFolder) {
  TDataDirectory& directory = OpenRemote();
  EXPECT_NE(directory.RemoteHandle, 0u);
  EXPECT_EQ(directory.GetPath(), "Remote");
  std::vector<std::string> names;
  directory.GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Clips"});
  EXPECT_TRUE(directory.TableExists("Clips", false, false));
  EXPECT_FALSE(directory.TableExists("Missing", false, false));
  // The same database again is the same directory.
  EXPECT_EQ(&OpenRemote(), &directory);
  // Opening a directory twice hands out one object with a raised use count.
  EXPECT_EQ(directory.UseCount, 2);
  EXPECT_EQ(CodeOf([&] { session_.OpenDirectory("Elsewhere", "", 0, false, false); }),
            LEDRA_REMOTEUNKNOWN);
}

TEST_F(RemoteSessionTest, TransactionsRunOnTheServer) {
  TDataDirectory& directory = OpenRemote();
  directory.StartTransaction(false);
  EXPECT_TRUE(directory.InTransaction);
  directory.CommitTransaction(true, true, false);
  EXPECT_FALSE(directory.InTransaction);
  // Naming tables makes the transaction a limited one, which the directory shows in
  // LimitedTransaction.
  directory.StartTransaction(false, {"Clips"});
  EXPECT_TRUE(directory.LimitedTransaction);
  directory.RollbackTransaction(false);
  EXPECT_FALSE(directory.InTransaction);
  // Counted before the refused start below, so the numbers cover just the two transactions that
  // ran: two starts, one commit and one rollback.
  EXPECT_EQ(server_->RequestCount(REQUEST_STARTTRANS), 2);
  EXPECT_EQ(server_->RequestCount(REQUEST_COMMITTRANS), 1);
  EXPECT_EQ(server_->RequestCount(REQUEST_ROLLBACKTRANS), 1);
  // A list naming a table the server does not have fails there and leaves no transaction.
  EXPECT_NE(CodeOf([&] { directory.StartTransaction(false, {"Missing"}); }), 0);
  EXPECT_FALSE(directory.InTransaction);
}

struct BackupEvents {
  std::vector<std::string> log;
  std::vector<std::int32_t> percents;
};

// The pointer comes back as it was registered, so SetLogCallback and SetProgressCallback must both
// be given a BackupEvents.
void RecordLog(void* user_data, const std::string& text) {
  static_cast<BackupEvents*>(user_data)->log.push_back(text);
}
void RecordProgress(void* user_data, const std::string&, std::int32_t percent) {
  static_cast<BackupEvents*>(user_data)->percents.push_back(percent);
}

TEST_F(RemoteSessionTest, BackupAndRestoreRunOnTheServerAndReportThroughCallbacks) {
  TDataDirectory& directory = OpenRemote();
  BackupEvents events;
  directory.SetLogCallback(&events, &RecordLog);
  directory.SetProgressCallback(&events, &RecordProgress);
  const std::string backup = dir_ / "clips.bkp";
  ASSERT_TRUE(directory.Backup(backup, "nightly", {"Clips"}, 6, true, true));
  EXPECT_FALSE(events.log.empty());
  EXPECT_FALSE(events.percents.empty());
  std::string description;
  double when = 0;
  std::vector<std::string> names;
  ASSERT_TRUE(directory.GetBackupInfo(backup, description, when, names));
  EXPECT_EQ(description, "nightly");
  EXPECT_GT(when, 0);
  EXPECT_EQ(names, std::vector<std::string>{"Clips"});
  EXPECT_TRUE(directory.Restore(backup, {"Clips"}, false, true));
  // A backup that does not exist is answered with false and not with an error.
  EXPECT_FALSE(directory.GetBackupInfo(dir_ / "missing.bkp", description, when, names));
}

// Shared by the login tests: asked counts the callback's calls, and answer is what the callback
// returns, where false gives up the login.
struct LoginScript {
  std::int32_t asked = 0;
  bool answer = true;
};

// Hands back a wrong password whatever the script says, so a login that relies on this callback
// cannot succeed.
bool AnswerLogin(void* user_data, std::string& user, std::string& password) {
  auto& script = *static_cast<LoginScript*>(user_data);
  ++script.asked;
  user = "user";
  password = "wrong";
  return script.answer;
}

// The session's own wrong password makes attempt one, and the callback's two answers make attempts
// two and three. The third refusal raises at once, which is why three attempts go with two
// questions.
TEST_F(RemoteSessionTest, TheThirdRefusedLoginRaisesWithoutAskingAgain) {
  LoginScript script;
  session_.SetLoginCallback(&script, &AnswerLogin);
  session_.RemotePassword = "wrong";
  session_.Connect();
  EXPECT_EQ(CodeOf([&] { session_.Login(); }), LEDRA_REMOTEINVLOGIN);
  EXPECT_EQ(server_->LoginAttempts(), 3);
  EXPECT_EQ(script.asked, 2);
  EXPECT_FALSE(session_.Connected());
  EXPECT_FALSE(session_.LoggedIn());
}

// With an empty password and no callback there is nothing to send, so the login fails without an
// attempt reaching the server. A callback that returns false ends the same way after one question,
// even though it filled in a user and password.
TEST_F(RemoteSessionTest, LoginWithoutLoginDataOrWithARefusingCallbackGivesUp) {
  session_.RemotePassword.clear();
  session_.Connect();
  EXPECT_EQ(CodeOf([&] { session_.Login(); }), LEDRA_REMOTEINVLOGIN);
  EXPECT_EQ(server_->LoginAttempts(), 0);

  LoginScript script{.answer = false};
  session_.SetLoginCallback(&script, &AnswerLogin);
  session_.Connect();
  EXPECT_EQ(CodeOf([&] { session_.Login(); }), LEDRA_REMOTEINVLOGIN);
  EXPECT_EQ(script.asked, 1);
  EXPECT_EQ(server_->LoginAttempts(), 0);
}

TEST_F(RemoteSessionTest, EncryptedSessionsWorkWithTheSameKeyOnBothEnds) {
  // Switched on before OpenRemote, which is the first call here to connect. Neither end names a
  // key, so both use the default.
  session_.SetRemoteEncryption(true);
  std::vector<std::string> names;
  OpenRemote().GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Clips"});
}

TEST_F(RemoteSessionTest, AServerThatRequiresEncryptionRefusesAPlainSession) {
  StartServer({.RequireEncryption = true});
  // The refusal comes at Connect, before login data is sent.
  EXPECT_EQ(CodeOf([&] { session_.Connect(); }), LEDRA_REMOTEENCRYPTREQ);
  EXPECT_FALSE(session_.Connected());
}

TEST_F(RemoteSessionTest, ADifferentKeyOnTheServerEndsTheSession) {
  StartServer({.EncryptionPassword = "server's own key"});
  session_.SetRemoteEncryption(true);
  session_.Connect();
  // The login block and the frame do not decrypt on the server: no login succeeds.
  EXPECT_NE(CodeOf([&] { session_.Login(); }), 0);
  EXPECT_FALSE(session_.LoggedIn());
}

TEST_F(RemoteSessionTest, TheDefaultKeyIsAnEngineSettingWithTheBuiltInDefault) {
  EXPECT_EQ(engine_.DefaultRemoteEncryptionPassword, "tambourelix");
  EXPECT_EQ(session_.RemoteEncryptionPassword(), "tambourelix");
  engine_.DefaultRemoteEncryptionPassword = "site key";
  // A session takes the default key when it is created, so the setting must change before this
  // line.
  TDataSession& later = *engine_.CreateSession();
  EXPECT_EQ(later.RemoteEncryptionPassword(), "site key");
  // Both ends set their own key: the session still works.
  StartServer({.EncryptionPassword = "site key"});
  // StartServer sets up session_ alone, so a second session needs its remote settings made by
  // hand.
  later.SetRemote(true);
  later.SetRemoteEncryption(true);
  later.RemotePort = server_->Port();
  later.RemoteUser = "user";
  later.RemotePassword = "secret";
  later.RemoteTimeout = 5;
  EXPECT_TRUE(later.OpenDirectory("Remote", "", 0, false, false)->TableExists("Clips", false, false));
}

TEST_F(RemoteSessionTest, AServerThatIsNotThereCannotBeReached) {
  // The port must be read while the server exists. Afterwards it is a port on which this test's
  // server no longer listens.
  const std::int32_t port = server_->Port();
  server_.reset();
  session_.RemotePort = port;
  EXPECT_EQ(CodeOf([&] { session_.Connect(); }), LEDRA_REMOTECONNECT);
  EXPECT_FALSE(session_.Connected());
}

// Each row damages one reply to a table request and names the error it must give. A second,
// undamaged request then shows that the session still works.
TEST_F(RemoteSessionTest, DamagedRepliesGiveTheirErrorsAndAreNeverSentTwice) {
  struct Case {
    const char* name;
    TReplyFault fault;
    TErrorCode code;
  };
  const Case cases[] = {
      {"closed mid-reply", TReplyFault::kCloseMidReply, LEDRA_REMOTECOMMLOST},
      {"digest of another signature", TReplyFault::kForeignDigest, LEDRA_REMOTECOMMLOST},
      {"2 GiB frame length", TReplyFault::kHugeFrameLength, LEDRA_REMOTECOMMLOST},
      {"value past the frame end", TReplyFault::kValuePastEnd, LEDRA_UNCOMPRESS},
      {"silent server", TReplyFault::kSilent, LEDRA_REMOTECOMMLOST},
  };
  // Shorter than the fixture's 5, because the silent server is noticed only when the wait runs
  // out.
  session_.RemoteTimeout = 1;
  TDataDirectory& directory = OpenRemote();
  // Running total of table requests the server should have seen. The first row takes it to 1 for
  // the damaged request and 2 for the good one, the second row to 3 and 4, and so on up to 10. A
  // silent resend would put the server's count ahead.
  std::int32_t sent = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The fault spoils a single reply, so it is set anew for each row.
    server_->SetFault(REQUEST_TABLEEXISTS, row.fault);
    EXPECT_EQ(CodeOf([&] { directory.TableExists("Clips", false, false); }), row.code);
    EXPECT_EQ(server_->RequestCount(REQUEST_TABLEEXISTS), ++sent);
    // The next request finds its way back (reconnecting where the connection went).
    EXPECT_TRUE(directory.TableExists("Clips", false, false));
    ++sent;
  }
}

// The request after the restart succeeds without the caller's help: one reconnect request goes out
// first, and the session keeps the id it had.
TEST_F(RemoteSessionTest, ARestartedServerIsReachedAgainUnderTheSameSession) {
  TDataDirectory& directory = OpenRemote();
  const std::int32_t id = session_.ServerSessionId;
  server_->Restart();
  EXPECT_TRUE(directory.TableExists("Clips", false, false));
  EXPECT_EQ(server_->RequestCount(REQUEST_RECONNECT), 1);
  EXPECT_EQ(session_.ServerSessionId, id);
}

TEST_F(RemoteSessionTest, AServerThatForgotTheSessionRefusesTheReconnect) {
  TDataDirectory& directory = OpenRemote();
  // The server is back but no longer knows the session's id, so the reconnect itself is refused
  // and the session ends up disconnected.
  server_->RestartForgettingSessions();
  EXPECT_EQ(CodeOf([&] { directory.TableExists("Clips", false, false); }), LEDRA_REMOTEUNKNOWN);
  EXPECT_FALSE(session_.Connected());
}

// Both answers go back through the references: do not keep trying, and do not ask again.
void StopReconnectingCallback(void*, bool& keep_going, bool& stop_asking) {
  keep_going = false;
  stop_asking = true;
}

TEST_F(RemoteSessionTest, AReconnectTheCallbackRefusesEndsInTheLostConnection) {
  TDataDirectory& directory = OpenRemote();
  session_.SetReconnectCallback(nullptr, &StopReconnectingCallback);
  server_->Restart();
  EXPECT_EQ(CodeOf([&] { directory.TableExists("Clips", false, false); }),
            LEDRA_REMOTECOMMLOST);
  // The callback is asked before a reconnect is sent, so a refusal leaves this count at 0.
  EXPECT_EQ(server_->RequestCount(REQUEST_RECONNECT), 0);
}

// Despite its name it stores a copy of the record, and the test reads the number from the vector's
// size.
void CountTrace(void* user_data, const TRemoteTraceRecord& record) {
  static_cast<std::vector<TRemoteTraceRecord>*>(user_data)->push_back(record);
}

TEST_F(RemoteSessionTest, TraceRecordsNameTheRequestsAndReplies) {
  std::vector<TRemoteTraceRecord> records;
  // Tracing is on before the first connection, so the connect event is the first record.
  session_.RemoteTrace = true;
  session_.SetTraceCallback(&records, &CountTrace);
  OpenRemote();
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front().EventType, TRemoteTraceEvent::Connect);
  const auto open = std::find_if(records.begin(), records.end(), [](const auto& record) {
    return record.EventType == TRemoteTraceEvent::Reply &&
           record.RequestCode == REQUEST_OPENDATADIR;
  });
  ASSERT_NE(open, records.end());
  EXPECT_EQ(open->RequestName, "REQUEST_OPENDATADIR");
  EXPECT_EQ(open->ReplyCode, 0);
  EXPECT_EQ(open->RemotePort, server_->Port());
  // The session outlives the local vector, so the callback is taken off before the vector goes.
  session_.SetTraceCallback(nullptr, nullptr);
}

TEST_F(RemoteSessionTest, PingsKeepTheConnectionAlive) {
  OpenRemote();
  session_.SetRemotePingInterval(1);
  session_.SetRemotePing(true);
  // Waits up to 40 times 100 ms, about four seconds, and stops at the first ping. A fixed sleep
  // would be slower or less reliable.
  for (int i = 0; i < 40 && server_->RequestCount(REQUEST_PING) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  session_.SetRemotePing(false);
  // More than one ping may have arrived before pinging was switched off, so the check is for at
  // least one.
  EXPECT_GE(server_->RequestCount(REQUEST_PING), 1);
  EXPECT_TRUE(OpenRemote().TableExists("Clips", false, false));
}

}  // namespace
}  // namespace dbe

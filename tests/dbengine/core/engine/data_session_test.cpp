/*
 * Checks a session as the engine's client sees it: its settings, its passwords, the directories it
 * opens and the callbacks it passes on. Passwords and directories are shared objects that are
 * found again by value, so the tests compare pointers to tell a reused object from a new one.
 * Directories are counted by their opens and freed at the last close, except for the unnamed
 * directory of the private folder, which is parked for the next open. The later tests cover the
 * server's callbacks and a remote session that has nothing to connect to.
 */
#include "dbengine/core/engine/data_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_directory_locks.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_table_locks.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/format/lock_file_layout.h"
#include "helper_process.h"
#include "support/temp_dir.h"

namespace {

using dbe::TDataPassword;
using dbe::TDataSession;

class DataSessionTest : public ::testing::Test {
 protected:
  dbe::TDataEngine& engine() { return instance_.DataEngine(); }
  TDataSession& session() { return *session_; }

  // The process's engine: raising reads its error context back.
  dbe::TEngineInstance instance_;
  // Declared after instance_ because members are initialised in that order and the engine must
  // exist before it can create a session. The engine owns the session, so the fixture does not
  // delete it.
  TDataSession* session_ = engine().CreateSession();
};

TEST_F(DataSessionTest, SettingsStartAtTheirDefaults) {
  EXPECT_EQ(session().ProgressSteps(), 20);
  EXPECT_FALSE(session().ForceBufferFlush());
  EXPECT_FALSE(session().StrictChangeDetection());
  EXPECT_EQ(session().LockRetryCount(), 15);
  EXPECT_EQ(session().LockWaitTime(), 100);
  EXPECT_EQ(session().LockProtocol(), dbe::lpPessimistic);
  EXPECT_FALSE(session().IsRemote());
  EXPECT_FALSE(session().LocalCall());
  EXPECT_FALSE(session().IsServerSession());
  EXPECT_EQ(session().PrivateDir(), dbe::GetTempDirectory());
  EXPECT_TRUE(session().Passwords().empty());
  EXPECT_TRUE(session().Directories().empty());
  EXPECT_EQ(session().RemoteEncryptionPassword(), "tambourelix");
  EXPECT_EQ(session().RemoteAddress, "127.0.0.1");
  EXPECT_EQ(session().RemotePort, 12005);
  EXPECT_EQ(session().RemoteCompression, 0);
}

TEST_F(DataSessionTest, SettersStoreTheirValues) {
  session().SetProgressSteps(0);
  session().SetForceBufferFlush(true);
  session().SetStrictChangeDetection(true);
  session().SetLockRetryCount(3);
  session().SetLockWaitTime(7);
  session().SetLockProtocol(dbe::lpOptimistic);
  EXPECT_EQ(session().ProgressSteps(), 0);
  EXPECT_TRUE(session().ForceBufferFlush());
  EXPECT_TRUE(session().StrictChangeDetection());
  EXPECT_EQ(session().LockRetryCount(), 3);
  EXPECT_EQ(session().LockWaitTime(), 7);
  EXPECT_EQ(session().LockProtocol(), dbe::lpOptimistic);
}

// The percentage is 100 divided by the steps, rounded down: 20 steps give 5, 3 give 33, and 200
// give 0. Zero steps cannot be divided by and give 100, the same as one step.
TEST_F(DataSessionTest, ProgressStepPercent) {
  struct Case {
    std::uint16_t steps;
    std::int32_t percent;
  };
  for (const Case& row : {Case{20, 5}, Case{0, 100}, Case{1, 100}, Case{3, 33}, Case{200, 0}}) {
    SCOPED_TRACE(row.steps);
    session().SetProgressSteps(row.steps);
    EXPECT_EQ(session().GetProgressStepPercent(), row.percent);
  }
}

// The surrounding spaces are removed first and the delimiter is then added where it is missing. A
// path that already ends in "/" does not get a second one.
TEST_F(DataSessionTest, PrivateDirectoryIsTrimmedWithATrailingDelimiter) {
  testing_support::TempDir folder;
  session().SetPrivateDirectory("  " + folder.str() + " ");
  EXPECT_EQ(session().PrivateDir(), folder.str() + "/");
  EXPECT_EQ(session().GetPrivateDirectory(), folder.str() + "/");
  session().SetPrivateDirectory(folder.str() + "/");
  EXPECT_EQ(session().PrivateDir(), folder.str() + "/");
}

// PrivateDir returns the stored text, which may be empty, while GetPrivateDirectory turns an empty
// one into the current directory. Code that builds file paths needs the latter.
TEST_F(DataSessionTest, ClearedPrivateDirectoryIsTheCurrentDirectory) {
  session().SetPrivateDirectory("");
  EXPECT_EQ(session().PrivateDir(), "");
  EXPECT_EQ(session().GetPrivateDirectory(), std::filesystem::current_path().string() + "/");
}

// Neither a duplicate nor an empty text is an error; both calls leave the list as it is.
TEST_F(DataSessionTest, AddingTwiceOrEmptyKeepsOneEntry) {
  session().AddPassword("Secret");
  session().AddPassword("Secret");
  session().AddPassword("");
  ASSERT_EQ(session().Passwords().size(), 1u);
  const TDataPassword& password = *session().Passwords()[0];
  EXPECT_EQ(password.Text(), "Secret");
  EXPECT_EQ(password.Digest(), dbe::MD5DigestString("Secret"));
  // A password held by the session has a context of its own, whose size is reported here; a
  // borrowed one reports 0, as the copy test further down shows.
  EXPECT_EQ(password.ContextSize(), 4184);
  EXPECT_EQ(password.Session(), &session());
}

// The comparison is exact, so "Secret" is not found although two other spellings of it are in the
// list.
TEST_F(DataSessionTest, PasswordsDifferingInCaseAreTwo) {
  session().AddPassword("secret");
  session().AddPassword("SECRET");
  EXPECT_EQ(session().Passwords().size(), 2u);
  EXPECT_TRUE(session().PasswordExists("SECRET"));
  EXPECT_FALSE(session().PasswordExists("Secret"));
}

// Removing a password moves the object to a second list instead of destroying it, so a pointer
// that someone still holds stays valid. Adding the same text takes the object back from there.
// FreeRemovedPasswords is the step that ends its life, and pointers must be given up before it.
TEST_F(DataSessionTest, RemovedPasswordComesBackAsTheSameObject) {
  session().AddPassword("one");
  session().AddPassword("two");
  const TDataPassword* one = session().FindPassword("one");
  session().RemovePassword("one");
  EXPECT_FALSE(session().PasswordExists("one"));
  ASSERT_EQ(session().RemovedPasswords().size(), 1u);
  EXPECT_EQ(session().RemovedPasswords()[0].get(), one);
  session().AddPassword("one");
  EXPECT_EQ(session().FindPassword("one"), one);
  EXPECT_TRUE(session().RemovedPasswords().empty());

  session().RemoveAllPasswords();
  EXPECT_TRUE(session().Passwords().empty());
  // "one" was taken back before RemoveAllPasswords, so the list holds "one" and "two" once each.
  ASSERT_EQ(session().RemovedPasswords().size(), 2u);
  session().FreeRemovedPasswords();
  EXPECT_TRUE(session().RemovedPasswords().empty());
}

// The check value an encrypted table keeps: the digest encrypted with the password's context.
dbe::TMD5Digest CheckValueOf(dbe::TDataEngine& engine, const std::string& text) {
  TDataPassword password(nullptr);
  password.SetPassword(text);
  // A copy is encrypted in place, so the password keeps its plain digest. The 16 bytes are two
  // whole blocks, which leaves no plain tail in the check value.
  dbe::TMD5Digest value = password.Digest();
  engine.EncryptBuffer(*password.Context(), value);
  return value;
}

TEST_F(DataSessionTest, PasswordIsFoundByTheTablesCheckValue) {
  session().AddPassword("alpha");
  session().AddPassword("beta");
  const dbe::TMD5Digest check = CheckValueOf(engine(), "beta");
  // The check value is not the plain digest, so a lookup has to apply the cipher for the passwords
  // it tries; comparing stored digests would find nothing.
  EXPECT_NE(check, dbe::MD5DigestString("beta"));
  EXPECT_EQ(session().FindPasswordByDigest(check), session().FindPassword("beta"));
  // "gamma" was not added to the session, so its check value matches neither password and the
  // answer is null.
  EXPECT_EQ(session().FindPasswordByDigest(CheckValueOf(engine(), "gamma")), nullptr);
}

// Assign copies the text but shares the context pointer. The size of 0 marks the context as
// borrowed, so the original must outlive the copy, which can still check digests with it.
TEST_F(DataSessionTest, CopyBorrowsTheContext) {
  session().AddPassword("beta");
  TDataPassword copy(nullptr);
  copy.Assign(*session().FindPassword("beta"));
  EXPECT_EQ(copy.Text(), "beta");
  EXPECT_EQ(copy.Context(), session().FindPassword("beta")->Context());
  EXPECT_EQ(copy.ContextSize(), 0);
  EXPECT_TRUE(copy.MatchesDigest(CheckValueOf(engine(), "beta")));
}

// Folders whose names differ only in letter case are two folders to the file system, and so
// two directories; the same folder, however its path is padded, is one.
TEST_F(DataSessionTest, OpensOfOnePathShareADirectoryUntilTheLastClose) {
  testing_support::TempDir parent;
  const std::string folder = parent.str() + "/Db";
  const std::string lower = parent.str() + "/db";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(lower);
  dbe::TDataDirectory* first = session().OpenDirectory("Clips", folder, 1, false, false);
  // The path differs by a trailing "/ " and still leads to the same directory, because paths are
  // brought to one form before they are compared. Path keeps the trailing delimiter and GetPath
  // leaves it off.
  dbe::TDataDirectory* second = session().OpenDirectory("Clips", folder + "/ ", 0, false, false);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Path(), folder + "/");
  EXPECT_EQ(first->GetPath(), folder);
  // The first open asked for this with 1 and the second passed 0; the second open of a shared
  // directory does not take the option away.
  EXPECT_TRUE(first->KeepTablesOpen);
  EXPECT_EQ(first->UseCount, 2);
  EXPECT_TRUE(dbe::IsValid(first));
  dbe::TDataDirectory* other_case = session().OpenDirectory("Clips", lower, 0, false, false);
  EXPECT_NE(other_case, first);
  EXPECT_EQ(other_case->Path(), lower + "/");
  session().CloseDirectory(other_case, false);

  // The last argument makes the name part of the match. Without it, the same folder would have
  // given back the first directory despite the different name.
  EXPECT_NE(session().OpenDirectory("Other", folder, 0, false, true), first)
      << "matching by name tells them apart";
  // Two opens need two closes: the count goes from 2 to 1 and the directory stays valid, then to 0
  // and it is freed. The one left in the list is "Other".
  session().CloseDirectory(first, false);
  EXPECT_TRUE(dbe::IsValid(first));
  session().CloseDirectory(first, false);
  EXPECT_FALSE(dbe::IsValid(first));
  EXPECT_EQ(session().Directories().size(), 1u);
}

// Parking applies to the unnamed directory of the private folder. After its last close it leaves
// the list of open directories but stays a valid object, and the next open of that folder returns
// it with a use count that starts again at 1.
TEST_F(DataSessionTest, ThePrivateFoldersDirectoryIsParkedAtItsLastCloseAndTakenBack) {
  testing_support::TempDir folder;
  testing_support::TempDir other;
  session().SetPrivateDirectory(folder.str());
  dbe::TDataDirectory* parked = session().OpenDirectory("", folder.str(), 0, false, false);
  session().CloseDirectory(parked, false);
  EXPECT_TRUE(dbe::IsValid(parked));
  EXPECT_TRUE(session().Directories().empty()) << "a parked directory is not an open one";
  dbe::TDataDirectory* again = session().OpenDirectory("", folder.str() + "/", 1, false, false);
  EXPECT_EQ(again, parked);
  EXPECT_EQ(again->UseCount, 1);
  EXPECT_TRUE(again->KeepTablesOpen) << "the open's option holds, not the parked one's";
  EXPECT_EQ(session().Directories().size(), 1u);
  session().CloseDirectory(again, false);

  // Two cases that look similar but are not parked: a directory with a name, even in the private
  // folder, and an unnamed one in a different folder. Both are freed at their last close, and
  // neither open may hand out the parked object.
  const struct {
    const char* name;
    std::string database_name;
    std::string path;
  } freed[] = {
      {"a named directory of the private folder", "Clips", folder.str()},
      {"another folder", "", other.str()},
  };
  for (const auto& row : freed) {
    SCOPED_TRACE(row.name);
    dbe::TDataDirectory* directory =
        session().OpenDirectory(row.database_name, row.path, 0, false, true);
    EXPECT_NE(directory, parked);
    session().CloseDirectory(directory, false);
    EXPECT_FALSE(dbe::IsValid(directory));
  }
  // The parked directory has survived the opens and closes in between; changing the private folder
  // is what frees it.
  EXPECT_TRUE(dbe::IsValid(parked));
  session().SetPrivateDirectory(other.str());
  EXPECT_FALSE(dbe::IsValid(parked)) << "a new private folder frees the old one's directory";
}

// A parked directory must not rely on what it knew of its lock file, since others may delete or
// replace that file in the meantime. The test first shows that no lock is held, then removes the
// file, and finally swaps in one with different contents; each time the next open has to go by
// what is on disk.
TEST_F(DataSessionTest, AParkedDirectoryHoldsNoLockAndItsRemovedLockFileIsMadeAgain) {
  testing_support::TempDir folder;
  const std::string lock_path = folder.str() + "/" + engine().LockFileName;
  const auto lock_file_bytes = [&lock_path] {
    std::ifstream in(lock_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  session().SetPrivateDirectory(folder.str());
  // The open creates the lock file and the close parks the directory, which is the starting state
  // for the rest of the test.
  session().CloseDirectory(session().OpenDirectory("", folder.str(), 0, false, false), false);
  const std::string listed = lock_file_bytes();
  EXPECT_EQ(listed.size(), 8u) << "an empty list";

  // Another process can take every range of the lock file: nothing is held.
  testing_support::HelperProcess helper;
  // A separate process is needed here, because locks taken within one process need not conflict
  // with one another and would prove nothing.
  ASSERT_EQ(helper.Ask("open 0 0 " + lock_path), "ok");
  const std::string everything = "0 " + std::to_string(engine().LockFileLockTop);
  EXPECT_EQ(helper.Ask("lock " + everything), "1");
  EXPECT_EQ(helper.Ask("unlock " + everything), "1");
  // The helper gives up its handle before the file is removed and reopened, so it has no part in
  // the steps that follow.
  EXPECT_EQ(helper.Ask("close"), "ok");

  std::filesystem::remove(lock_path);
  dbe::TDataDirectory* directory = session().OpenDirectory("", folder.str(), 0, false, false);
  EXPECT_TRUE(std::filesystem::exists(lock_path)) << "a fresh open makes it again";
  EXPECT_EQ(lock_file_bytes(), listed);
  EXPECT_FALSE(directory->Locks()->NoLocking);
  session().CloseDirectory(directory, false);

  // A lock file replaced by another one of the name is the one the next open reads.
  const std::vector<std::uint8_t> replacement = dbe::EncodeLockFile(1, {"Clips"});
  std::filesystem::remove(lock_path);
  // The stream is a temporary that is closed at the end of the statement, so the bytes are in the
  // file before the next open reads it.
  std::ofstream(lock_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(replacement.data()),
             static_cast<std::streamsize>(replacement.size()));
  directory = session().OpenDirectory("", folder.str(), 0, false, false);
  // The one table comes from the replacement file; a list remembered from before parking would be
  // empty. The size is asserted first because front() needs an entry.
  ASSERT_EQ(directory->Locks()->Tables().size(), 1u);
  EXPECT_EQ(directory->Locks()->Tables().front()->TableName(), "Clips");
  session().CloseDirectory(directory, false);
}

TEST_F(DataSessionTest, DirectoryPathDefaults) {
  // A folder opened without a path is the current one, and opening it makes its lock file.
  testing_support::TempDir folder;
  // The current directory belongs to the whole process, so it has to be put back even when an
  // assertion ends the test early; the destructor of Restore does that. It is declared after the
  // temporary folder and so runs first, moving out of the folder before that is cleaned up.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  struct Restore {
    std::filesystem::path path;
    ~Restore() { std::filesystem::current_path(path); }
  } restore{previous};
  // The name "memory" with no path selects the in-memory database, so the path stays empty instead
  // of becoming the current directory.
  dbe::TDataDirectory* memory = session().OpenDirectory("memory", "", 0, false, false);
  EXPECT_EQ(memory->Path(), "");
  EXPECT_TRUE(memory->IsMemory());
  dbe::TDataDirectory* here = session().OpenDirectory("Clips", "", 0, false, false);
  EXPECT_EQ(here->Path(), std::filesystem::current_path().string() + "/");
  EXPECT_FALSE(here->IsMemory());
  // Names are cut to 60 characters, so two long names that differ after that point would look the
  // same.
  const std::string long_name(80, 'n');
  EXPECT_EQ(session().OpenDirectory(long_name, "/x", 0, false, false)->Name(),
            std::string(60, 'n'));
}

bool AnswerYes(void* user_data) {
  ++*static_cast<int*>(user_data);
  return true;
}

// SetLocalCall(true) sets the current callback aside and SetLocalCall(false) puts it back.
// Clearing the callback in between therefore lasts until the local call ends. With no callback the
// question is answered with false, and the count of 1 shows that AnswerYes was not asked during
// the local call.
TEST_F(DataSessionTest, LocalCallSavesAndRestoresThePasswordCallback) {
  EXPECT_FALSE(session().CallPasswordCallback());
  int asked = 0;
  session().SetPasswordCallback(&asked, &AnswerYes);
  session().SetLocalCall(true);
  session().SetPasswordCallback(nullptr, nullptr);
  EXPECT_FALSE(session().CallPasswordCallback());
  session().SetLocalCall(false);
  EXPECT_TRUE(session().CallPasswordCallback());
  EXPECT_EQ(asked, 1);
}

// What a database server answers its sessions, recorded by the test's callbacks.
struct ServerAnswers {
  std::string folder = "/srv/db/";
  std::uint32_t rights = 0x7FF;
  std::vector<std::string> asked;
};

// The three callbacks below log a word for their kind together with their arguments, so one list
// shows both that they were called and in what order.
void AnswerFolder(void* user_data, const std::string& name, std::string& folder) {
  auto& answers = *static_cast<ServerAnswers*>(user_data);
  answers.asked.push_back("folder " + name);
  folder = answers.folder;
}

void AnswerRights(void* user_data, const std::string& name, std::uint32_t& rights) {
  auto& answers = *static_cast<ServerAnswers*>(user_data);
  answers.asked.push_back("rights " + name);
  rights = answers.rights;
}

void CheckRight(void* user_data, dbe::TDataDirectory& directory, std::uint8_t kind) {
  auto& answers = *static_cast<ServerAnswers*>(user_data);
  answers.asked.push_back("check " + directory.Name() + " " + std::to_string(kind));
}

// Without a server's callbacks the answers stay as they were and no right is refused; with
// them, each call passes its arguments on.
TEST_F(DataSessionTest, DatabaseCallbacksPassTheirArgumentsAndDoNothingWithoutACallback) {
  dbe::TDataDirectory* directory = session().OpenDirectory("Sales", "/tmp/", 0, false, true);
  // Starting values that the callbacks do not produce, so that an untouched variable can be told
  // from an answered one.
  std::string folder = "unchanged";
  std::uint32_t rights = 5;
  session().GetDatabaseDirectory("Sales", folder);
  session().GetDatabaseRights("Sales", rights);
  session().CheckDatabaseRight(*directory, 3);
  EXPECT_EQ(folder, "unchanged");
  EXPECT_EQ(rights, 5u);
  ServerAnswers answers;
  session().SetDatabaseDirectoryCallback(&answers, &AnswerFolder);
  session().SetDatabaseRightsCallback(&answers, &AnswerRights);
  session().SetRightCheckCallback(&answers, &CheckRight);
  session().GetDatabaseDirectory("Sales", folder);
  session().GetDatabaseRights("Sales", rights);
  session().CheckDatabaseRight(*directory, 3);
  EXPECT_EQ(folder, "/srv/db/");
  EXPECT_EQ(rights, 0x7FFu);
  // The list has three entries although six calls were made: the first three ran before any
  // callback was set.
  EXPECT_EQ(answers.asked,
            (std::vector<std::string>{"folder Sales", "rights Sales", "check Sales 3"}));
  session().CloseDirectory(directory, false);
}

// No server listens on the port: the refusal names the host.
TEST_F(DataSessionTest, RemoteSessionWithoutAServerCannotConnectAndNamesTheHost) {
  struct Case {
    const char* name;
    const char* host;
    const char* expected_host;
  };
  const Case cases[] = {{"host", "localhost", "localhost"},
                        {"address when no host", "", "127.0.0.1"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Set again for each row, together with the port and host, while the session is not connected.
    // An empty host makes the address the name to connect to and to report.
    session().SetRemote(true);
    session().RemotePort = 1;
    session().RemoteHost = row.host;
    EXPECT_EQ(session().GetRemoteHostName(), row.expected_host);
    try {
      session().Connect();
      FAIL() << "connected";
    } catch (const dbe::ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), dbe::LEDRA_REMOTECONNECT);
      EXPECT_NE(std::string(error.what()).find(row.expected_host), std::string::npos)
          << error.what();
    }
    EXPECT_FALSE(session().Connected());
  }
  // A remote session needs its server for these calls. They raise an error while it cannot be
  // reached and leave no local entry behind, so the lists below stay empty.
  EXPECT_THROW(session().OpenDirectory("Clips", "", 0, false, false), dbe::ELEDRAEngineError);
  EXPECT_THROW(session().AddPassword("x"), dbe::ELEDRAEngineError);
  EXPECT_TRUE(session().Directories().empty());
  EXPECT_TRUE(session().Passwords().empty());
}

// Both values are stored without a server being contacted, so they can be chosen before Connect.
TEST_F(DataSessionTest, RemoteSettingsApplyWhileNotConnected) {
  session().SetRemoteEncryption(true);
  session().SetRemoteEncryptionPassword("other");
  EXPECT_TRUE(session().RemoteEncryption());
  EXPECT_EQ(session().RemoteEncryptionPassword(), "other");
}

}  // namespace

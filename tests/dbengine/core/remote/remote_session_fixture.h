// A served database folder with one table "Clips", the test server on a free loopback port, and
// a remote client session pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "disk_directory_fixture.h"
#include "server/test_server.h"
#include "support/temp_dir.h"

namespace dbe {

// Creates a database folder with an empty table through a short-lived local session, then serves
// it and points session_ at the server. Nothing connects yet, so a test can still change settings
// or call StartServer again with other options.
class RemoteSessionTest : public ::testing::Test {
 protected:
  RemoteSessionTest() {
    TDataSession& local = *engine_.CreateSession();
    {
      // The inner block ends the directory's life before its session is freed.
      TDataDirectory directory(local, dir_.str() + "/", "Remote");
      TDataTable& table = directory.CreateTable("Clips", TestTableDefinition(), false);
      directory.ReleaseTable(table, false, false, nullptr, nullptr);
    }
    engine_.FreeSession(&local);
    StartServer({});
  }

  void StartServer(TTestServerOptions options) {
    // The old server goes before the new one is built on the same folder.
    server_.reset();
    options.Folder = dir_.str() + "/";
    server_ = std::make_unique<TTestServer>(engine_, std::move(options));
    session_.SetRemote(true);
    session_.RemotePort = server_->Port();
    session_.RemoteUser = "user";
    session_.RemotePassword = "secret";
    session_.RemoteTimeout = 5;
  }

  // Turns an engine error into its code, with 0 for no error. Other exceptions pass through.
  static TErrorCode CodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ELEDRAEngineError& error) {
      return error.ErrorCode();
    }
    return 0;
  }

  TDataDirectory& OpenRemote() { return *session_.OpenDirectory("Remote", "", 0, false, false); }

  testing_support::TempDir dir_;
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TDataSession& session_ = *engine_.CreateSession();
  // Declared last and so destroyed first, while the engine it serves still exists.
  std::unique_ptr<TTestServer> server_;
};

}  // namespace dbe

// A database server for the remote-session tests and benchmarks: it listens on 127.0.0.1, speaks
// the remote protocol's frames and serves one database folder through a local session of the
// same engine. One connection at a time on one thread; it stops when destroyed or, at the latest,
// after its lifetime, so a test that goes wrong never leaves it running. Faults can be set to
// make a reply misbehave once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbengine/core/remote/request_codes.h"
#include "platform/os/file_descriptor.h"

namespace dbe {

class TDataEngine;
class TServerConnection;
struct TServerSessionState;

enum class TReplyFault {
  kNone,
  kCloseMidReply,    // half the reply frame, then the connection closes
  kSilent,           // no reply at all; the connection stays open
  kForeignDigest,    // the frame starts with the digest of another signature
  kHugeFrameLength,  // the frame claims 2 GiB
  kValuePastEnd,     // the first value's length runs past the frame end
};

struct TTestServerOptions {
  std::string DatabaseName = "Remote";
  std::string Folder{};  // served as DatabaseName
  std::map<std::string, std::string> Users = {{"user", "secret"}};
  bool RequireEncryption = false;
  std::string EncryptionPassword{};  // empty: the engine's default
  std::chrono::seconds Lifetime{120};
};

class TTestServer {
 public:
  TTestServer(TDataEngine& engine, TTestServerOptions options);
  ~TTestServer();
  TTestServer(const TTestServer&) = delete;
  TTestServer& operator=(const TTestServer&) = delete;

  std::int32_t Port() const { return port_; }
  // The next reply to a request of the code misbehaves as the fault says.
  void SetFault(TRequestCode code, TReplyFault fault);
  // Drops the connection and the listener and listens again on the same port; the sessions
  // stay, as a server that only lost its network would keep them.
  void Restart();
  // Forgets every session too, as a server process started anew would.
  void RestartForgettingSessions();
  // Requests seen, by code.
  std::int32_t RequestCount(TRequestCode code) const;
  std::int32_t LoginAttempts() const { return RequestCount(REQUEST_LOGIN); }

 private:
  friend class TServerConnection;
  void Listen();
  void Run();
  void StopThread();
  TReplyFault TakeFault(TRequestCode code);
  void CountRequest(TRequestCode code);

  TDataEngine& engine_;
  TTestServerOptions options_;
  std::int32_t port_ = 0;
  os::FileDescriptor listener_;
  std::atomic<bool> stop_{false};
  std::chrono::steady_clock::time_point deadline_;
  mutable std::mutex mutex_;  // faults and counts
  std::map<TRequestCode, TReplyFault> faults_;
  std::map<TRequestCode, std::int32_t> counts_;
  // Server sessions by id; only the server thread uses them.
  std::map<std::int32_t, std::unique_ptr<TServerSessionState>> sessions_;
  std::int32_t next_session_id_ = 1;
  std::thread thread_;
};

}  // namespace dbe

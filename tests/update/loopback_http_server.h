// A small HTTP server for the update tests, on 127.0.0.1 only and on a port the system picks.
// It answers each GET with the reply routed to its path (404 for others), or holds the
// connection without a word to play a server that never answers. It runs on its own thread
// until the object goes, and stops by itself after a bounded number of connections or time.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file_descriptor.h"

namespace update_testing {

struct THttpReply {
  THttpReply(int status_code, std::string body_text, std::string location_header = {})
      : status(status_code), body(std::move(body_text)), location(std::move(location_header)) {}
  // Reads the request, then stays silent.
  static THttpReply NeverAnswers() {
    THttpReply reply(0, {});
    reply.never_answer = true;
    return reply;
  }

  int status;
  std::string body;
  std::string location;  // a Location header, for redirects
  bool never_answer = false;
};

class TLoopbackHttpServer {
 public:
  TLoopbackHttpServer();
  ~TLoopbackHttpServer();
  TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
  TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

  void Route(const std::string& path, THttpReply reply);
  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;
  // How many requests asked for the path so far.
  int RequestCount(const std::string& path) const;

 private:
  void Serve();
  void Answer(os::FileDescriptor connection);

  os::FileDescriptor listener_;
  os::FileDescriptor wake_read_;
  os::FileDescriptor wake_write_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, THttpReply> routes_;
  std::map<std::string, int> request_counts_;
  std::vector<os::FileDescriptor> held_;  // the connections that are never answered
  std::thread thread_;
};

// A loopback port on which nothing listens: connecting is refused while the object lives.
class TRefusingPort {
 public:
  TRefusingPort();
  std::string Url(const std::string& path) const;

 private:
  os::FileDescriptor socket_;
  int port_ = 0;
};

}  // namespace update_testing

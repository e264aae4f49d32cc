/*
 * Serves canned replies from one background thread, one connection after another. The tests fill
 * the route table and read the request counts while that thread uses both, so one mutex guards
 * them. For each connection the thread reads the request head, looks up the path, counts it, and
 * then sends a reply or keeps the connection open. A pipe wakes the thread when the object is
 * destroyed, and limits on time and connections end it otherwise.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace update_testing {
namespace {

// Only accepted connections count. The deadline is looked at between polls, so an idle server
// notices it within about 50 ms.
constexpr int kMaxConnections = 500;
constexpr auto kMaxLifetime = std::chrono::seconds(120);
constexpr int kPollMs = 50;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// A TCP socket bound to 127.0.0.1 on a port the system picks.
os::FileDescriptor BoundLoopbackSocket(int& port) {
  os::FileDescriptor socket_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_fd.IsOpen()) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("bind failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(socket_fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return socket_fd;
}

// The request head, read until its blank line; empty when the client went or took too long.
std::string ReadRequestHead(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes) {
    pollfd ready{fd, POLLIN, 0};
    // The two seconds apply to each read, not to the whole head. Other clients wait in the listen
    // queue meanwhile.
    if (::poll(&ready, 1, 2000) <= 0) return {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return {};
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return head;
}

// The part between the first two blanks: for "GET /q/version.txt HTTP/1.1" they are at 3 and 18,
// which leaves 14 characters from position 4. The method is not looked at.
std::string RequestPath(const std::string& head) {
  const std::size_t start = head.find(' ');
  if (start == std::string::npos) return {};
  const std::size_t end = head.find(' ', start + 1);
  return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // May send only a part, hence the loop. MSG_NOSIGNAL turns a client that has gone into an
    // error return where SIGPIPE would end the test process.
    const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

TLoopbackHttpServer::TLoopbackHttpServer() {
  listener_ = BoundLoopbackSocket(port_);
  if (::listen(listener_.Get(), 16) != 0) throw std::runtime_error("listen failed");
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  wake_read_ = os::FileDescriptor(wake[0]);
  wake_write_ = os::FileDescriptor(wake[1]);
  // Started last, because Serve uses the listener and the pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
  // The byte makes the pipe readable and ends the poll in Serve. Joining must come before the
  // members go, as the thread still uses them until then.
  [[maybe_unused]] const ssize_t wrote = ::write(wake_write_.Get(), "x", 1);
  thread_.join();
}

void TLoopbackHttpServer::Route(const std::string& path, THttpReply reply) {
  std::lock_guard lock(mutex_);
  routes_.insert_or_assign(path, std::move(reply));
}

std::string TLoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int TLoopbackHttpServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = request_counts_.find(path);
  return found == request_counts_.end() ? 0 : found->second;
}

void TLoopbackHttpServer::Serve() {
  const auto deadline = std::chrono::steady_clock::now() + kMaxLifetime;
  for (int connections = 0;
       connections < kMaxConnections && std::chrono::steady_clock::now() < deadline;) {
    pollfd ready[2] = {{listener_.Get(), POLLIN, 0}, {wake_read_.Get(), POLLIN, 0}};
    if (::poll(ready, 2, kPollMs) < 0) return;
    // Looked at before the listener, so a waiting client cannot delay the end.
    if (ready[1].revents != 0) return;
    if ((ready[0].revents & POLLIN) == 0) continue;
    os::FileDescriptor connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.IsOpen()) continue;
    ++connections;
    Answer(std::move(connection));
  }
}

void TLoopbackHttpServer::Answer(os::FileDescriptor connection) {
  const std::string head = ReadRequestHead(connection.Get());
  if (head.empty()) return;
  const std::string path = RequestPath(head);
  THttpReply reply(404, "not here");
  {
    std::lock_guard lock(mutex_);
    // Counted for unknown paths as well, and before the reply is sent, so a client that has its
    // answer is already included. The reply is copied, which lets the sending happen without the
    // lock.
    ++request_counts_[path];
    if (const auto found = routes_.find(path); found != routes_.end()) reply = found->second;
    if (reply.never_answer) {
      // Moving the connection into held_ keeps it open after this call; the client sees silence
      // and not a closed connection.
      held_.push_back(std::move(connection));
      return;
    }
  }
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
  if (!reply.location.empty()) response += "Location: " + reply.location + "\r\n";
  response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  response += "Connection: close\r\n\r\n" + reply.body;
  WriteAll(connection.Get(), response);
}

TRefusingPort::TRefusingPort() : socket_(BoundLoopbackSocket(port_)) {}

std::string TRefusingPort::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace update_testing

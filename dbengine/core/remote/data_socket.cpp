/*
 * Opens a TCP connection and moves bytes over it, repeating polls, sends and receives that a
 * signal interrupts. Open tries the resolved addresses in turn through ConnectWithin, which bounds
 * its wait with PollOne, and moves the first connected descriptor into fd_. The other methods work
 * on that descriptor. System call failures while opening, sending or receiving go to last_error_,
 * which a later successful transfer leaves alone and a successful Open sets to 0.
 */
#include "dbengine/core/remote/data_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace dbe {
namespace {

struct AddrInfoDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

int PollOne(int fd, short events, std::int32_t timeout_ms, short& revents) {
  pollfd entry{fd, events, 0};
  int result;
  do {
    result = ::poll(&entry, 1, timeout_ms);
  } while (result < 0 && errno == EINTR);
  revents = entry.revents;
  return result;
}

// A non-blocking connect bounded by the time-out, the socket blocking again afterwards.
int ConnectWithin(int fd, const addrinfo& address, std::int32_t timeout_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  int error = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return errno;
    short revents = 0;
    const int ready = PollOne(fd, POLLOUT, timeout_ms, revents);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    // Writability only says that the connect has finished, not that it succeeded; SO_ERROR holds
    // its outcome, 0 for a connection.
    socklen_t length = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  }
  if (error == 0 && ::fcntl(fd, F_SETFL, flags) < 0) return errno;
  return error;
}

}  // namespace

void TDataSocket::Open(const TSocketAddress& address, std::int32_t timeout_ms) {
  // The old connection goes first, so an Open that throws leaves the socket closed.
  fd_.Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  const std::string& node = address.Host.empty() ? address.Address : address.Host;
  const std::string service =
      address.Service.empty() ? std::to_string(address.Port) : address.Service;
  addrinfo* found = nullptr;
  const int resolved = ::getaddrinfo(node.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    // Resolver results are not errno values: only EAI_SYSTEM leaves its cause in errno, so the
    // others are recorded as EHOSTUNREACH.
    last_error_ = resolved == EAI_SYSTEM ? errno : EHOSTUNREACH;
    throw std::system_error(last_error_, std::generic_category(),
                            "cannot resolve " + node + ": " + gai_strerror(resolved));
  }
  const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
  int error = ECONNREFUSED;
  for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
    os::FileDescriptor fd(::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC,
                                   entry->ai_protocol));
    if (!fd.IsOpen()) {
      error = errno;
      continue;
    }
    // The time-out applies to each address: two silent addresses at 5000 ms can take 10 seconds. A
    // failure here moves on to the next address, and the last error is the one thrown.
    error = ConnectWithin(fd.Get(), *entry, timeout_ms);
    if (error == 0) {
      // Requests are whole frames written at once: no reason to hold small ones back.
      const int on = 1;
      ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      fd_ = std::move(fd);
      last_error_ = 0;
      return;
    }
  }
  last_error_ = error;
  throw std::system_error(error, std::generic_category(), "cannot connect to " + node);
}

bool TDataSocket::IsConnected() const {
  if (!fd_.IsOpen()) return false;
  short revents = 0;
  if (PollOne(fd_.Get(), POLLIN, 0, revents) <= 0) return true;
  if ((revents & (POLLERR | POLLNVAL)) != 0) return false;
  if ((revents & (POLLIN | POLLHUP)) == 0) return true;
  std::uint8_t byte;
  ssize_t peeked;
  do {
    // Readable can mean data or the peer's close, so one byte is peeked at: it stays queued for
    // ReceiveBuffer, and a result of 0 means closed. MSG_DONTWAIT keeps this blocking socket from
    // waiting.
    peeked = ::recv(fd_.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (peeked < 0 && errno == EINTR);
  if (peeked > 0) return true;
  return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool TDataSocket::WaitForData(std::int32_t timeout_ms) const {
  if (!fd_.IsOpen()) return true;  // the next read reports the closed socket
  short revents = 0;
  // A poll that fails counts as readable too, so that the caller goes on to read instead of taking
  // it for a time-out.
  return PollOne(fd_.Get(), POLLIN, timeout_ms, revents) != 0;
}

bool TDataSocket::SendBuffer(std::span<const std::uint8_t> bytes) {
  if (!fd_.IsOpen()) return false;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may take fewer bytes than offered: if 60 of 100 go, the next round sends 40 from
    // offset 60. MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that
    // could end the process.
    const ssize_t count =
        ::send(fd_.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0) {
      if (errno == EINTR) continue;
      last_error_ = errno;
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

std::int32_t TDataSocket::ReceiveBuffer(std::span<std::uint8_t> buffer) {
  if (!fd_.IsOpen()) return 0;
  ssize_t count;
  do {
    count = ::recv(fd_.Get(), buffer.data(), buffer.size(), 0);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    last_error_ = errno;
    return -1;
  }
  return static_cast<std::int32_t>(count);
}

}  // namespace dbe

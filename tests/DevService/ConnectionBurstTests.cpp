// A burst of new connections at once: the service's listen backlog holds them all, so none
// loses its SYN (or its first segment) and waits a second or more for a TCP retransmit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"

namespace DevService::Tests {
namespace {

constexpr int kConnections = 64;

class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int Fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until every socket is writable (connected) or failed; false after a minute.
bool WaitConnected(const std::vector<Socket>& sockets) {
  std::vector<bool> done(sockets.size(), false);
  for (int round = 0; round < 600; ++round) {
    std::vector<pollfd> waiting;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
      if (done[i]) continue;
      waiting.push_back({sockets[i].Fd(), POLLOUT, 0});
      index.push_back(i);
    }
    if (waiting.empty()) return true;
    if (::poll(waiting.data(), waiting.size(), 100) < 0 && errno != EINTR) return false;
    for (std::size_t k = 0; k < waiting.size(); ++k) {
      if (waiting[k].revents != 0) done[index[k]] = true;
    }
  }
  return false;
}

std::uint32_t Retransmits(const Socket& socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(socket.Fd(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return ~0u;
  return info.tcpi_total_retrans;
}

TEST(DevServiceConnections, ABurstOf64NewConnectionsIsAnsweredWithoutATcpRetransmit) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(Testing::DevServiceEnvironment::Instance().Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  // All connects are started before any is waited for.
  std::vector<Socket> sockets(kConnections);
  for (const Socket& socket : sockets) {
    ASSERT_GE(socket.Fd(), 0);
    int rc = ::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << errno;
  }
  ASSERT_TRUE(WaitConnected(sockets));

  const std::string request = "GET /test/emails HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  for (const Socket& socket : sockets) {
    int error = 0;
    socklen_t size = sizeof error;
    ASSERT_EQ(::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size), 0);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(::send(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  }

  // Each answer read to its end (the service closes after it), waiting at most 30 s on a read.
  std::vector<std::string> answers(kConnections);
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    int fd = sockets[i].Fd();
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK), 0);
    timeval timeout{30, 0};
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout), 0);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answers[i].append(buffer, static_cast<std::size_t>(n));
  }
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    EXPECT_EQ(answers[i].rfind("HTTP/1.1 200", 0), 0u) << i << ": " << answers[i];
    EXPECT_EQ(Retransmits(sockets[i]), 0u) << i;
  }
}

}  // namespace
}  // namespace DevService::Tests

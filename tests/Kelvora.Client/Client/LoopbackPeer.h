// LoopbackPeer: a tiny HTTP/1.1 server on 127.0.0.1 for the transport's tests. It keeps
// connections alive, records every request with the connection it came on, and lets the test
// decide per request: answer it, or close the connection without any byte of answer (an answer
// lost after the work was done).
//
//   LoopbackPeer peer([](const LoopbackPeer::Request& r) {
//     return r.Path == "/database/tr" ? LoopbackPeer::Close() : LoopbackPeer::Answer(200, "[]");
//   });
//   KelvoraClient client(peer.BaseUrl());
//   peer.Requests();      // what arrived, in order, with the connection index of each
//   peer.Connections();   // connections accepted so far
//
// Thread rule: the handler runs on the peer's connection threads; the readers on any thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kelvora::Client::Testing {

class LoopbackPeer final {
 public:
  struct Request {
    std::string Method;
    std::string Path;
    std::string Body;
    std::size_t Connection = 0;  // 0 for the first connection accepted
  };
  struct Action {
    std::optional<int> Status;  // none: close without answering
    std::string Body;
  };
  using Handler = std::function<Action(const Request&)>;

  static Action Answer(int status, std::string body = {}) { return Action{status, std::move(body)}; }
  static Action Close() { return Action{std::nullopt, {}}; }

  explicit LoopbackPeer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(listener_);
      throw std::runtime_error("bind");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;
  ~LoopbackPeer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (auto& thread : threads_) thread.join();
    ::close(listener_);
  }

  [[nodiscard]] std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  [[nodiscard]] std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  [[nodiscard]] std::size_t Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  void Accept() {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      std::lock_guard lock(mutex_);
      if (fd < 0 || stopping_) {
        if (fd >= 0) ::close(fd);
        return;
      }
      open_.push_back(fd);
      threads_.emplace_back([this, fd, index = connections_++] { Serve(fd, index); });
    }
  }

  // Reads requests one after another from one kept-alive connection.
  void Serve(int fd, std::size_t index) {
    std::string buffer;
    for (;;) {
      auto request = ReadRequest(fd, buffer);
      if (!request) break;
      request->Connection = index;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(*request);
      }
      const Action action = handler_(*request);
      if (!action.Status) break;
      const std::string answer =
          "HTTP/1.1 " + std::to_string(*action.Status) +
          " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(action.Body.size()) + "\r\n\r\n" +
          action.Body;
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) break;
    }
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
    ::close(fd);
  }

  static std::optional<Request> ReadRequest(int fd, std::string& buffer) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!Receive(fd, buffer)) return std::nullopt;
    }
    const std::string head = buffer.substr(0, end);
    std::size_t length = 0;
    for (std::size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 2)) {
      const std::string header = head.substr(line + 2, head.find("\r\n", line + 2) - line - 2);
      if (header.size() > 15 && strncasecmp(header.c_str(), "content-length:", 15) == 0) {
        length = std::stoul(header.substr(15));
      }
    }
    while (buffer.size() < end + 4 + length) {
      if (!Receive(fd, buffer)) return std::nullopt;
    }
    Request request;
    const std::size_t space = head.find(' ');
    request.Method = head.substr(0, space);
    request.Path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    request.Body = buffer.substr(end + 4, length);
    buffer.erase(0, end + 4 + length);
    return request;
  }
  static bool Receive(int fd, std::string& buffer) {
    char chunk[4096];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::size_t connections_ = 0;
  std::vector<int> open_;
  std::vector<Request> requests_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace Kelvora::Client::Testing

// LoopbackServer: a cpp-httplib server on a free 127.0.0.1 port, serving on its own thread from
// construction until destruction; the scripted peers of the service tests are built on it.
//
//   LoopbackServer server([&](httplib::Server& s) { s.Get("/x", handler); });
//   std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
//
// The constructor returns once the server is accepting, so a destructor that follows at once can
// still stop it (stopping a server that has not begun to listen would leave its thread waiting).
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace Platform::Testing {

class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no loopback port for the test server");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  [[nodiscard]] int Port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace Platform::Testing

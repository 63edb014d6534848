// CurlTransport: the HttpTransport of the app, over libcurl, with one worker thread that runs
// every exchange of the transport at once (connections are kept and reused between them).
//
//   auto transport = std::make_shared<CurlTransport>("https://db.example.org/api/");
//   HttpResponse r = co_await transport->SendAsync({"POST", "search", body, "application/json"});
//
// Each exchange has an explicit connect time-out and total time-out, verifies the peer's TLS
// certificate and host name, follows no redirect and sends an empty "Expect:" header (no
// 100-continue round trip for larger bodies). Paths are appended to the base address. A request
// marked FreshConnection opens a connection of its own (and is never sent twice).
// Thread rule: SendAsync from any thread; tasks complete on the worker thread (continuations
// are posted, never run there). Destroying the transport fails the exchanges still running
// with HttpRequestException "The transport was closed.".
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Kelvora.Client/HttpTransport.h"

namespace Kelvora::Client {

struct CurlTransportOptions {
  std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(10)};
  std::chrono::milliseconds TotalTimeout{std::chrono::seconds(100)};
};

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(std::string baseUrl, CurlTransportOptions options = {});
  ~CurlTransport() override;

  [[nodiscard]] Platform::Task<HttpResponse> SendAsync(HttpRequest request) override;
  [[nodiscard]] const std::string& BaseUrl() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Kelvora::Client

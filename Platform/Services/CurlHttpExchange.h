// CurlHttpExchange: the app's HttpExchange, over libcurl, with one worker thread that runs every
// exchange at once (connections are kept and reused between exchanges).
//
//   auto http = std::make_shared<Platform::CurlHttpExchange>();
//   auto response = co_await http->SendAsync({"POST", url, {{"Content-Type", "application/json"}}, body});
//
// Follows the shared libcurl rules (CurlRules.h): explicit time-outs, TLS verified, no redirect.
// Sends an empty "Expect:" header, so larger bodies need no 100-continue round trip.
// Thread rule: SendAsync from any thread; tasks complete on the worker thread (continuations are
// posted, never run there). Destroying it fails the exchanges still running with IOException
// "The transport was closed.".
#pragma once

#include <memory>

#include "Platform/Services/CurlRules.h"
#include "Platform/Services/HttpExchange.h"

namespace Platform {

class CurlHttpExchange final : public HttpExchange {
 public:
  explicit CurlHttpExchange(CurlTimeouts timeouts = {});
  ~CurlHttpExchange() override;

  [[nodiscard]] Task<HttpExchangeResponse> SendAsync(HttpExchangeRequest request) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform

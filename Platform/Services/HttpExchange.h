// HttpExchange: one HTTP exchange to an absolute address, with headers both ways and binary
// bodies, as a small interface; CurlHttpExchange is the app's, scripted peers serve the tests.
//
//   HttpExchangeResponse r = co_await http->SendAsync({"GET", "https://b.s3.us-east-2.amazonaws.com/k", headers, {}});
//   if (r.StatusCode == 200 && r.Body) Use(*r.Body, r.DeclaredLength);
//
// An answer of any status completes the task; a failed exchange (no connection, time-out, closed)
// fails it with IOException "An error occurred while sending the request: {0}". A body cut short
// by the peer is no failure here: the answer carries what arrived and the declared length, so the
// caller can tell a short body from a whole one. Nothing is retried and no redirect is followed.
// Thread rule: SendAsync from any thread, many at once; tasks may complete on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Async/Task.h"

namespace Platform {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpExchangeRequest {
  std::string Method;  // "GET", "POST"
  std::string Url;     // absolute, already escaped
  HeaderList Headers;
  std::string Body;
};

struct HttpExchangeResponse {
  int StatusCode = 0;
  HeaderList Headers;                          // as received, in order
  std::optional<std::string> Body;             // absent when the answer carried no body at all
  std::optional<std::int64_t> DeclaredLength;  // Content-Length, when the peer sent one

  // The first header of that name (compared without case), or nothing.
  [[nodiscard]] const std::string* FindHeader(std::string_view name) const;
};

class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  [[nodiscard]] virtual Task<HttpExchangeResponse> SendAsync(HttpExchangeRequest request) = 0;

 protected:
  HttpExchange() = default;
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;
};

}  // namespace Platform

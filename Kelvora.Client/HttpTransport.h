// HttpTransport: the one HTTP exchange the database client needs, as a small interface, and
// HttpRequestException, the failure of an exchange.
//
//   HttpRequest request{"POST", "search", body, "application/json"};
//   HttpResponse response = co_await transport.SendAsync(std::move(request));
//   if (!response.IsSuccessStatusCode()) throw HttpRequestException::ForStatus(response.StatusCode);
//
// Paths are relative to the base address the transport was made with. A transport reports a
// failed exchange (no connection, time-out) by failing the task with HttpRequestException; an
// answer of any status completes the task, and the caller checks the status. Nothing is retried:
// a request marked FreshConnection goes out on a connection of its own, so an answer lost on a
// kept connection can never make the transport send it a second time.
// Thread rule: SendAsync may be called from any thread, many exchanges at once; the task may
// complete on any thread. The client that owns a transport keeps it alive while it is in use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

struct HttpRequest {
  std::string Method;  // "POST", "PATCH"
  std::string Path;    // relative to the base address, already escaped
  std::string Body;
  std::string ContentType;
  // Must not reach the service twice (inserts, e-mail requests): never sent on a kept connection.
  bool FreshConnection = false;
};

struct HttpResponse {
  // A transport leaves at least this much spare capacity after the body's characters, so that a
  // reader that reads ahead of the text (the row reader) reads the body in place, without a copy.
  static constexpr std::size_t kSpareCapacity = 64;

  int StatusCode = 0;
  std::string Body;

  [[nodiscard]] bool IsSuccessStatusCode() const noexcept { return StatusCode >= 200 && StatusCode <= 299; }
};

// A failed exchange: a status outside 2xx (StatusCode set) or a transport failure (absent).
class HttpRequestException final : public Platform::Exception {
 public:
  explicit HttpRequestException(std::string message, std::optional<int> statusCode = std::nullopt)
      : Platform::Exception(std::move(message)), statusCode_(statusCode) {}
  // "Response status code does not indicate success: {0}."
  [[nodiscard]] static HttpRequestException ForStatus(int statusCode) {
    return HttpRequestException(Platform::Format("Response status code does not indicate success: {0}.", statusCode),
                                statusCode);
  }
  [[nodiscard]] const std::optional<int>& StatusCode() const noexcept { return statusCode_; }
  const char* TypeName() const noexcept override { return "HttpRequestException"; }

 private:
  std::optional<int> statusCode_;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  [[nodiscard]] virtual Platform::Task<HttpResponse> SendAsync(HttpRequest request) = 0;

 protected:
  HttpTransport() = default;
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;
};

}  // namespace Kelvora::Client

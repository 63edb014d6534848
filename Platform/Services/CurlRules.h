// CurlRules: what every libcurl exchange of the app shares, in one place: the one-time global
// set-up, the options each easy handle gets, and the text of a failed exchange.
//
//   Platform::CurlGlobalInit();
//   CURL* easy = curl_easy_init();
//   Platform::ApplyCurlRules(easy, {connectTimeout, totalTimeout}, errorBuffer);
//   ... on failure: throw SomeFailure(Platform::CurlFailureText(code, errorBuffer));
//
// The rules: explicit connect and total time-outs, the peer's TLS certificate and host name
// verified, no redirect followed, no signals, http and https only, and an error buffer.
// The header stays free of libcurl: the handle is passed as the opaque pointer it is.
// Thread rule: CurlGlobalInit from any thread (once); the others on the thread that owns the handle.
#pragma once

#include <chrono>
#include <string>

namespace Platform {

struct CurlTimeouts {
  std::chrono::milliseconds Connect{std::chrono::seconds(10)};
  std::chrono::milliseconds Total{std::chrono::seconds(100)};
};

void CurlGlobalInit();
// `easy` is a CURL*; `errorBuffer` holds CURL_ERROR_SIZE bytes and outlives the exchange.
void ApplyCurlRules(void* easy, const CurlTimeouts& timeouts, char* errorBuffer);
// "An error occurred while sending the request: {0}" with libcurl's reason for `code` (a CURLcode).
[[nodiscard]] std::string CurlFailureText(int code, const char* errorBuffer);

}  // namespace Platform

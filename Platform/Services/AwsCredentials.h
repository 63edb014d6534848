// AwsCredentials: temporary storage credentials and the provider interface that hands them out.
//
//   AwsCredentials credentials = co_await provider->GetCredentialsAsync();
//
// The secret key and the session token are secrets: never log them, show them or write them to a
// file, and keep them out of error texts (the access key id names the key, and is no secret).
// Thread rule: GetCredentialsAsync from any thread, many callers at once.
#pragma once

#include <chrono>
#include <string>

#include "Platform/Async/Task.h"

namespace Platform {

struct AwsCredentials {
  std::string AccessKeyId;
  std::string SecretKey;
  std::string SessionToken;  // empty for long-term keys
  std::chrono::system_clock::time_point Expiration{};
};

class AwsCredentialsProvider {
 public:
  virtual ~AwsCredentialsProvider() = default;
  [[nodiscard]] virtual Task<AwsCredentials> GetCredentialsAsync() = 0;

 protected:
  AwsCredentialsProvider() = default;
  AwsCredentialsProvider(const AwsCredentialsProvider&) = delete;
  AwsCredentialsProvider& operator=(const AwsCredentialsProvider&) = delete;
};

}  // namespace Platform

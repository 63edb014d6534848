// CognitoCredentials: storage credentials from an identity pool, for an unauthenticated identity.
//
//   auto credentials = std::make_shared<Platform::CognitoCredentials>(http, poolId, "us-east-2");
//   Platform::AwsCredentials c = co_await credentials->GetCredentialsAsync();
//
// The first call asks the identity service for an identity id (GetId) and keeps it for the run
// (never in a file), then for that identity's credentials (GetCredentialsForIdentity). Both are
// unsigned JSON 1.1 POSTs to the region's endpoint. Credentials are reused until five minutes
// before they expire; callers that arrive during a refresh share its one exchange and its outcome.
// When the service no longer knows the kept identity (ResourceNotFoundException), a new id is
// taken once. A refusal fails with CognitoException naming the operation and the service's error
// type, never a credential; a failed refresh is not cached, so the next call tries again.
// Thread rule: any thread. Ownership: in-flight refreshes keep what they need alive.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/Exceptions.h"
#include "Platform/Services/AwsCredentials.h"
#include "Platform/Services/HttpExchange.h"

namespace Platform {

// A refused or unreadable identity-service exchange. ErrorType() is the service's "__type" without
// its namespace ("NotAuthorizedException"); StatusCode() the HTTP status (0 when unreadable).
class CognitoException final : public Exception {
 public:
  CognitoException(std::string message, std::string errorType, int statusCode)
      : Exception(std::move(message)), errorType_(std::move(errorType)), statusCode_(statusCode) {}
  [[nodiscard]] const std::string& ErrorType() const noexcept { return errorType_; }
  [[nodiscard]] int StatusCode() const noexcept { return statusCode_; }
  const char* TypeName() const noexcept override { return "CognitoException"; }

 private:
  std::string errorType_;
  int statusCode_;
};

struct CognitoOptions {
  // The identity service's address; empty: "https://cognito-identity.<region>.amazonaws.com/".
  std::string Endpoint;
  // The clock that expiry is judged by; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> Clock;
};

class CognitoCredentials final : public AwsCredentialsProvider {
 public:
  CognitoCredentials(std::shared_ptr<HttpExchange> http, std::string identityPoolId, std::string region,
                     CognitoOptions options = {});
  ~CognitoCredentials() override;

  [[nodiscard]] Task<AwsCredentials> GetCredentialsAsync() override;
  // The identity id kept for this run, once one was handed out.
  [[nodiscard]] std::optional<std::string> IdentityId() const;

  // Credentials are renewed this long before they expire.
  static constexpr std::chrono::minutes kRefreshMargin{5};

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Platform

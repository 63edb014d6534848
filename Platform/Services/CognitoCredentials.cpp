/*
 * Hands out temporary AWS credentials for a pool identity, from a cache when it can.
 * GetCredentialsAsync returns the cached set, awaits a refresh that another caller began, or runs
 * one through FetchAsync, which settles the identity first and then asks for its credentials. The
 * state lives in a shared object that the coroutines hold, and its mutex guards the identity, the
 * cache and the running refresh. The mutex is released before any co_await, since a coroutine may
 * resume on another thread.
 */
#include "Platform/Services/CognitoCredentials.h"

#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Format.h"

namespace Platform {

namespace {

// Compared with the output of ShortType, so it carries no namespace.
constexpr const char* kNotFound = "ResourceNotFoundException";

// "com.amazonaws.cognito.identity.model#NotAuthorizedException" -> "NotAuthorizedException"
std::string ShortType(std::string type) {
  // "a.b#Throttled:detail" loses "a.b#" first and ":detail" second, leaving "Throttled"; text with
  // neither mark comes back unchanged.
  if (const auto hash = type.rfind('#'); hash != std::string::npos) type.erase(0, hash + 1);
  if (const auto colon = type.find(':'); colon != std::string::npos) type.erase(colon);
  return type;
}

// The empty error type cannot equal kNotFound, so FetchAsync rethrows this instead of taking a new
// identity.
CognitoException Unreadable(const std::string& operation, int status) {
  return CognitoException(
      Format("The identity service answered {0} with an unreadable body (status {1}).", operation, status), {}, status);
}

}  // namespace

struct CognitoCredentials::State {
  std::shared_ptr<HttpExchange> http;
  std::string poolId;
  std::string endpoint;
  // Called with the mutex held, so it must not call back into this object: the mutex is not
  // recursive.
  std::function<std::chrono::system_clock::time_point()> clock;

  mutable std::mutex mutex;
  std::optional<std::string> identityId;           // under mutex
  std::optional<AwsCredentials> cached;            // under mutex
  std::optional<Task<AwsCredentials>> refreshing;  // under mutex

  // One identity-service operation: its JSON answer, or CognitoException.
  static Task<nlohmann::json> CallAsync(std::shared_ptr<State> self, std::string operation, nlohmann::json body) {
    HttpExchangeRequest request{
        "POST",
        self->endpoint,
        {{"Content-Type", "application/x-amz-json-1.1"}, {"X-Amz-Target", "AWSCognitoIdentityService." + operation}},
        body.dump()};
    HttpExchangeResponse response = co_await self->http->SendAsync(std::move(request));
    // Parsing without exceptions turns a missing or broken body into a discarded value, for which
    // is_object() is false, so a refusal can still be typed by its header.
    nlohmann::json answer = nlohmann::json::parse(response.Body.value_or(""), nullptr, false);
    if (response.StatusCode == 200) {
      if (!answer.is_object()) throw Unreadable(operation, response.StatusCode);
      co_return answer;
    }
    std::string type;
    if (answer.is_object() && answer.contains("__type") && answer["__type"].is_string()) {
      type = ShortType(answer["__type"].get<std::string>());
    } else if (const std::string* header = response.FindHeader("x-amzn-ErrorType")) {
      type = ShortType(*header);
    }
    const std::string shown = type.empty() ? "no error type" : type;
    throw CognitoException(
        Format("The identity service refused {0}: {1} (status {2}).", operation, shown, response.StatusCode), type,
        response.StatusCode);
  }

  static Task<std::string> GetIdAsync(std::shared_ptr<State> self) {
    nlohmann::json body{{"IdentityPoolId", self->poolId}};
    nlohmann::json answer = co_await CallAsync(self, std::string("GetId"), std::move(body));
    // CallAsync returns for status 200 alone, and has already checked that the answer is an
    // object.
    if (!answer.contains("IdentityId") || !answer["IdentityId"].is_string()) throw Unreadable("GetId", 200);
    co_return answer["IdentityId"].get<std::string>();
  }

  static Task<AwsCredentials> GetCredentialsForIdentityAsync(std::shared_ptr<State> self, std::string identityId) {
    constexpr const char* kOperation = "GetCredentialsForIdentity";
    nlohmann::json body{{"IdentityId", identityId}};
    nlohmann::json answer = co_await CallAsync(self, std::string(kOperation), std::move(body));
    const auto found = answer.find("Credentials");
    if (found == answer.end() || !found->is_object()) throw Unreadable(kOperation, 200);
    const nlohmann::json& c = *found;
    const auto text = [&](const char* name) -> std::string {
      const auto it = c.find(name);
      if (it == c.end() || !it->is_string()) throw Unreadable(kOperation, 200);
      return it->get<std::string>();
    };
    const auto expiration = c.find("Expiration");
    if (expiration == c.end() || !expiration->is_number()) throw Unreadable(kOperation, 200);
    AwsCredentials credentials{text("AccessKeyId"), text("SecretKey"), text("SessionToken"), {}};
    // The number counts seconds since the Unix epoch, fractions allowed: 1700000000.5 becomes
    // 1700000000500 ms.
    const auto millis = static_cast<std::int64_t>(expiration->get<double>() * 1000.0);
    credentials.Expiration = std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
    co_return credentials;
  }

  // The kept identity's credentials; a kept identity the service forgot is replaced once.
  static Task<AwsCredentials> FetchAsync(std::shared_ptr<State> self) {
    std::optional<std::string> kept;
    {
      std::lock_guard lock(self->mutex);
      kept = self->identityId;
    }
    std::string identity;
    if (kept) {
      identity = *kept;
    } else {
      identity = co_await GetIdAsync(self);
      std::lock_guard lock(self->mutex);
      // Kept before the credentials are asked for, so a failure there does not cost another GetId
      // next time.
      self->identityId = identity;
    }
    // C++ forbids co_await inside a catch handler, so the handler sets a flag and the retry runs
    // after it.
    bool forgotten = false;
    try {
      co_return co_await GetCredentialsForIdentityAsync(self, identity);
    } catch (const CognitoException& e) {
      // An identity obtained in this very call is not replaced; its failure, like any other error
      // type, goes to the caller.
      if (!kept || e.ErrorType() != kNotFound) throw;
      forgotten = true;
    }
    if (forgotten) {
      identity = co_await GetIdAsync(self);
      {
        std::lock_guard lock(self->mutex);
        self->identityId = identity;
      }
    }
    co_return co_await GetCredentialsForIdentityAsync(self, identity);
  }
};

CognitoCredentials::CognitoCredentials(std::shared_ptr<HttpExchange> http, std::string identityPoolId,
                                       std::string region, CognitoOptions options)
    : state_(std::make_shared<State>()) {
  if (!http) throw ArgumentNullException("http");
  if (identityPoolId.empty()) throw ArgumentException("The identity pool id is empty.", "identityPoolId");
  state_->http = std::move(http);
  state_->poolId = std::move(identityPoolId);
  state_->endpoint = options.Endpoint.empty() ? Format("https://cognito-identity.{0}.amazonaws.com/", region)
                                              : std::move(options.Endpoint);
  state_->clock = options.Clock ? std::move(options.Clock) : [] { return std::chrono::system_clock::now(); };
}

// Does not stop a running refresh: its coroutine holds its own reference to the state.
CognitoCredentials::~CognitoCredentials() = default;

std::optional<std::string> CognitoCredentials::IdentityId() const {
  std::lock_guard lock(state_->mutex);
  return state_->identityId;
}

Task<AwsCredentials> CognitoCredentials::GetCredentialsAsync() {
  auto self = state_;
  TaskCompletionSource<AwsCredentials> refresh;
  std::optional<Task<AwsCredentials>> shared;
  {
    std::lock_guard lock(self->mutex);
    // With an Expiration of 12:00:00 the cached set is served at 11:54:59, and a refresh starts at
    // 11:55:00.
    if (self->cached && self->clock() < self->cached->Expiration - kRefreshMargin) co_return *self->cached;
    if (self->refreshing) {
      shared = *self->refreshing;
    } else {
      // Published under the same lock as the check above, so two callers cannot both become the
      // refresher.
      self->refreshing = refresh.GetTask();
    }
  }
  if (shared) co_return co_await *shared;

  // This caller runs the one refresh; the others await its outcome through `refreshing`.
  std::exception_ptr failure;
  std::optional<AwsCredentials> fetched;
  // Every failure is caught, because leaving early would keep `refreshing` set and later callers
  // would await a task that nobody completes.
  try {
    fetched = co_await State::FetchAsync(self);
  } catch (...) {
    failure = std::current_exception();
  }
  Task<AwsCredentials> outcome = refresh.GetTask();
  {
    std::lock_guard lock(self->mutex);
    if (fetched) self->cached = *fetched;
    // Cleared before the task completes, so a caller woken by a failure that asks again starts a
    // new refresh instead of joining the failed one.
    self->refreshing.reset();
  }
  if (failure) {
    refresh.SetException(failure);
  } else {
    refresh.SetResult(std::move(*fetched));
  }
  co_return co_await outcome;
}

}  // namespace Platform

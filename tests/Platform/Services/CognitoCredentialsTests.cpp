// Identity-pool credentials against a scripted loopback identity service (cpp-httplib), over the
// app's libcurl exchange.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Async/SyncWait.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-26 12:00:00 UTC
const Clock::time_point kStart{std::chrono::seconds(1798286400)};

// The identity service: GetId hands out "us-east-2:id-<n>", credentials expire one hour after
// kStart. Tests script refusals by operation and can hold the credentials answer.
class IdentityPeer {
 public:
  IdentityPeer() {
    server_.Post("/", [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); });
    port_ = server_.bind_to_any_port("127.0.0.1");  // listening from here on: early requests queue
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~IdentityPeer() {
    Release();
    server_.stop();
    thread_.join();
  }

  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The next `times` answers to `operation` are 400 refusals of `type`.
  void Refuse(const std::string& operation, const std::string& type, int times = 1) {
    std::lock_guard lock(mutex_);
    refusals_[operation] = {type, times};
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  bool WaitForCredentialRequests(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return credentialRequests_ >= count; });
  }
  int IdRequests() {
    std::lock_guard lock(mutex_);
    return idRequests_;
  }
  int CredentialRequests() {
    std::lock_guard lock(mutex_);
    return credentialRequests_;
  }
  std::vector<nlohmann::json> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  void Serve(const httplib::Request& request, httplib::Response& response) {
    const std::string target = request.get_header_value("X-Amz-Target");
    const std::string operation = target.substr(target.find('.') + 1);
    std::unique_lock lock(mutex_);
    bodies_.push_back(nlohmann::json::parse(request.body, nullptr, false));
    if (request.get_header_value("Content-Type") != "application/x-amz-json-1.1" ||
        target.rfind("AWSCognitoIdentityService.", 0) != 0 || request.has_header("Authorization")) {
      response.status = 400;
      return;
    }
    if (operation == "GetId") {
      ++idRequests_;
    } else {
      ++credentialRequests_;
      changed_.notify_all();
      changed_.wait_for(lock, 10s, [&] { return !holding_; });
    }
    auto& refusal = refusals_[operation];
    if (refusal.second > 0) {
      --refusal.second;
      response.status = 400;
      response.set_content(nlohmann::json{{"__type", refusal.first}, {"message", "refused"}}.dump(),
                           "application/x-amz-json-1.1");
      return;
    }
    nlohmann::json answer;
    if (operation == "GetId") {
      answer = {{"IdentityId", "us-east-2:id-" + std::to_string(idRequests_)}};
    } else {
      const double expiration = static_cast<double>(Clock::to_time_t(kStart + 1h));
      answer = {{"IdentityId", bodies_.back()["IdentityId"]},
                {"Credentials",
                 {{"AccessKeyId", "ASIA" + std::to_string(credentialRequests_)},
                  {"SecretKey", "peer-secret-key"},
                  {"SessionToken", "peer-session-token"},
                  {"Expiration", expiration}}}};
    }
    response.set_content(answer.dump(), "application/x-amz-json-1.1");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int idRequests_ = 0;
  int credentialRequests_ = 0;
  std::map<std::string, std::pair<std::string, int>> refusals_;
  std::vector<nlohmann::json> bodies_;
};

class CognitoTest : public ::testing::Test {
 protected:
  std::shared_ptr<CognitoCredentials> Make() {
    return std::make_shared<CognitoCredentials>(http_, "us-east-2:pool-1", "us-east-2",
                                                CognitoOptions{peer_.Url(), [this] { return now_.load(); }});
  }

  IdentityPeer peer_;
  std::shared_ptr<CurlHttpExchange> http_ = std::make_shared<CurlHttpExchange>();
  std::atomic<Clock::time_point> now_{kStart};
};

TEST_F(CognitoTest, KeepsTheIdentityAndReusesCredentialsUntilFiveMinutesBeforeExpiry) {
  auto credentials = Make();
  const AwsCredentials first = SyncWait(credentials->GetCredentialsAsync());
  EXPECT_EQ(first.AccessKeyId, "ASIA1");
  EXPECT_EQ(first.SecretKey, "peer-secret-key");
  EXPECT_EQ(first.SessionToken, "peer-session-token");
  EXPECT_EQ(first.Expiration, kStart + 1h);
  EXPECT_EQ(credentials->IdentityId(), "us-east-2:id-1");
  const auto bodies = peer_.Bodies();
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_EQ(bodies[0], (nlohmann::json{{"IdentityPoolId", "us-east-2:pool-1"}}));
  EXPECT_EQ(bodies[1], (nlohmann::json{{"IdentityId", "us-east-2:id-1"}}));

  now_ = kStart + 1h - 5min - 1s;  // still outside the last five minutes: reused
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA1");
  EXPECT_EQ(peer_.CredentialRequests(), 1);

  now_ = kStart + 1h - 5min;  // the last five minutes: renewed for the kept identity
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA2");
  EXPECT_EQ(peer_.IdRequests(), 1);
  EXPECT_EQ(peer_.CredentialRequests(), 2);
}

TEST_F(CognitoTest, ForgottenIdentityIsReplacedOnceThenTheRefusalStands) {
  auto credentials = Make();
  (void)SyncWait(credentials->GetCredentialsAsync());
  now_ = kStart + 2h;
  peer_.Refuse("GetCredentialsForIdentity", "ResourceNotFoundException");
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA3");
  EXPECT_EQ(credentials->IdentityId(), "us-east-2:id-2");
  EXPECT_EQ(peer_.IdRequests(), 2);

  now_ = kStart + 3h;
  peer_.Refuse("GetCredentialsForIdentity", "com.amazonaws.cognito.identity.model#ResourceNotFoundException", 2);
  try {
    (void)SyncWait(credentials->GetCredentialsAsync());
    FAIL() << "a second refusal must stand";
  } catch (const CognitoException& e) {
    EXPECT_EQ(e.ErrorType(), "ResourceNotFoundException");
  }
  EXPECT_EQ(peer_.IdRequests(), 3);  // one new id, not a loop
}

TEST_F(CognitoTest, RefusalNamesTheTypeAndNoCredentialAndIsNotCached) {
  auto credentials = Make();
  (void)SyncWait(credentials->GetCredentialsAsync());
  now_ = kStart + 2h;
  peer_.Refuse("GetCredentialsForIdentity", "NotAuthorizedException");
  try {
    (void)SyncWait(credentials->GetCredentialsAsync());
    FAIL() << "the refusal must fail the call";
  } catch (const CognitoException& e) {
    EXPECT_EQ(e.ErrorType(), "NotAuthorizedException");
    EXPECT_EQ(e.StatusCode(), 400);
    EXPECT_EQ(e.Message(), "The identity service refused GetCredentialsForIdentity: NotAuthorizedException (status 400).");
    for (const char* secret : {"peer-secret-key", "peer-session-token"}) {
      EXPECT_EQ(e.Message().find(secret), std::string::npos);
    }
  }
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA3");

  auto fresh = Make();
  peer_.Refuse("GetId", "NotAuthorizedException");
  EXPECT_THROW((void)SyncWait(fresh->GetCredentialsAsync()), CognitoException);
  EXPECT_EQ(fresh->IdentityId(), std::nullopt);
}

TEST_F(CognitoTest, UnreachableServiceFailsAsAnExchangeFailure) {
  CognitoCredentials credentials(http_, "pool", "us-east-2", {"http://127.0.0.1:1/", {}});
  EXPECT_THROW((void)SyncWait(credentials.GetCredentialsAsync()), IOException);
}

using CognitoConcurrency = CognitoTest;

TEST_F(CognitoConcurrency, TenConcurrentCallersShareOneRefresh) {
  auto credentials = Make();
  peer_.Hold();
  std::vector<Task<AwsCredentials>> calls(10);
  std::vector<std::thread> callers;
  for (auto& call : calls) callers.emplace_back([&call, credentials] { call = credentials->GetCredentialsAsync(); });
  for (auto& caller : callers) caller.join();
  ASSERT_TRUE(peer_.WaitForCredentialRequests(1));
  peer_.Release();
  for (auto& call : calls) EXPECT_EQ(SyncWait(call).AccessKeyId, "ASIA1");
  EXPECT_EQ(peer_.IdRequests(), 1);
  EXPECT_EQ(peer_.CredentialRequests(), 1);
}

TEST_F(CognitoConcurrency, ConcurrentCallersShareOneFailure) {
  auto credentials = Make();
  peer_.Hold();
  peer_.Refuse("GetCredentialsForIdentity", "NotAuthorizedException");
  std::vector<Task<AwsCredentials>> calls;
  for (int i = 0; i < 3; ++i) calls.push_back(credentials->GetCredentialsAsync());
  ASSERT_TRUE(peer_.WaitForCredentialRequests(1));
  peer_.Release();
  for (auto& call : calls) EXPECT_THROW((void)SyncWait(call), CognitoException);
  EXPECT_EQ(peer_.CredentialRequests(), 1);
}

}  // namespace
}  // namespace Platform

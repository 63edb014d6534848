// Identity-pool credentials against a scripted loopback identity service (cpp-httplib), over the
// app's libcurl exchange.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "Platform/Async/Executor.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "tests/Platform/Services/IdentityPeer.h"

namespace Platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using Testing::IdentityPeer;
using Testing::kStart;

// Gives each test its own peer, exchange and clock, so request counts, numbered ids and keys start
// from one in every test.
class CognitoTest : public ::testing::Test {
 protected:
  // Each call builds a separate object with no identity or credentials yet, while the exchange,
  // peer and clock are shared. The clock callback reads now_ through this, so the object must not
  // ask for the time once the fixture is gone.
  std::shared_ptr<CognitoCredentials> Make() {
    return std::make_shared<CognitoCredentials>(http_, "us-east-2:pool-1", "us-east-2",
                                                CognitoOptions{peer_.Url(), [this] { return now_.load(); }});
  }

  // Awaits made on the test thread resume on the pool, even when an earlier test in this process made it
  // the main thread: a test blocked waiting on the peer does not drain the main queue.
  ScopedContext noContext_{nullptr};
  IdentityPeer peer_;
  std::shared_ptr<CurlHttpExchange> http_ = std::make_shared<CurlHttpExchange>();
  // Atomic because the clock callback can run on a pool thread while the test thread moves the
  // time.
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
  // A first call needs two requests in this order: GetId with the pool, then the credentials
  // request carrying the id that GetId returned.
  const auto bodies = peer_.Bodies();
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_EQ(bodies[0], (nlohmann::json{{"IdentityPoolId", "us-east-2:pool-1"}}));
  EXPECT_EQ(bodies[1], (nlohmann::json{{"IdentityId", "us-east-2:id-1"}}));

  now_ = kStart + 1h - 5min - 1s;  // still outside the last five minutes: reused
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA1");
  EXPECT_EQ(peer_.CredentialRequests(), 1);

  // At exactly 55 minutes the credentials already count as due, so the boundary itself belongs to
  // renewal; one second earlier, at 54:59, they were still reused.
  now_ = kStart + 1h - 5min;  // the last five minutes: renewed for the kept identity
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA2");
  EXPECT_EQ(peer_.IdRequests(), 1);
  EXPECT_EQ(peer_.CredentialRequests(), 2);
}

TEST_F(CognitoTest, ForgottenIdentityIsReplacedOnceThenTheRefusalStands) {
  auto credentials = Make();
  (void)SyncWait(credentials->GetCredentialsAsync());
  // The peer stamps every answer with an expiry of kStart + 1h, so from here on each call finds
  // its credentials expired and has to go to the service.
  now_ = kStart + 2h;
  peer_.Refuse("GetCredentialsForIdentity", "ResourceNotFoundException");
  // The peer counts a request before refusing it: request 1 gave ASIA1, request 2 was refused, and
  // request 3, made with the new identity, gives ASIA3.
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA3");
  EXPECT_EQ(credentials->IdentityId(), "us-east-2:id-2");
  EXPECT_EQ(peer_.IdRequests(), 2);

  now_ = kStart + 3h;
  // Two refusals cover both the first try and the retry with the replacement identity. The type
  // comes with a namespace prefix here, and only the part after the # is expected in ErrorType().
  peer_.Refuse("GetCredentialsForIdentity", "com.amazonaws.cognito.identity.model#ResourceNotFoundException", 2);
  try {
    (void)SyncWait(credentials->GetCredentialsAsync());
    FAIL() << "a second refusal must stand";
  } catch (const CognitoException& e) {
    EXPECT_EQ(e.ErrorType(), "ResourceNotFoundException");
  }
  // One id from the first call, one from the replacement at 2h and one from the replacement at 3h.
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
    // The whole text is compared, so the message may hold the operation, the error type and the
    // status, but nothing else from the exchange.
    EXPECT_EQ(e.Message(),
              "The identity service refused GetCredentialsForIdentity: NotAuthorizedException (status 400).");
    for (const char* secret : {"peer-secret-key", "peer-session-token"}) {
      EXPECT_EQ(e.Message().find(secret), std::string::npos);
    }
  }
  // The single scripted refusal was used up by request 2. Success on request 3 shows that the
  // failure was not kept and replayed to the next caller.
  EXPECT_EQ(SyncWait(credentials->GetCredentialsAsync()).AccessKeyId, "ASIA3");

  // A new object is needed to reach GetId, because the first one already holds an identity. With
  // GetId refused, no identity may be recorded.
  auto fresh = Make();
  peer_.Refuse("GetId", "NotAuthorizedException");
  EXPECT_THROW((void)SyncWait(fresh->GetCredentialsAsync()), CognitoException);
  EXPECT_EQ(fresh->IdentityId(), std::nullopt);
}

TEST_F(CognitoTest, UnreachableServiceFailsAsAnExchangeFailure) {
  // With no listener expected on port 1 there is no answer to interpret, so the transport's
  // IOException must come through rather than a CognitoException.
  CognitoCredentials credentials(http_, "pool", "us-east-2", {"http://127.0.0.1:1/", {}});
  EXPECT_THROW((void)SyncWait(credentials.GetCredentialsAsync()), IOException);
}

using CognitoConcurrency = CognitoTest;

TEST_F(CognitoConcurrency, TenConcurrentCallersShareOneRefresh) {
  auto credentials = Make();
  // Held before any caller starts, so the refresh cannot finish and fill the cache before all ten
  // have asked.
  peer_.Hold();
  // Sized up front: each thread writes only its own element through a reference, which needs no
  // lock but would dangle if the vector grew.
  std::vector<Task<AwsCredentials>> calls(10);
  std::vector<std::thread> callers;
  for (auto& call : calls) callers.emplace_back([&call, credentials] { call = credentials->GetCredentialsAsync(); });
  for (auto& caller : callers) caller.join();
  // The peer counts the request before it blocks on the hold, so this returns while the answer is
  // still outstanding.
  ASSERT_TRUE(peer_.WaitForCredentialRequests(1));
  peer_.Release();
  for (auto& call : calls) EXPECT_EQ(SyncWait(call).AccessKeyId, "ASIA1");
  EXPECT_EQ(peer_.IdRequests(), 1);
  EXPECT_EQ(peer_.CredentialRequests(), 1);
}

TEST_F(CognitoConcurrency, ConcurrentCallersShareOneFailure) {
  auto credentials = Make();
  peer_.Hold();
  // Only one refusal is scripted. If the three callers did not share a request, a second request
  // would succeed and its EXPECT_THROW would fail.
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

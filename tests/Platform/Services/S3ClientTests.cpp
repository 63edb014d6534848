// The storage client's answers over the libcurl exchange, against a scripted loopback peer:
// refusals by code, a body cut short, an answer without a body, and what failures may name.
#include <gtest/gtest.h>

#include <mutex>

#include "Platform/Async/SyncWait.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Platform/Services/LoopbackServer.h"

namespace Platform {
namespace {

// The message text holds an escaped ampersand, so a parser that copied it raw would return
// "Refused &amp; logged" instead of the "Refused & logged" expected of ParseError below.
std::string ErrorBody(const std::string& code) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
         "</Code><Message>Refused &amp; logged</Message><Key>k</Key></Error>";
}

// A loopback storage peer whose answer depends only on the object key, so a test picks a failure
// by asking for "denied", "short" and so on. It also keeps the two credential headers of the
// latest request, which lets a test check what was really sent.
class ScriptedStorage {
 public:
  ScriptedStorage() : server_([this](httplib::Server& server) { Routes(server); }) {}

  [[nodiscard]] std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
  std::pair<std::string, std::string> LastAuthorizationAndToken() {
    std::lock_guard lock(mutex_);
    return {authorization_, token_};
  }

 private:
  void Routes(httplib::Server& server) {
    // The group captures all that follows the bucket, slashes included, and becomes the key. Only
    // GET under /photos/ is routed, which fits the path-style address built from Endpoint().
    server.Get("/photos/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      {
        // The headers are stored before an answer is chosen, so once a client holds any answer,
        // refusals included, they are there to read. The inner block frees the lock before the
        // answer is built.
        std::lock_guard lock(mutex_);
        authorization_ = request.get_header_value("Authorization");
        token_ = request.get_header_value("x-amz-security-token");
      }
      const std::string key = request.matches[1];
      if (key == "denied") {
        response.status = 403;
        response.set_content(ErrorBody("AccessDenied"), "application/xml");
      } else if (key == "expired") {
        response.status = 403;
        response.set_content(ErrorBody("ExpiredToken"), "application/xml");
      } else if (key == "missing") {
        response.status = 404;
        response.set_content(ErrorBody("NoSuchKey"), "application/xml");
      } else if (key == "plain-500") {
        // No body here, so the client has no error code to parse and must fall back on the status,
        // giving "HTTP 500".
        response.status = 500;
      } else if (key == "nobody") {  // 200 with neither a length nor a byte
        // Chunked encoding carries no Content-Length, and ending the sink at once sends no data.
        response.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
          sink.done();
          return true;
        });
      } else if (key == "short") {
        // Declares 100 bytes. The first call, at offset 0, writes 50; the next comes with offset
        // 50 and returns false, which makes httplib drop the connection, so the client sees 50 of
        // 100.
        response.set_content_provider(100, "image/png", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset > 0) return false;  // cut the connection after half the declared bytes
          sink.write(std::string(50, 'p').data(), 50);
          return true;
        });
      } else {
        response.set_content("whole", "image/png");
      }
    });
  }

  // Guards the two strings below, which the server's handler writes while the test's thread may
  // read them.
  std::mutex mutex_;
  std::string authorization_;
  std::string token_;
  Testing::LoopbackServer server_;  // last: stops serving before the members above go
};

// Member order matters: peer_ must be listening before s3_ is built, because the client's options
// take its port. credentials_ is shared with the client so that a test can script a failure after
// construction.
class S3ClientTest : public ::testing::Test {
 protected:
  ScriptedStorage peer_;
  std::shared_ptr<FakeCredentials> credentials_ = std::make_shared<FakeCredentials>();
  AmazonS3Client s3_{std::make_shared<CurlHttpExchange>(), credentials_, {{"us-east-2", peer_.Endpoint()}, {}}};
};

TEST_F(S3ClientTest, WholeShortAndMissingBodiesAreToldApart) {
  const auto whole = SyncWait(s3_.GetObject("photos", "whole"));
  EXPECT_EQ(whole.ResponseStream, "whole");
  EXPECT_EQ(whole.ContentLength, 5);
  EXPECT_EQ(whole.ContentType, "image/png");
  const auto [authorization, token] = peer_.LastAuthorizationAndToken();
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // header varies with the time of signing.
  EXPECT_EQ(authorization.rfind("AWS4-HMAC-SHA256 Credential=AKIDFAKE/", 0), 0U);
  EXPECT_EQ(token, "fake-token");

  const auto cut = SyncWait(s3_.GetObject("photos", "short"));
  ASSERT_TRUE(cut.ResponseStream);
  // A body cut short is an answer and not an exception: the caller learns of the loss by comparing
  // 50 received bytes with the declared 100.
  EXPECT_EQ(cut.ResponseStream->size(), 50U);
  EXPECT_EQ(cut.ContentLength, 100);

  // An answer with no body leaves ResponseStream unset, which differs from a present but empty
  // text.
  EXPECT_FALSE(SyncWait(s3_.GetObject("photos", "nobody")).ResponseStream);
}

TEST_F(S3ClientTest, RefusalsCarryTheCodeStatusAndKeyAndNoSecret) {
  struct Case {
    std::string key, code;
    int status;
  };
  const Case cases[] = {{"missing", "NoSuchKey", 404},
                        {"denied", "AccessDenied", 403},
                        {"expired", "ExpiredToken", 403},
                        {"plain-500", "HTTP 500", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    try {
      (void)SyncWait(s3_.GetObject("photos", c.key));
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "must fail";
    } catch (const StorageException& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_EQ(e.StatusCode(), c.status);
      EXPECT_EQ(e.Key(), c.key);
      EXPECT_NE(e.Message().find("\"" + c.key + "\""), std::string::npos) << e.Message();
      const auto [authorization, token] = peer_.LastAuthorizationAndToken();
      // The header ends in "Signature=" and hexadecimal digits, so the text after its last '=' is
      // the signature of this very request.
      const std::string signature = authorization.substr(authorization.rfind('=') + 1);
      // Were the signature empty, find would return 0 and the check would fail, so a request sent
      // without the header cannot pass unnoticed.
      for (const std::string& secret : {std::string("fake-secret"), std::string("fake-token"), signature}) {
        EXPECT_EQ(e.Message().find(secret), std::string::npos) << e.Message();
      }
    }
  }
  EXPECT_EQ(AmazonS3Client::ParseError(ErrorBody("NoSuchKey")),
            (std::pair<std::string, std::string>{"NoSuchKey", "Refused & logged"}));
}

TEST_F(S3ClientTest, ACredentialFailureFailsTheRequestBeforeAnythingIsSent) {
  // The failure is armed for the next credentials call. GetObject must pass it on with its type
  // kept, not wrapped in a StorageException.
  credentials_->FailNext(std::make_exception_ptr(IOException("no identity service")));
  EXPECT_THROW((void)SyncWait(s3_.GetObject("photos", "whole")), IOException);
  // The peer is new for each test, so an empty text means that its handler never ran.
  EXPECT_EQ(peer_.LastAuthorizationAndToken().first, "");
}

TEST(FakeStorage, HoldsAnswersAndScriptsShortMissingAndFailedBodies) {
  FakeStorageClient storage;
  storage.Put("photos", "a.png", "abc", "image/png");
  // While held, a request stays pending; Release lets the same task complete with its answer.
  storage.Hold();
  auto held = storage.GetObject("photos", "a.png");
  EXPECT_FALSE(held.IsCompleted());
  storage.Release();
  EXPECT_EQ(SyncWait(held).ResponseStream, "abc");

  storage.SetShortBody("b.png", 10);
  const auto cut = SyncWait(storage.GetObject("photos", "b.png"));
  // A short body delivers half of the declared length: 10 declared, 5 received.
  EXPECT_EQ(cut.ResponseStream->size(), 5U);
  storage.SetNoBody("c.png");
  EXPECT_FALSE(SyncWait(storage.GetObject("photos", "c.png")).ResponseStream);
  EXPECT_THROW((void)SyncWait(storage.GetObject("photos", "none.png")), StorageException);

  storage.FailNext(std::make_exception_ptr(IOException("down")));
  // The scripted failure is used up by this call, so the same post on the next line succeeds.
  EXPECT_THROW(SyncWait(storage.PostObject("photos", "d.png", "x", "image/png", "private")), IOException);
  SyncWait(storage.PostObject("photos", "d.png", "x", "image/png", "private"));
  // Only the successful post counts. The assertion also guards the index 0 below.
  ASSERT_EQ(storage.PostCount(), 1);
  EXPECT_EQ(storage.PostedObjects()[0].Acl, "private");
  // Counts a.png, b.png, c.png and the refused none.png, so a get that fails is counted too,
  // unlike a failed post.
  EXPECT_EQ(storage.GetCount(), 4);
}

}  // namespace
}  // namespace Platform

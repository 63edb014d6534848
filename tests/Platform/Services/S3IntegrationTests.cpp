// The storage client end to end: identity-pool credentials from a scripted identity service and
// real GET and POST Object exchanges against the storage test peer (s3rver, installed into
// peers/ by scripts/setup), started here on a free loopback port with a fresh data folder.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Async/SyncWait.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "tests/Platform/Services/IdentityPeer.h"
#include "tests/Platform/Services/StoragePeer.h"

namespace Platform {
namespace {

constexpr const char* kBucket = "photos";

// Pads the signature up to size with a repeatable pattern. With seed 1 the added bytes begin 1,
// 132, 7. As 131 is odd, 256 steps pass through every byte value, zero and line breaks included,
// so a transfer that treats the body as text would damage it.
std::string Bytes(const std::string& signature, int size, int seed) {
  std::string bytes = signature;
  for (int i = 0; static_cast<int>(bytes.size()) < size; ++i) bytes += static_cast<char>((i * 131 + seed) % 256);
  return bytes;
}

GetObjectResponse Get(AmazonS3Client& s3, const std::string& key) { return SyncWait(s3.GetObject(kBucket, key)); }

TEST(S3Integration, PostsAndGetsPhotosAgainstTheStoragePeer) {
  ASSERT_TRUE(Testing::StoragePeer::Installed()) << "the storage peer is not installed: run scripts/setup";
  Testing::StoragePeer storage(kBucket);
  ASSERT_GT(storage.Port(), 0) << "the storage peer did not start";

  Testing::IdentityPeer identity;
  // An hour of validity outlasts the test, which the request counts at the end rely on.
  identity.SetCredentials("S3RVER", std::chrono::system_clock::now() + std::chrono::hours(1));
  auto http = std::make_shared<CurlHttpExchange>();
  auto credentials =
      std::make_shared<CognitoCredentials>(http, "us-east-2:pool", "us-east-2", CognitoOptions{identity.Url(), {}});
  AmazonS3Client s3(http, credentials, {{"us-east-2", storage.Url()}, {}});

  const std::string png = Bytes("\x89PNG\r\n\x1a\n", 5000, 1);
  const std::string jpeg = Bytes("\xFF\xD8\xFF\xE0", 7000, 2);
  // The space and the slashes must lead to the same object from the form field of the POST and
  // from the encoded URL of the GET.
  const std::string pngKey = "17/My Album/1.png";
  const std::string jpegKey = "17/2.jpg";
  SyncWait(s3.PostObject(kBucket, pngKey, png, "image/png", "private"));
  SyncWait(s3.PostObject(kBucket, jpegKey, jpeg, "image/jpeg", "private"));

  const auto gotPng = Get(s3, pngKey);
  ASSERT_TRUE(gotPng.ResponseStream);
  // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of binary bytes.
  EXPECT_TRUE(*gotPng.ResponseStream == png);
  EXPECT_EQ(gotPng.ContentLength, static_cast<std::int64_t>(png.size()));
  EXPECT_EQ(gotPng.ContentType, "image/png");
  const auto gotJpeg = Get(s3, jpegKey);
  ASSERT_TRUE(gotJpeg.ResponseStream);
  EXPECT_TRUE(*gotJpeg.ResponseStream == jpeg);

  // Shorter than the first upload (3000 against 5000 bytes), so leftovers of the old object would
  // show.
  const std::string replaced = Bytes("\x89PNG\r\n\x1a\n", 3000, 3);
  SyncWait(s3.PostObject(kBucket, pngKey, replaced, "image/png", "private"));
  EXPECT_TRUE(Get(s3, pngKey).ResponseStream == replaced);

  try {
    (void)Get(s3, "17/missing.png");
    FAIL() << "a missing key must fail";
  } catch (const StorageException& e) {
    EXPECT_EQ(e.ErrorCode(), "NoSuchKey");
    EXPECT_EQ(e.StatusCode(), 404);
    EXPECT_EQ(e.Key(), "17/missing.png");
    EXPECT_EQ(e.Message().find("peer-secret-key"), std::string::npos);
  }
  // Seven storage requests were made above, yet the identity and its credentials were each fetched
  // once: they are kept and reused.
  EXPECT_EQ(identity.IdRequests(), 1);
  EXPECT_EQ(identity.CredentialRequests(), 1);
}

}  // namespace
}  // namespace Platform

// StorageClient: the photo store's two operations, GET Object and POST Object, as an interface;
// AmazonS3Client is the app's, FakeStorageClient (Fakes/) serves the tests.
//
//   GetObjectResponse r = co_await storage->GetObject(bucket, "17/Spheres/3.png");
//   if (!r.ResponseStream) ...;                                        // the answer had no body
//   if (r.ResponseStream->size() < *r.ContentLength) ...;              // cut short
//   co_await storage->PostObject(bucket, key, pngBytes, "image/png", "private");
//
// A refusal fails with StorageException, which carries the service's error code ("NoSuchKey",
// "AccessDenied", "ExpiredToken") and the key; a failed exchange with IOException. A body that is
// missing or shorter than declared is reported in the response, not hidden.
// Thread rule: any thread; tasks may complete on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"

namespace Platform {

class StorageException final : public Exception {
 public:
  StorageException(std::string message, std::string errorCode, int statusCode, std::string key)
      : Exception(std::move(message)),
        errorCode_(std::move(errorCode)),
        statusCode_(statusCode),
        key_(std::move(key)) {}
  [[nodiscard]] const std::string& ErrorCode() const noexcept { return errorCode_; }
  [[nodiscard]] int StatusCode() const noexcept { return statusCode_; }
  [[nodiscard]] const std::string& Key() const noexcept { return key_; }
  const char* TypeName() const noexcept override { return "StorageException"; }

 private:
  std::string errorCode_;
  int statusCode_;
  std::string key_;
};

struct GetObjectResponse {
  std::optional<std::string> ResponseStream;  // absent: the answer carried no body
  std::optional<std::int64_t> ContentLength;  // as declared by the service
  std::string ContentType;
};

class StorageClient {
 public:
  virtual ~StorageClient() = default;
  [[nodiscard]] virtual Task<GetObjectResponse> GetObject(std::string bucket, std::string key) = 0;
  // Completes when the service has stored the object; `acl` is a canned access ("private").
  [[nodiscard]] virtual Task<> PostObject(std::string bucket, std::string key, std::string bytes,
                                          std::string contentType, std::string acl) = 0;

 protected:
  StorageClient() = default;
  StorageClient(const StorageClient&) = delete;
  StorageClient& operator=(const StorageClient&) = delete;
};

}  // namespace Platform

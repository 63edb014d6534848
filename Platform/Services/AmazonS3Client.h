// AmazonS3Client: the app's StorageClient, on the storage service's own protocol over an
// HttpExchange, with credentials from an AwsCredentialsProvider.
//
//   auto http = std::make_shared<Platform::CurlHttpExchange>();
//   auto credentials = std::make_shared<Platform::CognitoCredentials>(http, poolId, "us-east-2");
//   Platform::AmazonS3Client s3(http, credentials, {"us-east-2"});
//   auto photo = co_await s3.GetObject(bucket, "17/1.png");
//
// GetObject answers 200 with the body as it arrived and the declared length; PostObject succeeds
// on 204 only. Any other answer fails with StorageException carrying the service's error code
// (from its XML error body, else "HTTP <status>"), the status and the key; its text names the
// operation, code and key, never a credential or signature.
// Thread rule: any thread. Ownership: shares the exchange and the provider.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/Services/AwsCredentials.h"
#include "Platform/Services/HttpExchange.h"
#include "Platform/Services/S3Requests.h"
#include "Platform/Services/StorageClient.h"

namespace Platform {

struct AmazonS3Options {
  S3Endpoint Endpoint;
  // The clock requests are dated by; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> Clock;
};

class AmazonS3Client final : public StorageClient {
 public:
  AmazonS3Client(std::shared_ptr<HttpExchange> http, std::shared_ptr<AwsCredentialsProvider> credentials,
                 AmazonS3Options options);

  [[nodiscard]] Task<GetObjectResponse> GetObject(std::string bucket, std::string key) override;
  [[nodiscard]] Task<> PostObject(std::string bucket, std::string key, std::string bytes, std::string contentType,
                                  std::string acl) override;

  // The code and message of an S3 XML error body ("<Error><Code>NoSuchKey</Code>..."), or empty.
  [[nodiscard]] static std::pair<std::string, std::string> ParseError(const std::string& body);

 private:
  std::shared_ptr<HttpExchange> http_;
  std::shared_ptr<AwsCredentialsProvider> credentials_;
  AmazonS3Options options_;
};

}  // namespace Platform

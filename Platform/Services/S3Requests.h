// S3Requests: the storage service's GET Object and POST Object exchanges, built as plain requests
// (pure: no I/O, no clock of their own), so each can be checked byte for byte.
//
//   S3Endpoint endpoint{"us-east-2"};                  // https://<bucket>.s3.us-east-2.amazonaws.com/<key>
//   S3Endpoint peer{"us-east-1", "http://127.0.0.1:4568"};  // path style: <endpoint>/<bucket>/<key>
//   HttpExchangeRequest get = S3Requests::BuildGetObject(endpoint, bucket, key, credentials, now);
//
// GET is signed in the Authorization header (payload hash of the empty body, the session token
// as x-amz-security-token). POST is a multipart form in the browser-upload layout: key, acl,
// Content-Type, x-amz-security-token, x-amz-algorithm, x-amz-credential, x-amz-date, policy,
// x-amz-signature, and the file last; the policy expires after kPolicyLifetime and pins each of
// those fields. Requests hold signatures and tokens: never log them.
// Thread rule: pure functions, any thread.
#pragma once

#include <chrono>
#include <string>

#include "Platform/Services/AwsCredentials.h"
#include "Platform/Services/HttpExchange.h"
#include "Platform/Services/SignatureV4.h"

namespace Platform {

struct S3Endpoint {
  std::string Region;
  // "http://127.0.0.1:4568": path-style requests to that address (test peers); empty: the
  // service's virtual-host address of each bucket.
  std::string PathStyleEndpoint;
};

namespace S3Requests {

inline constexpr std::chrono::minutes kPolicyLifetime{15};

using TimePoint = std::chrono::system_clock::time_point;

[[nodiscard]] std::string AmzDate(TimePoint time);  // "20261226T160405Z"
[[nodiscard]] std::string IsoTime(TimePoint time);  // "2026-12-26T16:04:05.000Z"

// The object's address and the Host header that goes with it.
struct ObjectAddress {
  std::string Url;
  std::string Host;
  std::string Path;  // raw, as signed
};
[[nodiscard]] ObjectAddress Address(const S3Endpoint& endpoint, const std::string& bucket, const std::string& key);

[[nodiscard]] HttpExchangeRequest BuildGetObject(const S3Endpoint& endpoint, const std::string& bucket,
                                                 const std::string& key, const AwsCredentials& credentials,
                                                 TimePoint now);

struct PostPolicyFields {
  std::string Bucket;
  std::string Key;
  std::string Acl;
  std::string ContentType;
  std::string SecurityToken;
  std::string Credential;  // "<access key id>/<date>/<region>/s3/aws4_request"
  std::string AmzDate;
  std::string Expiration;  // IsoTime
};
// The policy document, JSON with the expiration first and one exact-match condition per field.
[[nodiscard]] std::string PostPolicyDocument(const PostPolicyFields& fields);

[[nodiscard]] HttpExchangeRequest BuildPostObject(const S3Endpoint& endpoint, const std::string& bucket,
                                                  const std::string& key, const std::string& bytes,
                                                  const std::string& contentType, const std::string& acl,
                                                  const AwsCredentials& credentials, TimePoint now,
                                                  const std::string& boundary);

}  // namespace S3Requests

}  // namespace Platform

// SignatureV4: the request signature of the storage service (AWS Signature Version 4), pure and
// without I/O, and the signature of a browser-upload POST policy.
//
//   Platform::SignableRequest request{"GET", "/photos/17/1.png", {}, {{"Host", host}, {"x-amz-date", amzDate}},
//                                     Platform::SignatureV4::EmptyPayloadHash()};
//   auto signed = Platform::SignatureV4::Sign(request, {amzDate, "us-east-2", "s3"}, credentials);
//   headers.emplace_back("Authorization", signed.Authorization);
//
// The path is given as raw text (an object key may hold spaces or UTF-8); each segment is
// URI-encoded once and "/" is kept, as the storage service expects (no dot-segment folding).
// Query names and values are raw too and encoded here. Header names are compared without case,
// values are trimmed and inner runs of spaces folded to one; every header given is signed.
// The results hold the signature: never log them or put them into an error text.
// Thread rule: pure functions, any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Services/HttpExchange.h"

namespace Platform {

struct SignableRequest {
  std::string Method;
  std::string Path;  // raw, beginning with "/"
  std::vector<std::pair<std::string, std::string>> Query;
  HeaderList Headers;       // must include Host and the x-amz-date header
  std::string PayloadHash;  // lower-case hex SHA-256 of the body, or "UNSIGNED-PAYLOAD"
};

struct SigningScope {
  std::string AmzDate;  // "20150830T123600Z"
  std::string Region;   // "us-east-2"
  std::string Service;  // "s3"

  [[nodiscard]] std::string Date() const { return AmzDate.substr(0, 8); }
  // "20150830/us-east-2/s3/aws4_request"
  [[nodiscard]] std::string CredentialScope() const;
};

struct SigningCredentials {
  std::string AccessKeyId;
  std::string SecretKey;
};

struct SignedRequest {
  std::string CanonicalRequest;
  std::string SignedHeaders;  // "host;range;x-amz-date"
  std::string StringToSign;
  std::string Signature;      // lower-case hex
  std::string Authorization;  // the whole Authorization header value
};

namespace SignatureV4 {

inline constexpr std::string_view kAlgorithm = "AWS4-HMAC-SHA256";

[[nodiscard]] SignedRequest Sign(const SignableRequest& request, const SigningScope& scope,
                                 const SigningCredentials& credentials);

// The signing key of the scope's date, region and service (32 raw bytes).
[[nodiscard]] std::string SigningKey(const std::string& secretKey, const SigningScope& scope);
// A browser-upload policy's signature: hex HMAC of the base64 policy under the signing key.
[[nodiscard]] std::string SignPolicy(const std::string& base64Policy, const std::string& secretKey,
                                     const SigningScope& scope);

// RFC 3986 percent-encoding of everything but unreserved characters; "/" kept when asked.
[[nodiscard]] std::string UriEncode(std::string_view text, bool keepSlash);
[[nodiscard]] std::string Sha256Hex(std::string_view data);
[[nodiscard]] std::string HmacSha256(std::string_view key, std::string_view data);  // raw bytes
[[nodiscard]] std::string Hex(std::string_view bytes);
[[nodiscard]] std::string Base64(std::string_view bytes);
[[nodiscard]] const std::string& EmptyPayloadHash();

}  // namespace SignatureV4

}  // namespace Platform

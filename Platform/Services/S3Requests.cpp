/*
 * Builds signed GET and form-POST requests for an object store from plain arguments. Both builders
 * check the names, let Address derive URL, host and raw path, and take a SigningScope from the
 * caller's time, so that every date in one request agrees. GET then signs its header list and adds
 * the result as a header; POST writes a JSON policy, signs its base64 text and sends both as form
 * fields. Nothing is kept between calls.
 */
#include "Platform/Services/S3Requests.h"

#include <fmt/format.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform::S3Requests {

namespace {

std::tm UtcParts(TimePoint time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // gmtime_r fills this local struct, where gmtime would share one static buffer between threads.
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return parts;
}

std::string FormatTime(TimePoint time, const char* pattern) {
  const std::tm parts = UtcParts(time);
  // The longer of the two patterns in use yields 19 characters for a four-digit year. If a new
  // pattern overflowed the buffer, strftime would return 0 and the result would be an empty
  // string.
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, pattern, &parts);
  return std::string(text, length);
}

// Both builders call this before anything else. Address does not, because the POST builder passes
// it an empty key on purpose.
void CheckNames(const std::string& bucket, const std::string& key) {
  if (bucket.empty()) throw ArgumentException("The bucket name is empty.", "bucket");
  if (key.empty()) throw ArgumentException("The object key is empty.", "key");
  // A line break would end a form field or header early and let the rest pose as another.
  if (key.find_first_of("\r\n") != std::string::npos)
    throw ArgumentException("The object key has a line break.", "key");
}

}  // namespace

std::string AmzDate(TimePoint time) { return FormatTime(time, "%Y%m%dT%H%M%SZ"); }

std::string IsoTime(TimePoint time) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  // strftime has no field for milliseconds, so they are appended here, padded to three digits: 7
  // ms becomes ".007Z".
  return FormatTime(time, "%Y-%m-%dT%H:%M:%S") + fmt::format(".{:03}Z", millis < 0 ? millis + 1000 : millis);
}

// Path stays raw because Sign encodes it itself; Url holds the same path passed once through the
// same UriEncode, so the address sent and the path signed agree. With an empty key the path is "/"
// in the virtual-host form and "/bucket" in the path-style form.
ObjectAddress Address(const S3Endpoint& endpoint, const std::string& bucket, const std::string& key) {
  ObjectAddress address;
  if (endpoint.PathStyleEndpoint.empty()) {
    address.Host = Format("{0}.s3.{1}.amazonaws.com", bucket, endpoint.Region);
    address.Path = "/" + key;
    address.Url = "https://" + address.Host + SignatureV4::UriEncode(address.Path, true);
    return address;
  }
  std::string base = endpoint.PathStyleEndpoint;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const auto scheme = base.find("://");
  if (scheme == std::string::npos) throw ArgumentException("The storage endpoint has no scheme.", "endpoint");
  // A port stays part of the host, since this text becomes the signed Host header.
  address.Host = base.substr(scheme + 3);
  // A prefix such as "/store" would end up in Url but not in Path, and the signature would cover a
  // different path from the one requested.
  if (address.Host.find('/') != std::string::npos) {
    throw ArgumentException("The storage endpoint must not have a path.", "endpoint");
  }
  address.Path = "/" + bucket + (key.empty() ? "" : "/" + key);
  address.Url = base + SignatureV4::UriEncode(address.Path, true);
  return address;
}

HttpExchangeRequest BuildGetObject(const S3Endpoint& endpoint, const std::string& bucket, const std::string& key,
                                   const AwsCredentials& credentials, TimePoint now) {
  CheckNames(bucket, key);
  const ObjectAddress address = Address(endpoint, bucket, key);
  const SigningScope scope{AmzDate(now), endpoint.Region, "s3"};
  // These headers are both signed and sent. The x-amz-date value is the scope's own AmzDate, which
  // Sign also puts into the string to sign.
  SignableRequest signable{"GET",
                           address.Path,
                           {},
                           {{"Host", address.Host},
                            {"x-amz-content-sha256", SignatureV4::EmptyPayloadHash()},
                            {"x-amz-date", scope.AmzDate}},
                           SignatureV4::EmptyPayloadHash()};
  // The token must join the list before Sign runs, or it would be sent without being covered by
  // the signature.
  if (!credentials.SessionToken.empty())
    signable.Headers.emplace_back("x-amz-security-token", credentials.SessionToken);
  const SignedRequest signature = SignatureV4::Sign(signable, scope, {credentials.AccessKeyId, credentials.SecretKey});
  // The headers are moved out only now that Sign has read them. Authorization comes after that, as
  // it holds the signature and cannot be part of what is signed.
  HttpExchangeRequest request{"GET", address.Url, std::move(signable.Headers), {}};
  request.Headers.emplace_back("Authorization", signature.Authorization);
  return request;
}

std::string PostPolicyDocument(const PostPolicyFields& fields) {
  // ordered_json keeps members in insertion order; the plain json type would sort them by name.
  nlohmann::ordered_json policy;
  policy["expiration"] = fields.Expiration;
  // This reference points into the policy's own member storage. Add any further top-level member
  // before this line, since a later insertion may move the storage and leave the reference
  // dangling.
  auto& conditions = policy["conditions"] = nlohmann::ordered_json::array();
  const auto add = [&](const char* name, const std::string& value) {
    nlohmann::ordered_json condition;
    condition[name] = value;
    conditions.push_back(std::move(condition));
  };
  add("bucket", fields.Bucket);
  add("key", fields.Key);
  add("acl", fields.Acl);
  add("Content-Type", fields.ContentType);
  // BuildPostObject makes the same test before it writes the token field, so the form and the
  // policy hold the token together or not at all.
  if (!fields.SecurityToken.empty()) add("x-amz-security-token", fields.SecurityToken);
  add("x-amz-algorithm", std::string(SignatureV4::kAlgorithm));
  add("x-amz-credential", fields.Credential);
  add("x-amz-date", fields.AmzDate);
  // dump throws nlohmann's type_error when a string is not valid UTF-8, so a key with such bytes
  // fails here.
  return policy.dump();
}

HttpExchangeRequest BuildPostObject(const S3Endpoint& endpoint, const std::string& bucket, const std::string& key,
                                    const std::string& bytes, const std::string& contentType, const std::string& acl,
                                    const AwsCredentials& credentials, TimePoint now, const std::string& boundary) {
  CheckNames(bucket, key);
  // Both values are written unescaped into the form, where a line break could start a new header
  // or part.
  if (contentType.find_first_of("\r\n") != std::string::npos || acl.find_first_of("\r\n") != std::string::npos) {
    throw ArgumentException("The content type or access has a line break.", "contentType");
  }
  // The receiver looks for this marker to find the end of a part, so file bytes containing it
  // would cut the upload short.
  if (bytes.find("--" + boundary) != std::string::npos) {
    throw ArgumentException("The form boundary occurs in the file.", "boundary");
  }
  // The form is posted to the bucket; the object's key travels as a form field instead of in the
  // URL.
  const ObjectAddress address = Address(endpoint, bucket, {});
  const SigningScope scope{AmzDate(now), endpoint.Region, "s3"};
  // The initialisers are positional and must follow the member order of PostPolicyFields; as
  // nearly all are strings, a swap would still compile. With a time of 16:04:05 the expiration is
  // 16:19:05.
  PostPolicyFields fields{bucket,
                          key,
                          acl,
                          contentType,
                          credentials.SessionToken,
                          credentials.AccessKeyId + "/" + scope.CredentialScope(),
                          scope.AmzDate,
                          IsoTime(now + kPolicyLifetime)};
  const std::string policy = SignatureV4::Base64(PostPolicyDocument(fields));
  // The signature covers the base64 text, so the policy field below must carry this very string
  // and not a second encoding.
  const std::string signature = SignatureV4::SignPolicy(policy, credentials.SecretKey, scope);

  std::string body;
  const auto field = [&](const char* name, const std::string& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  };
  // Each value here must equal its condition in the policy, so a change to a field needs the same
  // change in PostPolicyDocument.
  field("key", key);
  field("acl", acl);
  field("Content-Type", contentType);
  if (!fields.SecurityToken.empty()) field("x-amz-security-token", fields.SecurityToken);
  field("x-amz-algorithm", std::string(SignatureV4::kAlgorithm));
  field("x-amz-credential", fields.Credential);
  field("x-amz-date", fields.AmzDate);
  field("policy", policy);
  field("x-amz-signature", signature);
  // The service reads no field after the file; the file name is the key's last segment.
  const std::string fileName = key.substr(key.rfind('/') + 1);
  // A quote would end the filename parameter early, so it is dropped: a last segment of a"b.png is
  // sent as ab.png. Only this label changes; the key field keeps the quote and still matches the
  // policy.
  std::string quoted;
  for (char c : fileName) {
    if (c != '"' && c != '\r' && c != '\n') quoted += c;
  }
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + quoted +
          "\"\r\nContent-Type: " + contentType + "\r\n\r\n";
  body += bytes;
  // The line break before the marker belongs to the delimiter, so it does not become part of the
  // stored file.
  body += "\r\n--" + boundary + "--\r\n";
  return HttpExchangeRequest{"POST",
                             address.Url,
                             {{"Host", address.Host}, {"Content-Type", "multipart/form-data; boundary=" + boundary}},
                             std::move(body)};
}

}  // namespace Platform::S3Requests

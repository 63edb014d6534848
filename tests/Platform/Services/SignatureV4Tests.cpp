// The request signer and the storage requests, checked against committed vectors (cases of the
// published signature test suite, the storage documentation's examples, and derived cases whose
// results were computed independently).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Platform/Services/S3Requests.h"
#include "Platform/Services/SignatureV4.h"

namespace Platform {
namespace {

// The EXPECT only adds a readable message, since a function that returns a value cannot use
// ASSERT. With the file missing, parse then throws and the test fails there.
nlohmann::json LoadVectors() {
  std::ifstream file(std::string(KELVORA_SERVICES_TEST_DIR) + "/vectors/sigv4.json");
  EXPECT_TRUE(file.good()) << "vectors/sigv4.json is missing";
  return nlohmann::json::parse(file);
}

TEST(SignatureV4, MatchesEveryRequestVector) {
  const auto vectors = LoadVectors();
  // Without a minimum, an empty list would let the loop below run zero times and pass.
  ASSERT_GE(vectors["requests"].size(), 8U);
  for (const auto& v : vectors["requests"]) {
    SCOPED_TRACE(v["name"].get<std::string>());
    // The signer receives the payload's hash and not the payload, so the hash is computed here
    // from the vector's text.
    SignableRequest request{v["method"], v["path"], {}, {}, SignatureV4::Sha256Hex(v["payload"].get<std::string>())};
    // Query and headers are lists of pairs, so repeated names and the vector's own order reach the
    // signer, which has to do any sorting itself.
    for (const auto& q : v["query"]) request.Query.emplace_back(q[0], q[1]);
    for (const auto& h : v["headers"]) request.Headers.emplace_back(h[0], h[1]);
    const SignedRequest signed_ =
        SignatureV4::Sign(request, {v["amzDate"], v["region"], v["service"]}, {v["accessKeyId"], v["secretKey"]});
    // The four results are checked in the order in which they derive from one another, so the
    // first mismatch shows the step that went wrong.
    EXPECT_EQ(signed_.CanonicalRequest, v["canonicalRequest"].get<std::string>());
    EXPECT_EQ(signed_.StringToSign, v["stringToSign"].get<std::string>());
    EXPECT_EQ(signed_.Signature, v["signature"].get<std::string>());
    EXPECT_EQ(signed_.Authorization, v["authorization"].get<std::string>());
  }
}

TEST(SignatureV4, MatchesSigningKeyAndPostPolicyVectors) {
  const auto vectors = LoadVectors();
  for (const auto& k : vectors["signingKeys"]) {
    // A signing key depends on the day, region and service but not on the time, so midnight is
    // added merely to complete the timestamp.
    const SigningScope scope{k["date"].get<std::string>() + "T000000Z", k["region"], k["service"]};
    EXPECT_EQ(SignatureV4::Hex(SignatureV4::SigningKey(k["secretKey"], scope)), k["signingKey"].get<std::string>());
  }
  for (const auto& p : vectors["postPolicies"]) {
    const std::string document =
        S3Requests::PostPolicyDocument({p["bucket"], p["key"], p["acl"], p["contentType"], p["securityToken"],
                                        p["credential"], p["amzDate"], p["expiration"]});
    // The document must match byte for byte: its Base64 form is what gets signed, so another field
    // order or one more space would change the signature.
    EXPECT_EQ(document, p["document"].get<std::string>());
    const std::string base64 = SignatureV4::Base64(document);
    EXPECT_EQ(base64, p["base64Policy"].get<std::string>());
    // The signature covers the Base64 text, not the JSON document behind it.
    EXPECT_EQ(SignatureV4::SignPolicy(base64, p["secretKey"], {p["amzDate"], p["region"], "s3"}),
              p["signature"].get<std::string>());
  }
}

TEST(SignatureV4, RejectsAPathThatIsNotAbsolute) {
  EXPECT_THROW((void)SignatureV4::Sign({"GET", "a/b", {}, {}, SignatureV4::EmptyPayloadHash()},
                                       {"20150830T123600Z", "us-east-1", "s3"}, {"AKID", "secret"}),
               ArgumentException);
}

// 2015-08-30 12:36:00 UTC
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1440938160));
// The token contains '/', '+' and '=', characters that URL encoding would alter; the tests expect
// it unchanged in the header.
const AwsCredentials kCredentials{"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "TOKEN/abc+=", {}};

std::string Header(const HttpExchangeRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.Headers) {
    if (key == name) return value;
  }
  return "<none>";
}

TEST(S3Requests, GetObjectAddressesVirtualHostOrPathStyleAndSignsTheToken) {
  // With no endpoint given, the bucket becomes part of the host name. In the path the space turns
  // into %20 while the slashes stay as separators.
  const auto get = S3Requests::BuildGetObject({"us-east-2", {}}, "photos", "17/My Album/1.png", kCredentials, kNow);
  EXPECT_EQ(get.Url, "https://photos.s3.us-east-2.amazonaws.com/17/My%20Album/1.png");
  EXPECT_EQ(Header(get, "Host"), "photos.s3.us-east-2.amazonaws.com");
  EXPECT_EQ(Header(get, "x-amz-date"), "20150830T123600Z");
  EXPECT_EQ(Header(get, "x-amz-security-token"), kCredentials.SessionToken);
  // Only the start of the header is compared, up to the signature's value. The token's header has
  // to appear among the signed ones, so it cannot be changed or dropped without breaking the
  // signature.
  EXPECT_EQ(Header(get, "Authorization")
                .rfind("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-2/s3/aws4_request, "
                       "SignedHeaders=host;x-amz-content-sha256;x-amz-date;x-amz-security-token, "
                       "Signature=",
                       0),
            0U);

  // With an endpoint given, the bucket moves into the path and Host keeps the port. The endpoint's
  // trailing slash must not be doubled, and '+' must become %2B, since some readers take a bare
  // plus for a space.
  const auto peer =
      S3Requests::BuildGetObject({"us-east-1", "http://127.0.0.1:4568/"}, "photos", "a+b.jpg", kCredentials, kNow);
  EXPECT_EQ(peer.Url, "http://127.0.0.1:4568/photos/a%2Bb.jpg");
  EXPECT_EQ(Header(peer, "Host"), "127.0.0.1:4568");
}

TEST(S3Requests, RejectsUnsafeOrEmptyNames) {
  // An empty bucket, an empty key, and a key with a line break, which could otherwise start a
  // header or form field of its own.
  const std::pair<std::string, std::string> cases[] = {{"", "k"}, {"b", ""}, {"b", "a\r\nx-amz-acl: public"}};
  for (const auto& [bucket, key] : cases) {
    EXPECT_THROW((void)S3Requests::BuildGetObject({"us-east-2", {}}, bucket, key, kCredentials, kNow),
                 ArgumentException)
        << key;
  }
  // The content type is written into the form's text as well, so a line break in it is refused
  // like one in a key.
  EXPECT_THROW((void)S3Requests::BuildPostObject({"us-east-2", {}}, "b", "k", "x", "image/png\r\nacl: public-read",
                                                 "private", kCredentials, kNow, "BOUNDARY"),
               ArgumentException);
}

TEST(S3Requests, PostObjectFormHasTheFieldsInOrderTheFileLastAndASignedPolicy) {
  // The explicit length of 10 is needed because the ninth byte is zero, where a plain conversion
  // from a literal would stop.
  const std::string bytes = std::string("\x89PNG\r\n\x1a\n\0\1", 10);
  const auto post = S3Requests::BuildPostObject({"us-east-2", {}}, "photos", "17/1.png", bytes, "image/png", "private",
                                                kCredentials, kNow, "BOUNDARY");
  EXPECT_EQ(post.Url, "https://photos.s3.us-east-2.amazonaws.com/");
  EXPECT_EQ(Header(post, "Content-Type"), "multipart/form-data; boundary=BOUNDARY");
  // A form upload carries its signature in the form fields, so there is no Authorization header.
  EXPECT_EQ(Header(post, "Authorization"), "<none>");

  std::vector<std::string> names;
  const std::string marker = "form-data; name=\"";
  // Collects the field names in the order of the body. Each search resumes one character past the
  // last match, and a name runs from the end of the marker to the next quote.
  for (auto at = post.Body.find(marker); at != std::string::npos; at = post.Body.find(marker, at + 1)) {
    const auto start = at + marker.size();
    names.push_back(post.Body.substr(start, post.Body.find('"', start) - start));
  }
  // The order is part of the contract: the storage service ignores form fields that come after the
  // file, so the policy and signature have to precede it.
  EXPECT_EQ(names, (std::vector<std::string>{"key", "acl", "Content-Type", "x-amz-security-token", "x-amz-algorithm",
                                             "x-amz-credential", "x-amz-date", "policy", "x-amz-signature", "file"}));
  // The file name is the key's last segment, "1.png" from "17/1.png". The bytes must stand
  // unaltered between the blank line and the closing boundary with its two extra hyphens.
  EXPECT_NE(post.Body.find("filename=\"1.png\"\r\nContent-Type: image/png\r\n\r\n" + bytes + "\r\n--BOUNDARY--\r\n"),
            std::string::npos);

  // Rebuilds the policy separately to compare it with the one in the body. Its expiration,
  // 12:51:00, is fifteen minutes after kNow at 12:36:00.
  const std::string document = S3Requests::PostPolicyDocument(
      {"photos", "17/1.png", "private", "image/png", kCredentials.SessionToken,
       "AKIDEXAMPLE/20150830/us-east-2/s3/aws4_request", "20150830T123600Z", "2015-08-30T12:51:00.000Z"});
  const std::string policy = SignatureV4::Base64(document);
  EXPECT_NE(post.Body.find("name=\"policy\"\r\n\r\n" + policy + "\r\n"), std::string::npos);
  // The region and the day used here must agree with the credential scope inside the policy.
  const std::string signature =
      SignatureV4::SignPolicy(policy, kCredentials.SecretKey, {"20150830T123600Z", "us-east-2", "s3"});
  EXPECT_NE(post.Body.find("name=\"x-amz-signature\"\r\n\r\n" + signature + "\r\n"), std::string::npos);
  // Content that contains the boundary line would end its part too early and truncate the upload,
  // so the builder refuses it.
  EXPECT_THROW((void)S3Requests::BuildPostObject({"us-east-2", {}}, "photos", "k", "a--BOUNDARYb", "image/png",
                                                 "private", kCredentials, kNow, "BOUNDARY"),
               ArgumentException);
}

}  // namespace
}  // namespace Platform

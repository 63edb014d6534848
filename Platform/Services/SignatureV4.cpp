/*
 * Computes AWS Signature Version 4 over OpenSSL's digest and HMAC functions. Sign normalises a
 * request into canonical text, hashes that into a string to sign, and signs it with a key derived
 * from the secret and the scope. SignPolicy uses the same derived key directly on a base64 policy.
 * The receiver rebuilds the same text, so one differing byte in order, case, spacing or encoding
 * makes the signature fail.
 */
#include "Platform/Services/SignatureV4.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <map>

#include "Platform/Core/Exceptions.h"

namespace Platform {

// Sign uses this text in both the string to sign and the Authorization value, and SigningKey mixes
// in the same four parts in the same order.
std::string SigningScope::CredentialScope() const { return Date() + "/" + Region + "/" + Service + "/aws4_request"; }

namespace SignatureV4 {

namespace {

// ASCII only, whatever the process's locale: a byte above 0x7F is always encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Trims the value and folds each inner run of spaces and tabs to one space.
std::string CanonicalValue(std::string_view value) {
  std::string out;
  bool pendingSpace = false;
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      // A space is only remembered here and written once another character follows. Leading blanks
      // are dropped because out is still empty, trailing ones because nothing follows: "  a \t b "
      // becomes "a b".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

}  // namespace

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9" and a space "%20". The signature format
// requires upper-case digits here. "%" is encoded too, so text that is already encoded would be
// encoded twice.
std::string UriEncode(std::string_view text, bool keepSlash) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a byte above 0x7F would be negative and the shift below would index
    // before the digit table.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c) || (keepSlash && c == '/')) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0F];
    }
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw InvalidOperationException("The SHA-256 digest could not be computed.");
  }
  return Hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// The result is raw bytes, not hex, because SigningKey feeds each result in as the next key.
std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
           data.size(), digest, &length) == nullptr) {
    throw InvalidOperationException("The HMAC could not be computed.");
  }
  // The length is passed explicitly, as the digest may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Base64(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes. Five bytes need 4 * (7 / 3) + 1 = 9; the call returns 8 and the resize
  // drops the zero.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

const std::string& EmptyPayloadHash() {
  // Computed once, at the first call, and shared by reference from then on.
  static const std::string hash = Sha256Hex({});
  return hash;
}

// Each step's output keys the next, so the order date, region, service, fixed suffix cannot
// change. The key is valid only for that one day, region and service.
std::string SigningKey(const std::string& secretKey, const SigningScope& scope) {
  std::string key = HmacSha256("AWS4" + secretKey, scope.Date());
  key = HmacSha256(key, scope.Region);
  key = HmacSha256(key, scope.Service);
  return HmacSha256(key, "aws4_request");
}

std::string SignPolicy(const std::string& base64Policy, const std::string& secretKey, const SigningScope& scope) {
  return Hex(HmacSha256(SigningKey(secretKey, scope), base64Policy));
}

SignedRequest Sign(const SignableRequest& request, const SigningScope& scope, const SigningCredentials& credentials) {
  if (request.Path.empty() || request.Path.front() != '/') {
    throw ArgumentException("The path to sign must begin with \"/\".", "request");
  }
  std::vector<std::pair<std::string, std::string>> query;
  query.reserve(request.Query.size());
  // Encoding comes before sorting because the canonical order is that of the encoded text; equal
  // names are then ordered by value.
  for (const auto& [name, value] : request.Query) query.emplace_back(UriEncode(name, false), UriEncode(value, false));
  std::sort(query.begin(), query.end());

  // Headers of one name are joined with "," in the order given.
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : request.Headers) {
    // The map sorts by lower-case name, as the canonical form requires. "X-A: 1" followed by "x-a:
    // 2" becomes the single entry "x-a:1,2".
    auto [it, added] = headers.try_emplace(Lower(CanonicalValue(name)), CanonicalValue(value));
    if (!added) it->second += "," + CanonicalValue(value);
  }

  SignedRequest out;
  std::string canonical = request.Method + "\n" + UriEncode(request.Path, true) + "\n";
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (i > 0) canonical += '&';
    canonical += query[i].first + "=" + query[i].second;
  }
  canonical += '\n';
  // The signed-header list grows in the same loop, so its names match the order of the canonical
  // lines, as in "host;x-amz-date".
  for (const auto& [name, value] : headers) {
    canonical += name + ":" + value + "\n";
    if (!out.SignedHeaders.empty()) out.SignedHeaders += ';';
    out.SignedHeaders += name;
  }
  // Every header line already ends in a line break, so the one added here makes the blank line
  // that separates the headers from the list of names. PayloadHash is used as given and is not
  // checked against a body.
  canonical += "\n" + out.SignedHeaders + "\n" + request.PayloadHash;
  out.CanonicalRequest = std::move(canonical);

  out.StringToSign = std::string(kAlgorithm) + "\n" + scope.AmzDate + "\n" + scope.CredentialScope() + "\n" +
                     Sha256Hex(out.CanonicalRequest);
  // The derived key's raw bytes sign the text; only the final result is turned into hex.
  out.Signature = Hex(HmacSha256(SigningKey(credentials.SecretKey, scope), out.StringToSign));
  out.Authorization = std::string(kAlgorithm) + " Credential=" + credentials.AccessKeyId + "/" +
                      scope.CredentialScope() + ", SignedHeaders=" + out.SignedHeaders + ", Signature=" + out.Signature;
  return out;
}

}  // namespace SignatureV4

}  // namespace Platform

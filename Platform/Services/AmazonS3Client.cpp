/*
 * Turns object reads and uploads into single HTTP exchanges. Each operation waits for credentials,
 * has S3Requests build a request dated by the clock, sends it, and compares the status with the
 * one code that means success. Any other status goes through one path that reads the XML error
 * body and builds the exception to throw. Nothing is retried here.
 */
#include "Platform/Services/AmazonS3Client.h"

#include <fmt/format.h>

#include <random>
#include <utility>

#include "Platform/Core/Format.h"

namespace Platform {

namespace {

// The text between <name> and </name>, with the five XML entities read back.
std::string ElementText(const std::string& body, const std::string& name) {
  const std::string open = "<" + name + ">";
  const auto start = body.find(open);
  if (start == std::string::npos) return {};
  // The search starts at the opening tag, so an earlier stray closing tag is ignored. If either
  // tag is absent the result is empty, the same as for an empty element.
  const auto end = body.find("</" + name + ">", start);
  if (end == std::string::npos) return {};
  const std::string raw = body.substr(start + open.size(), end - start - open.size());
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (raw.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
        out += c;
        // Stops on the entity's last character, since the loop adds one more. In "a&lt;b" the
        // match at 1 moves i to 4 and then 5, the "b". Output is not scanned again, so "&amp;lt;"
        // becomes "&lt;" and not "<".
        i += std::char_traits<char>::length(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += raw[i];
  }
  return out;
}

StorageException Refusal(const char* operation, const HttpExchangeResponse& response, const std::string& key) {
  auto [code, message] = AmazonS3Client::ParseError(response.Body.value_or(""));
  // Covers a missing body or one that is not an S3 error, so a bare 503 is reported as "HTTP 503".
  if (code.empty()) code = Format("HTTP {0}", response.StatusCode);
  std::string text = Format("{0} of \"{1}\" failed: {2} ({3})", operation, key, code, response.StatusCode);
  if (!message.empty()) text += ": " + message;
  return StorageException(std::move(text), std::move(code), response.StatusCode, key);
}

std::string NewBoundary() {
  // One generator per thread, so concurrent uploads need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return fmt::format("----KelvoraFormBoundary{:016x}{:016x}", random(), random());
}

}  // namespace

AmazonS3Client::AmazonS3Client(std::shared_ptr<HttpExchange> http, std::shared_ptr<AwsCredentialsProvider> credentials,
                               AmazonS3Options options)
    : http_(std::move(http)), credentials_(std::move(credentials)), options_(std::move(options)) {
  if (!http_) throw ArgumentNullException("http");
  if (!credentials_) throw ArgumentNullException("credentials");
  // Filled in once here, so the operations can call the clock without testing it.
  if (!options_.Clock) options_.Clock = [] { return std::chrono::system_clock::now(); };
}

std::pair<std::string, std::string> AmazonS3Client::ParseError(const std::string& body) {
  if (body.find("<Error>") == std::string::npos) return {};
  return {ElementText(body, "Code"), ElementText(body, "Message")};
}

Task<GetObjectResponse> AmazonS3Client::GetObject(std::string bucket, std::string key) {
  // Copies of what the exchange needs, so the client may go while a request runs.
  auto http = http_;
  auto options = options_;
  const AwsCredentials credentials = co_await credentials_->GetCredentialsAsync();
  // The clock is read after the credentials arrive, so waiting for them does not age the request's
  // date.
  HttpExchangeRequest request = S3Requests::BuildGetObject(options.Endpoint, bucket, key, credentials, options.Clock());
  HttpExchangeResponse response = co_await http->SendAsync(std::move(request));
  if (response.StatusCode != 200) throw Refusal("GetObject", response, key);
  GetObjectResponse out;
  // The body is moved out only after the status check, because Refusal still reads it on failure.
  out.ResponseStream = std::move(response.Body);
  out.ContentLength = response.DeclaredLength;
  if (const std::string* type = response.FindHeader("Content-Type")) out.ContentType = *type;
  co_return out;
}

Task<> AmazonS3Client::PostObject(std::string bucket, std::string key, std::string bytes, std::string contentType,
                                  std::string acl) {
  auto http = http_;
  auto options = options_;
  const AwsCredentials credentials = co_await credentials_->GetCredentialsAsync();
  // A boundary occurring inside the bytes would end that form part early, so a new one is drawn
  // until the bytes do not contain it.
  std::string boundary = NewBoundary();
  while (bytes.find(boundary) != std::string::npos) boundary = NewBoundary();
  HttpExchangeRequest request = S3Requests::BuildPostObject(options.Endpoint, bucket, key, bytes, contentType, acl,
                                                            credentials, options.Clock(), boundary);
  HttpExchangeResponse response = co_await http->SendAsync(std::move(request));
  if (response.StatusCode != 204) throw Refusal("PostObject", response, key);
}

}  // namespace Platform

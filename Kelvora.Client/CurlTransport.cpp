#include "Kelvora.Client/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Format.h"
#include "Platform/Services/CurlMultiWorker.h"

namespace Kelvora::Client {

namespace {

constexpr const char* kClosedMessage = "The transport was closed.";
constexpr curl_off_t kUpFrontLimit = curl_off_t{64} << 20;

// One exchange: what it sends and what has arrived.
class Exchange final : public Platform::CurlMultiWorker::Exchange {
 public:
  Exchange(HttpRequest request, std::string url) : request_(std::move(request)), url_(std::move(url)) {}

  Platform::Task<HttpResponse> GetTask() const { return done_.GetTask(); }

  void Prepare(void* easy) override {
    if (!request_.ContentType.empty()) {
      AppendHeader(Platform::Format("Content-Type: {0}; charset=utf-8", request_.ContentType));
    }
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.Method.c_str());
    if (request_.Method != "GET") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.Body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.Body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    handle_ = easy;
    // libcurl sends a request again on a new connection when a kept connection closes before any
    // byte of its answer, whatever the method; on a connection of its own the loss is reported.
    if (request_.FreshConnection) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  }

  void Complete(void* easy, int code) override {
    if (code != CURLE_OK) return Fail(Platform::CurlFailureText(code, ErrorText()));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    done_.SetResult(HttpResponse{static_cast<int>(status), std::move(received_)});
  }

  void Fail(std::string message) override {
    done_.SetException(std::make_exception_ptr(HttpRequestException(std::move(message))));
  }

 private:
  // Appends what arrived, keeping the body's spare capacity: the announced length is reserved at
  // the first piece (up to kUpFrontLimit: an announcement is not trusted further than that), and
  // growth is geometric beyond it.
  static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Exchange*>(user);
    std::string& body = self.received_;
    const std::size_t length = size * count;
    std::size_t needed = body.size() + length + HttpResponse::kSpareCapacity;
    if (body.empty()) {
      curl_off_t announced = -1;
      if (curl_easy_getinfo(self.handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
          announced > 0 && static_cast<std::size_t>(announced) > length && announced <= kUpFrontLimit) {
        needed = static_cast<std::size_t>(announced) + HttpResponse::kSpareCapacity;
      }
    }
    if (body.capacity() < needed) body.reserve(std::max(needed, 2 * body.capacity()));
    body.append(data, length);
    return length;
  }

  HttpRequest request_;
  std::string url_;
  std::string received_;
  void* handle_ = nullptr;  // the handle of this exchange, from Prepare on
  Platform::TaskCompletionSource<HttpResponse> done_;
};

std::string JoinUrl(const std::string& base, const std::string& path) {
  if (base.empty()) return path;
  const bool baseSlash = base.back() == '/';
  const bool pathSlash = !path.empty() && path.front() == '/';
  if (baseSlash && pathSlash) return base + path.substr(1);
  if (!baseSlash && !pathSlash) return base + "/" + path;
  return base + path;
}

}  // namespace

struct CurlTransport::Impl {
  Impl(std::string base, CurlTransportOptions options)
      : baseUrl(std::move(base)), worker({options.ConnectTimeout, options.TotalTimeout}) {}

  std::string baseUrl;
  Platform::CurlMultiWorker worker;
};

CurlTransport::CurlTransport(std::string baseUrl, CurlTransportOptions options)
    : impl_(std::make_unique<Impl>(std::move(baseUrl), options)) {}

CurlTransport::~CurlTransport() = default;

const std::string& CurlTransport::BaseUrl() const noexcept { return impl_->baseUrl; }

Platform::Task<HttpResponse> CurlTransport::SendAsync(HttpRequest request) {
  auto url = JoinUrl(impl_->baseUrl, request.Path);
  auto exchange = std::make_shared<Exchange>(std::move(request), std::move(url));
  auto task = exchange->GetTask();
  if (!impl_->worker.Submit(std::move(exchange))) throw HttpRequestException(kClosedMessage);
  return task;
}

}  // namespace Kelvora::Client

#include "Kelvora.Client/CurlTransport.h"

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Format.h"
#include "Platform/Services/CurlRules.h"

namespace Kelvora::Client {

namespace {

// One exchange: its easy handle, what it sends and what has arrived.
struct Exchange {
  HttpRequest request;
  std::string url;
  std::string received;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;
  Platform::TaskCompletionSource<HttpResponse> done;

  Exchange() = default;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Exchange*>(user)->received.append(data, size * count);
  return size * count;
}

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
  std::string baseUrl;
  CurlTransportOptions options;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::shared_ptr<Exchange>> incoming;                // under mutex
  bool stopping = false;                                         // under mutex
  std::unordered_map<CURL*, std::shared_ptr<Exchange>> running;  // worker thread only
  std::thread worker;

  void Run();
  void Start(const std::shared_ptr<Exchange>& exchange);
  void Finish(CURL* easy, CURLcode code);
};

CurlTransport::CurlTransport(std::string baseUrl, CurlTransportOptions options) : impl_(std::make_unique<Impl>()) {
  Platform::CurlGlobalInit();
  impl_->baseUrl = std::move(baseUrl);
  impl_->options = options;
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) throw Platform::InvalidOperationException("The HTTP transport could not be created.");
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

const std::string& CurlTransport::BaseUrl() const noexcept { return impl_->baseUrl; }

Platform::Task<HttpResponse> CurlTransport::SendAsync(HttpRequest request) {
  auto exchange = std::make_shared<Exchange>();
  exchange->url = JoinUrl(impl_->baseUrl, request.Path);
  exchange->request = std::move(request);
  auto task = exchange->done.GetTask();
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) throw HttpRequestException("The transport was closed.");
    impl_->incoming.push_back(std::move(exchange));
  }
  curl_multi_wakeup(impl_->multi);
  return task;
}

void CurlTransport::Impl::Start(const std::shared_ptr<Exchange>& exchange) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    exchange->done.SetException(
        std::make_exception_ptr(HttpRequestException("The HTTP request could not be created.")));
    return;
  }
  exchange->easy = easy;
  const auto& request = exchange->request;
  if (!request.ContentType.empty()) {
    exchange->headers = curl_slist_append(
        exchange->headers, Platform::Format("Content-Type: {0}; charset=utf-8", request.ContentType).c_str());
  }
  exchange->headers = curl_slist_append(exchange->headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, exchange->url.c_str());
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  if (request.Method != "GET") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
  Platform::ApplyCurlRules(easy, {options.ConnectTimeout, options.TotalTimeout}, exchange->errorText);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, exchange.get());
  // libcurl sends a request again on a new connection when a kept connection closes before any
  // byte of its answer, whatever the method; on a connection of its own the loss is reported.
  if (request.FreshConnection) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    exchange->done.SetException(
        std::make_exception_ptr(HttpRequestException("The HTTP request could not be started.")));
    return;
  }
  running.emplace(easy, exchange);
}

void CurlTransport::Impl::Finish(CURL* easy, CURLcode code) {
  auto found = running.find(easy);
  if (found == running.end()) return;
  auto exchange = std::move(found->second);
  running.erase(found);
  curl_multi_remove_handle(multi, easy);
  if (code != CURLE_OK) {
    exchange->done.SetException(
        std::make_exception_ptr(HttpRequestException(Platform::CurlFailureText(code, exchange->errorText))));
    return;
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  exchange->done.SetResult(HttpResponse{static_cast<int>(status), std::move(exchange->received)});
}

void CurlTransport::Impl::Run() {
  for (;;) {
    std::deque<std::shared_ptr<Exchange>> added;
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      added.swap(incoming);
      stop = stopping;
    }
    if (stop) {
      for (auto& exchange : added) {
        exchange->done.SetException(std::make_exception_ptr(HttpRequestException("The transport was closed.")));
      }
      for (auto& [easy, exchange] : running) {
        curl_multi_remove_handle(multi, easy);
        exchange->done.SetException(std::make_exception_ptr(HttpRequestException("The transport was closed.")));
      }
      running.clear();
      return;
    }
    for (const auto& exchange : added) Start(exchange);

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace Kelvora::Client

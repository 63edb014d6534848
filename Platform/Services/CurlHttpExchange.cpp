#include "Platform/Services/CurlHttpExchange.h"

#include <curl/curl.h>

#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"

namespace Platform {

namespace {

constexpr const char* kClosedMessage = "The transport was closed.";

struct Exchange {
  HttpExchangeRequest request;
  HttpExchangeResponse response;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;
  TaskCompletionSource<HttpExchangeResponse> done;

  Exchange() = default;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
  void Fail(std::string message) { done.TrySetException(std::make_exception_ptr(IOException(std::move(message)))); }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  if (!exchange->response.Body) exchange->response.Body.emplace();
  exchange->response.Body->append(data, size * count);
  return size * count;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    exchange->response.Headers.clear();  // a new status line (after 100 Continue): start over
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    exchange->response.Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * count;
}

}  // namespace

struct CurlHttpExchange::Impl {
  CurlTimeouts timeouts;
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

CurlHttpExchange::CurlHttpExchange(CurlTimeouts timeouts) : impl_(std::make_unique<Impl>()) {
  CurlGlobalInit();
  impl_->timeouts = timeouts;
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) throw InvalidOperationException("The HTTP transport could not be created.");
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

CurlHttpExchange::~CurlHttpExchange() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

Task<HttpExchangeResponse> CurlHttpExchange::SendAsync(HttpExchangeRequest request) {
  auto exchange = std::make_shared<Exchange>();
  exchange->request = std::move(request);
  auto task = exchange->done.GetTask();
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) throw IOException(kClosedMessage);
    impl_->incoming.push_back(std::move(exchange));
  }
  curl_multi_wakeup(impl_->multi);
  return task;
}

void CurlHttpExchange::Impl::Start(const std::shared_ptr<Exchange>& exchange) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return exchange->Fail("The HTTP request could not be created.");
  exchange->easy = easy;
  const auto& request = exchange->request;
  for (const auto& [name, value] : request.Headers) {
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    exchange->headers = curl_slist_append(exchange->headers, line.c_str());
  }
  exchange->headers = curl_slist_append(exchange->headers, "Expect:");
  ApplyCurlRules(easy, timeouts, exchange->errorText);
  curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str());
  if (request.Method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, exchange.get());
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return exchange->Fail("The HTTP request could not be started.");
  running.emplace(easy, exchange);
}

void CurlHttpExchange::Impl::Finish(CURL* easy, CURLcode code) {
  auto found = running.find(easy);
  if (found == running.end()) return;
  auto exchange = std::move(found->second);
  running.erase(found);
  curl_multi_remove_handle(multi, easy);
  // A body cut short is handed on with what arrived, so the caller can tell it from a whole one.
  if (code != CURLE_OK && code != CURLE_PARTIAL_FILE) return exchange->Fail(CurlFailureText(code, exchange->errorText));
  auto& response = exchange->response;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  response.StatusCode = static_cast<int>(status);
  curl_off_t declared = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  if (declared >= 0) {
    response.DeclaredLength = static_cast<std::int64_t>(declared);
    if (!response.Body) response.Body.emplace();  // a declared empty body is a body
  }
  exchange->done.TrySetResult(std::move(response));
}

void CurlHttpExchange::Impl::Run() {
  for (;;) {
    std::deque<std::shared_ptr<Exchange>> added;
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      added.swap(incoming);
      stop = stopping;
    }
    if (stop) {
      for (auto& exchange : added) exchange->Fail(kClosedMessage);
      for (auto& [easy, exchange] : running) {
        curl_multi_remove_handle(multi, easy);
        exchange->Fail(kClosedMessage);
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

}  // namespace Platform

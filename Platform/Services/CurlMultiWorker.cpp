/*
 * Drives many transfers from one thread. Submit queues an exchange under the mutex and wakes the
 * worker; Run takes the whole queue, starts its entries, lets libcurl make progress and passes
 * finished transfers to Finish. A started exchange sits in `running`, which keeps it and its easy
 * handle alive until the transfer ends or the worker stops.
 */
#include "Platform/Services/CurlMultiWorker.h"

#include <curl/curl.h>

#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "Platform/Core/Exceptions.h"

namespace Platform {

namespace {
constexpr const char* kClosedMessage = "The transport was closed.";
}

CurlMultiWorker::Exchange::~Exchange() {
  static_assert(kErrorTextSize >= CURL_ERROR_SIZE);
  // The handle goes first, as it may still point to the header list, which libcurl does not copy.
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (headers_ != nullptr) curl_slist_free_all(headers_);
}

void CurlMultiWorker::Exchange::AppendHeader(const std::string& line) {
  headers_ = curl_slist_append(headers_, line.c_str());
}

struct CurlMultiWorker::Impl {
  CurlTimeouts timeouts;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::shared_ptr<Exchange>> incoming;                // under mutex
  bool stopping = false;                                         // under mutex
  std::unordered_map<CURL*, std::shared_ptr<Exchange>> running;  // worker thread only
  std::thread worker;

  ~Impl() {
    if (multi != nullptr) curl_multi_cleanup(multi);
  }
  void Run();
  void Start(const std::shared_ptr<Exchange>& exchange);
  void Finish(CURL* easy, CURLcode code);
};

CurlMultiWorker::CurlMultiWorker(CurlTimeouts timeouts) : impl_(std::make_unique<Impl>()) {
  CurlGlobalInit();
  impl_->timeouts = timeouts;
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) throw InvalidOperationException("The HTTP transport could not be created.");
  impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

CurlMultiWorker::~CurlMultiWorker() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->worker.join();
}

bool CurlMultiWorker::Submit(std::shared_ptr<Exchange> exchange) {
  {
    std::lock_guard lock(impl_->mutex);
    // Flag and queue share one lock, so an accepted exchange is in the queue before the worker's
    // last swap and gets its Fail.
    if (impl_->stopping) return false;
    impl_->incoming.push_back(std::move(exchange));
  }
  curl_multi_wakeup(impl_->multi);
  return true;
}

void CurlMultiWorker::Impl::Start(const std::shared_ptr<Exchange>& exchange) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return exchange->Fail("The HTTP request could not be created.");
  exchange->easy_ = easy;
  ApplyCurlRules(easy, timeouts, exchange->errorText_);
  exchange->Prepare(easy);
  // A name with a bare colon tells libcurl to leave out the header it would add itself. It must
  // join the list before the list is set below.
  exchange->AppendHeader("Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers_);
  // A handle that was not added never enters `running`; it is freed with the exchange.
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return exchange->Fail("The HTTP request could not be started.");
  running.emplace(easy, exchange);
}

void CurlMultiWorker::Impl::Finish(CURL* easy, CURLcode code) {
  auto found = running.find(easy);
  if (found == running.end()) return;
  // Moved out so that erasing the entry does not free the easy handle that Complete still reads.
  auto exchange = std::move(found->second);
  running.erase(found);
  curl_multi_remove_handle(multi, easy);
  exchange->Complete(easy, code);
}

void CurlMultiWorker::Impl::Run() {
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
      // The result is passed by value because removing the handle in Finish invalidates `message`.
      if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
    }
    // Waits a second at most. A wakeup sent before this call still ends the wait at once, so a
    // Submit during the steps above is not delayed.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace Platform

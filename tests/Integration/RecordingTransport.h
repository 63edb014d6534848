// RecordingTransport: the real transport to the test service with every request remembered in
// the order it was sent, the WHERE texts of the searches, and scripted answers in place of the
// next exchanges (an outage: a status such as 503, or a failed exchange). Requests that a
// predicate picks can be held back until the test releases them, to see which are in flight at
// once.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Kelvora::Client::ServiceTesting {

class RecordingTransport final : public HttpTransport {
 public:
  explicit RecordingTransport(std::string baseUrl) : inner_(std::move(baseUrl)) {}

  Platform::Task<HttpResponse> SendAsync(HttpRequest request) override {
    std::optional<int> scripted;
    std::shared_ptr<Platform::TaskCompletionSource<void>> gate;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (!failures_.empty()) {
        scripted = failures_.front();
        failures_.pop_front();
      } else if (hold_ && hold_(request)) {
        gate = std::make_shared<Platform::TaskCompletionSource<void>>();
        held_.push_back(gate);
        heldChanged_.notify_all();
      }
    }
    if (scripted) return Fail(*scripted);
    if (gate) return SendLater(gate, std::move(request));
    return inner_.SendAsync(std::move(request));
  }

  // Holds back every later request that `hold` picks, until Release.
  void Hold(std::function<bool(const HttpRequest&)> hold) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(hold);
  }
  // True once `count` requests are held (false after ten seconds).
  bool WaitHeld(std::size_t count) {
    std::unique_lock lock(mutex_);
    return heldChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return held_.size() >= count; });
  }
  // Sends the held requests and holds nothing more.
  void Release() {
    std::vector<std::shared_ptr<Platform::TaskCompletionSource<void>>> gates;
    {
      std::lock_guard lock(mutex_);
      hold_ = nullptr;
      gates.swap(held_);
    }
    for (const auto& gate : gates) gate->SetResult();
  }

  // The next exchange answers `status` without reaching the service; 0 fails it as a lost
  // connection would.
  void FailNext(int status) {
    std::lock_guard lock(mutex_);
    failures_.push_back(status);
  }
  [[nodiscard]] std::vector<HttpRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // POSTs (searches, counts, inserts).
  [[nodiscard]] std::size_t Reads() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [](const HttpRequest& r) { return r.Method == "POST"; }));
  }
  // The WHERE text of every row search, in order.
  [[nodiscard]] std::vector<std::string> Searches() const {
    std::vector<std::string> texts;
    for (const auto& request : Requests()) {
      if (request.Method == "POST" && request.Path == "search") {
        texts.push_back(nlohmann::json::parse(request.Body).value("whereQuery", std::string()));
      }
    }
    return texts;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  Platform::Task<HttpResponse> SendLater(std::shared_ptr<Platform::TaskCompletionSource<void>> gate,
                                         HttpRequest request) {
    co_await gate->GetTask();
    co_return co_await inner_.SendAsync(std::move(request));
  }
  static Platform::Task<HttpResponse> Fail(int status) {
    if (status == 0) throw HttpRequestException("Couldn't connect to server");
    co_return HttpResponse{status, "Service Unavailable"};
  }

  CurlTransport inner_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::deque<int> failures_;
  std::function<bool(const HttpRequest&)> hold_;
  std::vector<std::shared_ptr<Platform::TaskCompletionSource<void>>> held_;
  std::condition_variable heldChanged_;
};

}  // namespace Kelvora::Client::ServiceTesting

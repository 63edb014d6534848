// FakeTransport: a scriptable HttpTransport for the client's unit tests. Every request is
// recorded and stays pending until the test answers or fails it, in any order; an optional
// responder answers requests at once instead.
//
//   auto fake = std::make_shared<FakeTransport>();
//   KelvoraClient client(fake);
//   auto task = client.CountRows<TestRow>();
//   ASSERT_TRUE(fake->WaitForRequests(1));
//   EXPECT_EQ(fake->Request(0).Body, R"({"whereQuery":"","tables":["tr"],"columns":null})");
//   fake->Answer(0, 200, "3");
//
// Thread rule: any thread; completing a request never runs the awaiting code inline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "Kelvora.Client/HttpTransport.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Kelvora::Client::Testing {

class FakeTransport final : public HttpTransport {
 public:
  using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  Platform::Task<HttpResponse> SendAsync(HttpRequest request) override {
    Responder responder;
    Platform::TaskCompletionSource<HttpResponse> done;
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      index = requests_.size();  // this request's own entry, whatever others add meanwhile
      responder = responder_;
      // While the responder decides, the request is not the test's to answer: it counts as
      // answered until the responder leaves it waiting.
      requests_.push_back(Entry{request, done, static_cast<bool>(responder)});
    }
    changed_.notify_all();
    if (responder) {
      if (auto response = responder(request)) {
        done.SetResult(std::move(*response));
      } else {
        std::lock_guard lock(mutex_);
        requests_.at(index).answered = false;
      }
    }
    return done.GetTask();
  }

  // Answers later requests at once when the responder returns a response (else they wait).
  // Requests that came before keep waiting for the test (Waiting() lists them).
  void SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }

  [[nodiscard]] std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  [[nodiscard]] HttpRequest Request(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return requests_.at(index).request;
  }
  [[nodiscard]] std::vector<HttpRequest> Requests() const {
    std::lock_guard lock(mutex_);
    std::vector<HttpRequest> all;
    for (const auto& e : requests_) all.push_back(e.request);
    return all;
  }
  // The indexes of the requests waiting for the test's answer, in arrival order.
  [[nodiscard]] std::vector<std::size_t> Waiting() const {
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < requests_.size(); ++i)
      if (!requests_[i].answered) waiting.push_back(i);
    return waiting;
  }
  // Waits until at least `count` requests have arrived.
  [[nodiscard]] bool WaitForRequests(std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
  }

  void Answer(std::size_t index, int status, std::string body = {}) {
    Platform::TaskCompletionSource<HttpResponse> done;
    {
      std::lock_guard lock(mutex_);
      done = requests_.at(index).done;
      MarkAnswered(index);
    }
    done.SetResult(HttpResponse{status, std::move(body)});
  }
  void Fail(std::size_t index, std::exception_ptr error) {
    Platform::TaskCompletionSource<HttpResponse> done;
    {
      std::lock_guard lock(mutex_);
      done = requests_.at(index).done;
      MarkAnswered(index);
    }
    done.SetException(std::move(error));
  }
  // Answers every request not answered yet with `status` and `body`.
  void AnswerAll(int status, std::string body = {}) {
    for (std::size_t i = 0; i < Count(); ++i) {
      bool answered;
      {
        std::lock_guard lock(mutex_);
        answered = requests_.at(i).answered;
      }
      if (!answered) Answer(i, status, body);
    }
  }

 private:
  struct Entry {
    HttpRequest request;
    Platform::TaskCompletionSource<HttpResponse> done;
    bool answered;
  };
  void MarkAnswered(std::size_t index) {
    if (requests_.at(index).answered) throw Platform::InvalidOperationException("The request was already answered.");
    requests_.at(index).answered = true;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Entry> requests_;
  Responder responder_;
};

}  // namespace Kelvora::Client::Testing

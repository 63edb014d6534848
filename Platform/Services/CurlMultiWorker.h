// CurlMultiWorker: one worker thread that runs libcurl exchanges together on one multi handle
// (connections are kept and reused between exchanges). The HTTP transports build on it: each one
// describes its exchange as a CurlMultiWorker::Exchange, which completes the transport's own task.
//
//   struct Get final : Platform::CurlMultiWorker::Exchange { ... Prepare, Complete, Fail ... };
//   Platform::CurlMultiWorker worker(timeouts);
//   if (!worker.Submit(std::make_shared<Get>(...))) throw SomeFailure("The transport was closed.");
//
// Every exchange gets the shared libcurl rules (CurlRules.h) and an empty "Expect:" header, so larger
// bodies need no 100-continue round trip. The header stays free of libcurl: handles are opaque pointers.
// Thread rule: Submit from any thread; an exchange's Prepare, Complete and Fail run on the worker thread,
// and exactly one of Complete and Fail runs. Destroying the worker fails the exchanges still queued or
// running with "The transport was closed.".
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Platform/Services/CurlRules.h"

struct curl_slist;

namespace Platform {

class CurlMultiWorker final {
 public:
  // One request and what becomes of it.
  class Exchange {
   public:
    Exchange() = default;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    virtual ~Exchange();

    // Sets the request's options on `easy` (a CURL*) and adds its headers through AppendHeader.
    virtual void Prepare(void* easy) = 0;
    // The transfer ended with `code` (a CURLcode); the answer's status and lengths can be read from `easy`.
    virtual void Complete(void* easy, int code) = 0;
    // The exchange could not be made, or the worker closed first; `message` says which.
    virtual void Fail(std::string message) = 0;

   protected:
    void AppendHeader(const std::string& line);
    // libcurl's words for the failure of the transfer, for CurlFailureText.
    [[nodiscard]] const char* ErrorText() const noexcept { return errorText_; }

   private:
    friend class CurlMultiWorker;
    static constexpr std::size_t kErrorTextSize = 256;

    void* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    char errorText_[kErrorTextSize] = {};
  };

  explicit CurlMultiWorker(CurlTimeouts timeouts = {});
  ~CurlMultiWorker();
  CurlMultiWorker(const CurlMultiWorker&) = delete;
  CurlMultiWorker& operator=(const CurlMultiWorker&) = delete;

  // Queues the exchange; false, and nothing queued, once the worker is being destroyed.
  [[nodiscard]] bool Submit(std::shared_ptr<Exchange> exchange);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform

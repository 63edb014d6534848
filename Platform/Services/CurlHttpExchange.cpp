/*
 * Turns an HTTP request into a libcurl transfer and its answer into a task. SendAsync wraps the
 * request in an Exchange and queues it; the worker calls Prepare to set the options, libcurl feeds
 * header lines and body bytes into response_ through the static callbacks, and Complete or Fail
 * settles the task. The callbacks get the Exchange as a raw pointer, so it must stay in place
 * until the transfer ends.
 */
#include "Platform/Services/CurlHttpExchange.h"

#include <curl/curl.h>

#include <exception>
#include <utility>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Services/CurlMultiWorker.h"

namespace Platform {

namespace {

class Exchange final : public CurlMultiWorker::Exchange {
 public:
  explicit Exchange(HttpExchangeRequest request) : request_(std::move(request)) {}

  Task<HttpExchangeResponse> GetTask() const { return done_.GetTask(); }

  void Prepare(void* easy) override {
    for (const auto& [name, value] : request_.Headers) {
      // "Name;" sends a header with an empty value; "Name:" would remove it.
      AppendHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    curl_easy_setopt(easy, CURLOPT_URL, request_.Url.c_str());
    if (request_.Method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.Method.c_str());
      // libcurl keeps this pointer without copying the bytes, so request_ must not change during
      // the transfer; the explicit size lets a body contain zero bytes.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.Body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.Body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  }

  // With 100 bytes declared and 60 received, the task succeeds with a DeclaredLength of 100 and a
  // 60-byte Body.
  void Complete(void* easy, int code) override {
    // A body cut short is handed on with what arrived, so the caller can tell it from a whole one.
    if (code != CURLE_OK && code != CURLE_PARTIAL_FILE) return Fail(CurlFailureText(code, ErrorText()));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response_.StatusCode = static_cast<int>(status);
    // libcurl reports -1 for an unknown length; DeclaredLength is then not assigned, and Body
    // stays unset if no bytes came.
    curl_off_t declared = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared >= 0) {
      response_.DeclaredLength = static_cast<std::int64_t>(declared);
      if (!response_.Body) response_.Body.emplace();  // a declared empty body is a body
    }
    done_.TrySetResult(std::move(response_));
  }

  void Fail(std::string message) override {
    done_.TrySetException(std::make_exception_ptr(IOException(std::move(message))));
  }

 private:
  // May run many times for one answer; returning less than size * count would make libcurl abort
  // the transfer.
  static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& response = static_cast<Exchange*>(user)->response_;
    if (!response.Body) response.Body.emplace();
    response.Body->append(data, size * count);
    return size * count;
  }

  static std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
  }

  static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& headers = static_cast<Exchange*>(user)->response_.Headers;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      headers.clear();  // a new status line (after 100 Continue): start over
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      // Only the first colon splits, so "Host: a:80\r\n" gives "Host" and "a:80"; the blank line
      // that ends the headers has none and is skipped.
      headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
  }

  HttpExchangeRequest request_;
  HttpExchangeResponse response_;
  TaskCompletionSource<HttpExchangeResponse> done_;
};

}  // namespace

struct CurlHttpExchange::Impl {
  explicit Impl(CurlTimeouts timeouts) : worker(timeouts) {}
  CurlMultiWorker worker;
};

CurlHttpExchange::CurlHttpExchange(CurlTimeouts timeouts) : impl_(std::make_unique<Impl>(timeouts)) {}

// Defined here because unique_ptr needs the complete Impl; it blocks until the worker thread has
// ended.
CurlHttpExchange::~CurlHttpExchange() = default;

Task<HttpExchangeResponse> CurlHttpExchange::SendAsync(HttpExchangeRequest request) {
  auto exchange = std::make_shared<Exchange>(std::move(request));
  // Taken first, since the next line gives the exchange away.
  auto task = exchange->GetTask();
  // SendAsync is not a coroutine, so this throws out of the call itself and not through the task.
  if (!impl_->worker.Submit(std::move(exchange))) throw IOException("The transport was closed.");
  return task;
}

}  // namespace Platform

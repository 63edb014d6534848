// The asynchronous half of Utilities: the await that leaves the caller's context, and the one
// PATCH exchange of every column update.
//
//   auto text = co_await Utilities::ReleaseContext(client.SearchRows<DbMemberEmails>(query));  // on a worker
//   HttpResponse r = co_await Utilities::PatchAsync(transport, "database/ma/42", R"({"city":"..."})");
//
// ReleaseContext: the code after the await resumes on a worker thread, not on the caller's
// context (the main thread). PatchAsync: the answer is returned unread; the caller checks its
// status. Thread rule: any thread. The transport must outlive the exchange.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "Kelvora.Client/HttpTransport.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client::Utilities {

// The HTTP method of every column update.
inline constexpr std::string_view Patch = "PATCH";

template <typename T>
[[nodiscard]] auto ReleaseContext(Platform::Task<T> task) {
  return Platform::ReleaseContext(std::move(task));
}

// One PATCH of `content` (UTF-8 "application/json") to `requestUri`, relative to the
// transport's base address.
[[nodiscard]] inline Platform::Task<HttpResponse> PatchAsync(HttpTransport& client, std::string requestUri,
                                                             std::string content) {
  return client.SendAsync(
      HttpRequest{std::string(Patch), std::move(requestUri), std::move(content), "application/json", false});
}

}  // namespace Kelvora::Client::Utilities

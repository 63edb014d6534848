// ScriptedService: a transport that answers the client's requests at once, by kind (insert,
// count, row search, column search, column update), from handlers a test sets, and keeps a log
// of what was asked. Requests whose handler returns nothing go on to a FakeTransport, where
// they wait until the test answers them by hand.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../Client/FakeTransport.h"

namespace Kelvora::Client::Testing {

enum class RequestKind { Insert, Count, Search, ColumnSearch, Patch };

struct SeenRequest {
  RequestKind kind;
  std::string table;  // the table of an insert, count or search; the path of a column update
  std::string where;  // the WHERE text of a count or search
  std::string body;
};

class ScriptedService final : public HttpTransport {
 public:
  using Handler = std::function<std::optional<HttpResponse>(const SeenRequest&)>;

  explicit ScriptedService(std::shared_ptr<FakeTransport> manual) : manual_(std::move(manual)) {}

  Platform::Task<HttpResponse> SendAsync(HttpRequest request) override {
    if (auto response = Answer(request)) return Platform::Task<HttpResponse>::FromResult(std::move(*response));
    return manual_->SendAsync(std::move(request));
  }
  ScriptedService(const ScriptedService&) = delete;
  ScriptedService& operator=(const ScriptedService&) = delete;

  // Defaults: inserts get keys 100, 101, ...; counts 0; searches []; column updates 200.
  void OnInsert(Handler h) { Set(insert_, std::move(h)); }
  void OnCount(Handler h) { Set(count_, std::move(h)); }
  void OnSearch(Handler h) { Set(search_, std::move(h)); }
  void OnColumnSearch(Handler h) { Set(columnSearch_, std::move(h)); }
  void OnPatch(Handler h) { Set(patch_, std::move(h)); }

  [[nodiscard]] std::vector<SeenRequest> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  [[nodiscard]] std::size_t CountOf(RequestKind kind) const {
    std::size_t n = 0;
    for (const auto& r : Seen()) n += r.kind == kind ? 1 : 0;
    return n;
  }
  // Bodies of the column updates to `member`, oldest first.
  [[nodiscard]] std::vector<std::string> PatchesOf(const std::string& member) const {
    std::vector<std::string> values;
    for (const auto& r : Seen()) {
      if (r.kind != RequestKind::Patch) continue;
      auto body = nlohmann::json::parse(r.body);
      if (body.contains(member)) values.push_back(body[member].get<std::string>());
    }
    return values;
  }
  void ClearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

  static HttpResponse Ok(std::string body) { return HttpResponse{200, std::move(body)}; }

 private:
  void Set(Handler& slot, Handler h) {
    std::lock_guard lock(mutex_);
    slot = std::move(h);
  }

  std::optional<HttpResponse> Answer(const HttpRequest& request) {
    SeenRequest seen{RequestKind::Patch, request.Path, {}, request.Body};
    if (request.Method == "POST") {
      if (request.Path.rfind("database/", 0) == 0) {
        seen.kind = RequestKind::Insert;
        seen.table = request.Path.substr(9);
      } else {
        auto body = nlohmann::json::parse(request.Body);
        seen.table = body["tables"].empty() ? "" : body["tables"][0].get<std::string>();
        seen.where = body["whereQuery"].get<std::string>();
        if (request.Path == "search/count") {
          seen.kind = RequestKind::Count;
        } else {
          seen.kind = body["columns"].is_null() ? RequestKind::Search : RequestKind::ColumnSearch;
        }
      }
    }
    Handler handler;
    std::int64_t key = 0;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(seen);
      switch (seen.kind) {
        case RequestKind::Insert:
          handler = insert_;
          key = nextKey_++;
          break;
        case RequestKind::Count:
          handler = count_;
          break;
        case RequestKind::Search:
          handler = search_;
          break;
        case RequestKind::ColumnSearch:
          handler = columnSearch_;
          break;
        case RequestKind::Patch:
          handler = patch_;
          break;
      }
    }
    if (handler) return handler(seen);
    switch (seen.kind) {
      case RequestKind::Insert:
        return Ok(std::to_string(key));
      case RequestKind::Count:
        return Ok("0");
      case RequestKind::Search:
      case RequestKind::ColumnSearch:
        return Ok("[]");
      case RequestKind::Patch:
        return Ok("");
    }
    return std::nullopt;
  }

  std::shared_ptr<FakeTransport> manual_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
  Handler insert_, count_, search_, columnSearch_, patch_;
  std::int64_t nextKey_ = 100;
};

}  // namespace Kelvora::Client::Testing

#include "Kelvora.Client/KelvoraClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <shared_mutex>
#include <typeinfo>
#include <unordered_map>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbMasterParent.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IForcePermissioned.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/ServiceRequests.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Core/NewRowInfo.h"

namespace Kelvora::Client {

namespace {

std::mutex& LoggerMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<ILogger>& LoggerSlot() {
  static std::shared_ptr<ILogger> logger;
  return logger;
}

void LogMessage(std::string_view message) {
  if (auto logger = KelvoraClient::Logger()) logger->Log(message);
}

// The queue of one row's column updates: table and key.
struct RowKey {
  std::string abbr;
  std::int64_t key = 0;
  friend bool operator==(const RowKey&, const RowKey&) = default;
};
struct RowKeyHash {
  std::size_t operator()(const RowKey& k) const noexcept {
    return std::hash<std::string>{}(k.abbr) * 397 ^ std::hash<std::int64_t>{}(k.key);
  }
};

// One member of an update's body: the column (or "name[position]" for an element) and its literal.
struct Assignment {
  ColumnInfo column;
  std::string member;
  std::string literal;
  bool stamp = false;  // a dated row's last-updated time, sent with every change of the row
};

using WatchShared = KelvoraClient::UpdateWatch::Shared;

struct PendingPatch {
  std::weak_ptr<DbRow> row;
  std::vector<Assignment> assignments;  // the changed column or element first, then the stamp
  std::vector<std::string> columns;     // the column of each assignment
  HttpRequest request;
  bool resend = false;  // a column's newest value sent once more after a status-less failure
  std::vector<std::shared_ptr<WatchShared>> watches;  // the open watches that took it in
};

// A failed update that open watches took in; handed out once, by whichever asks first.
struct WatchedFailure {
  UpdateFailure failure;
  bool handedOut = false;
  std::int32_t openHolders = 0;  // open watches holding it: the last to close hands it on
};

// What brings one column back to its newest value on the service: its newest whole value sent
// (when sent since the queue began) and the newest value of each element sent after it.
struct ColumnReplay {
  std::vector<Assignment> assignments;

  void Record(const Assignment& sent) {
    if (sent.member == sent.column.Name()) {
      assignments.clear();
    } else {
      std::erase_if(assignments, [&](const Assignment& a) { return a.member == sent.member; });
    }
    assignments.push_back(sent);
  }
};

struct RowQueue {
  std::deque<PendingPatch> waiting;  // behind the one in flight
  std::unordered_map<std::string, std::int32_t> pendingColumns;
  std::unordered_map<std::string, ColumnReplay> replay;  // columns with an update answered
  // Columns whose update failed without an answer: it may still reach the service, late. After
  // a resend failed so, only a newer value sent since makes it matter (the resend was newest).
  struct Uncertain {
    std::string column;
    bool onlyIfNewer = false;
  };
  std::vector<Uncertain> uncertain;

  // Under queuesMutex: records the outcome of `patch` for the column at `i`.
  void Settle(const PendingPatch& patch, std::size_t i, bool lostAnswer) {
    const std::string& column = patch.columns[i];
    if (--pendingColumns[column] <= 0) pendingColumns.erase(column);
    replay[column].Record(patch.assignments[i]);
    auto found =
        std::find_if(uncertain.begin(), uncertain.end(), [&](const Uncertain& u) { return u.column == column; });
    if (lostAnswer) {
      if (found == uncertain.end()) {
        uncertain.push_back(Uncertain{column, patch.resend});
      } else if (!patch.resend) {
        found->onlyIfNewer = false;
      }
    } else if (found != uncertain.end() && !patch.resend) {
      found->onlyIfNewer = false;
    }
  }
};

// A search's answer and the mark of its send (SearchMark, below). The text is shared, not
// copied, by every search that awaits the same exchange, and only read: it is padded for the row
// reader once, when it arrives.
class SearchMark;
struct SearchAnswer {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const SearchMark> mark;
};

// A failure that carries an HTTP status was answered by the service and is final; any other
// (time-out, reset connection, closed transport) may still have reached it.
bool IsAnswered(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpRequestException& e) {
    return e.StatusCode().has_value();
  } catch (...) {
    return false;
  }
}

std::shared_ptr<DbRow> AliasRow(const std::shared_ptr<IDbChild>& child) {
  return child ? std::shared_ptr<DbRow>(child, &child->AsRow()) : nullptr;
}

WhereQueryPtr KeyQuery(const DbRow& row) { return WhereQuery::From(row.GetPKeyCondition()); }

nlohmann::json ParseArray(const std::string& text) {
  nlohmann::json answer = nlohmann::json::parse(text);
  if (!answer.is_array()) {
    throw nlohmann::json::type_error::create(302, "type must be array, but is " + std::string(answer.type_name()),
                                             &answer);
  }
  return answer;
}

}  // namespace

struct KelvoraClient::UpdateWatch::Shared {
  std::optional<std::vector<RowKey>> rows;                // none: every row
  std::int32_t outstanding = 0;                           // updates taken in and not answered yet (under queuesMutex)
  bool open = true;                                       // under failuresMutex
  std::vector<std::shared_ptr<WatchedFailure>> failures;  // under failuresMutex

  [[nodiscard]] bool Covers(const RowKey& key) const {
    return !rows || std::find(rows->begin(), rows->end(), key) != rows->end();
  }
};

struct KelvoraClient::State {
  std::shared_ptr<HttpTransport> transport;
  std::atomic<std::int32_t> currentTasks{0};

  // Shared searches in flight: path → body → pending answer.
  std::mutex postTasksMutex;
  std::unordered_map<std::string, std::unordered_map<Core::SearchQuery, Platform::Task<SearchAnswer>>> postTasks;

  // Column updates: one queue per row, present while the row has an update queued or in flight.
  std::mutex queuesMutex;
  // Stamping a row's last-change time and queueing its update: columns of one row may change on
  // several threads at once (sibling child lists move their parent's counters), and the stamps
  // must reach the queue in the order they were taken.
  std::mutex stampMutex;
  std::unordered_map<RowKey, RowQueue, RowKeyHash> queues;

  // Column change counter (under queuesMutex): every update queued or answered takes the next
  // number, recorded per column while a search is in flight; a search's answer leaves alone the
  // columns touched after it was sent.
  std::uint64_t changeCounter = 0;
  std::multiset<std::uint64_t> openSearches;  // the counter at the send of each search in flight
  std::unordered_map<RowKey, std::unordered_map<std::string, std::uint64_t>, RowKeyHash> touched;

  std::mutex failuresMutex;
  std::vector<UpdateFailure> failures;  // for the plain WaitUntilFinished
  UpdateFailedEvent updateFailed;
  std::vector<std::shared_ptr<WatchShared>> watches;  // the open watches (under queuesMutex)

  // The rows this client registered (by address, confirmed by the weak reference).
  std::mutex rowsMutex;
  std::unordered_map<const DbRow*, std::weak_ptr<DbRow>> rows;
  std::size_t rowsAfterSweep = 0;

  std::mutex cachesMutex;
  std::unordered_map<std::type_index, std::shared_ptr<IDbRowCache>> caches;

  std::mutex clockMutex;
  Clock clock = [] { return Platform::DateTime::Now(); };

  // The client itself while it exists; operations that need it after an await pin it.
  std::shared_mutex lifeMutex;
  KelvoraClient* owner = nullptr;
  std::atomic<bool> closed{false};

  struct Pinned {
    std::shared_lock<std::shared_mutex> lock;
    KelvoraClient* client;
  };
  Pinned Pin() {
    std::shared_lock lock(lifeMutex);
    if (owner == nullptr) throw Platform::InvalidOperationException("The database client was destroyed.");
    return Pinned{std::move(lock), owner};
  }

  Platform::DateTime Now() {
    Clock copy;
    {
      std::lock_guard lock(clockMutex);
      copy = clock;
    }
    return copy();
  }

  void AddRow(const std::shared_ptr<DbRow>& row) {
    std::lock_guard lock(rowsMutex);
    rows[row.get()] = row;
    SweepPastMark(0);
  }
  // Room for `more` rows about to be added one by one (an answer's rows): dead entries are swept
  // once now, when the batch would pass the sweep mark, instead of at every doubling while it is
  // added, and the map is sized once, so adding the batch neither sweeps nor rehashes.
  void ReserveRows(std::size_t more) {
    std::lock_guard lock(rowsMutex);
    SweepPastMark(more);
    rows.reserve(rows.size() + more);
  }
  // Under rowsMutex: drops the dead entries once the map, with `more` rows still to come, passes
  // twice its size after the last sweep; the new mark counts those rows as if swept after them.
  void SweepPastMark(std::size_t more) {
    if (rows.size() + more <= 2 * rowsAfterSweep + 64) return;
    std::erase_if(rows, [](const auto& entry) { return entry.second.expired(); });
    rowsAfterSweep = rows.size() + more;
  }
  bool IsMine(const DbRow& row) {
    std::lock_guard lock(rowsMutex);
    const auto found = rows.find(&row);
    if (found == rows.end()) return false;
    const auto alive = found->second.lock();
    return alive.get() == &row;
  }

  std::shared_ptr<IDbRowCache> FindCache(std::type_index type) {
    std::lock_guard lock(cachesMutex);
    const auto found = caches.find(type);
    return found == caches.end() ? nullptr : found->second;
  }

  // Under queuesMutex: the columns of `key` changed now.
  void TouchLocked(const RowKey& key, const std::vector<std::string>& columns) {
    ++changeCounter;
    if (openSearches.empty()) return;  // no answer on its way could be older
    auto& row = touched[key];
    for (const auto& column : columns) row[column] = changeCounter;
  }

  // A search sent now: the counter at its send, until EndSearch.
  std::uint64_t BeginSearch() {
    std::lock_guard lock(queuesMutex);
    openSearches.insert(changeCounter);
    return changeCounter;
  }
  void EndSearch(std::uint64_t sentAt) {
    std::lock_guard lock(queuesMutex);
    openSearches.erase(openSearches.find(sentAt));
    if (openSearches.empty()) {
      touched.clear();
    } else if (const std::uint64_t oldest = *openSearches.begin(); touched.size() > 64) {
      for (auto it = touched.begin(); it != touched.end();) {
        std::erase_if(it->second, [&](const auto& entry) { return entry.second <= oldest; });
        it = it->second.empty() ? touched.erase(it) : std::next(it);
      }
    }
  }

  // The columns of `row` that had an update queued or in flight at any time since the search
  // was sent (`sentAt`): an in-place refresh leaves them alone, so that it keeps the newer local
  // value.
  std::vector<std::string> PendingColumns(const DbRow& row, std::uint64_t sentAt) {
    std::vector<std::string> pending;
    const RowKey key{std::string(row.TableAbbr()), row.PKey()};
    std::lock_guard lock(queuesMutex);
    if (const auto found = queues.find(key); found != queues.end()) {
      for (const auto& [column, count] : found->second.pendingColumns) {
        if (count > 0) pending.push_back(column);
      }
    }
    if (const auto found = touched.find(key); found != touched.end()) {
      for (const auto& [column, at] : found->second) {
        if (at > sentAt) pending.push_back(column);
      }
    }
    return pending;
  }

  void ReportFailure(const PendingPatch& patch, std::exception_ptr error) {
    const Assignment& changed = patch.assignments.front();
    UpdateFailure failure{patch.row.lock(), changed.column, changed.member, changed.literal, error};
    // The literal may be a secret column's value: it goes to the event, never to the log.
    LogMessage(Platform::Format("The update of column {0} at {1} failed: {2}", changed.member, patch.request.Path,
                                Platform::DescribeException(error)));
    {
      std::lock_guard lock(failuresMutex);
      std::shared_ptr<WatchedFailure> watched;
      for (const auto& watch : patch.watches) {
        if (!watch->open) continue;
        if (!watched) watched = std::make_shared<WatchedFailure>(WatchedFailure{failure, false, 0});
        ++watched->openHolders;
        watch->failures.push_back(watched);
      }
      if (!watched) failures.push_back(failure);
    }
    try {
      updateFailed.Raise(failure);
    } catch (...) {
      LogMessage(Platform::Format("A handler of a failed update threw: {0}",
                                  Platform::DescribeException(std::current_exception())));
    }
  }
};

namespace {

using State = KelvoraClient::State;

// One exchange, counted in flight from its start until its answer; a status outside 2xx fails it.
Platform::Task<std::string> Send(std::shared_ptr<State> s, HttpRequest request, bool getResponse) {
  s->currentTasks.fetch_add(1, std::memory_order_acq_rel);
  std::exception_ptr error;
  HttpResponse response;
  try {
    response = co_await Utilities::ReleaseContext(s->transport->SendAsync(std::move(request)));
  } catch (...) {
    error = std::current_exception();
  }
  s->currentTasks.fetch_sub(1, std::memory_order_acq_rel);
  if (error) std::rethrow_exception(error);
  if (!response.IsSuccessStatusCode()) throw HttpRequestException::ForStatus(response.StatusCode);
  co_return getResponse ? std::move(response.Body) : std::string();
}

// The send of one search: from it until the last holder of its answer is done, column updates
// record their changes, so the answer's users can tell which columns it may hold stale.
class SearchMark final {
 public:
  explicit SearchMark(std::shared_ptr<State> s) : s_(std::move(s)), sentAt_(s_->BeginSearch()) {}
  SearchMark(const SearchMark&) = delete;
  SearchMark& operator=(const SearchMark&) = delete;
  ~SearchMark() { s_->EndSearch(sentAt_); }
  [[nodiscard]] std::uint64_t SentAt() const noexcept { return sentAt_; }

 private:
  std::shared_ptr<State> s_;
  std::uint64_t sentAt_;
};

// A transport's body is read in place (PadForReading finds its spare capacity and copies nothing).
static_assert(HttpResponse::kSpareCapacity >= JsonConverters::kReadAhead);

Platform::Task<SearchAnswer> SendSearch(std::shared_ptr<State> s, HttpRequest request) {
  auto mark = std::make_shared<const SearchMark>(s);
  std::string text = co_await Utilities::ReleaseContext(Send(s, std::move(request), true));
  JsonConverters::PadForReading(text);
  co_return SearchAnswer{std::make_shared<const std::string>(std::move(text)), std::move(mark)};
}

// A search shared with every equal search in flight at the same time.
Platform::Task<SearchAnswer> PostShared(std::shared_ptr<State> s, std::string uri, Core::SearchQuery query) {
  Platform::Task<SearchAnswer> pending;
  bool owner = false;
  {
    std::lock_guard lock(s->postTasksMutex);
    auto& bucket = s->postTasks[uri];
    const auto found = bucket.find(query);
    if (found != bucket.end()) {
      pending = found->second;
    } else {
      pending = SendSearch(s, ServiceRequests::Search(uri, query));
      bucket.emplace(query, pending);
      owner = true;
    }
  }
  std::exception_ptr error;
  SearchAnswer answer;
  try {
    answer = co_await Utilities::ReleaseContext(pending);
  } catch (...) {
    error = std::current_exception();
  }
  pending = {};  // the answer's mark lives as long as its users, not as this task
  if (owner) {
    std::lock_guard lock(s->postTasksMutex);
    const auto path = s->postTasks.find(uri);
    if (path != s->postTasks.end()) {
      path->second.erase(query);
      if (path->second.empty()) s->postTasks.erase(path);
    }
  }
  if (error) std::rethrow_exception(error);
  co_return answer;
}

Platform::Task<SearchAnswer> GetSearchResult(std::shared_ptr<State> s, std::string_view uri, std::string_view abbr,
                                             const WhereQueryPtr& query, bool excludeInactive) {
  return PostShared(std::move(s), std::string(uri), ServiceRequests::RowSearch(abbr, query, excludeInactive));
}

// A column update's request: its body holds the assignments in order.
HttpRequest PatchRequest(const RowKey& key, const std::vector<Assignment>& assignments) {
  std::optional<ServiceRequests::LastUpdatedMember> stamp;
  if (assignments.size() > 1) stamp = ServiceRequests::LastUpdatedMember{assignments[1].member, assignments[1].literal};
  return ServiceRequests::ColumnPatch(key.abbr, key.key,
                                      ServiceRequests::PatchBody(assignments[0].member, assignments[0].literal, stamp));
}

// Under queuesMutex: counts `patch` in flight and queues it behind the row's updates.
void QueueLocked(State& s, const RowKey& key, RowQueue& queue, PendingPatch patch) {
  for (const auto& watch : s.watches) {
    if (!watch->Covers(key)) continue;
    ++watch->outstanding;
    patch.watches.push_back(watch);
  }
  for (const auto& column : patch.columns) ++queue.pendingColumns[column];
  s.TouchLocked(key, patch.columns);
  s.currentTasks.fetch_add(1, std::memory_order_acq_rel);
  queue.waiting.push_back(std::move(patch));
}

// Under queuesMutex, after an update was answered or failed: the columns whose update failed
// without an answer and that have nothing newer queued are sent once more with their newest
// value, behind the row's other updates, so that a late arrival of the failed one is overwritten.
// The stamp is resent only when the row has nothing else queued (every update carries it).
void QueueResendsLocked(State& s, const RowKey& key, RowQueue& queue, const std::weak_ptr<DbRow>& row) {
  std::vector<std::string> ready;
  std::erase_if(queue.uncertain, [&](const RowQueue::Uncertain& u) {
    if (queue.pendingColumns.contains(u.column)) return false;
    if (!u.onlyIfNewer) ready.push_back(u.column);
    return true;
  });
  if (ready.empty()) return;
  std::optional<Assignment> stamp;
  for (const auto& column : ready) {
    const auto replay = queue.replay.find(column);
    if (replay == queue.replay.end() || replay->second.assignments.empty()) continue;
    if (replay->second.assignments.front().stamp) stamp = replay->second.assignments.front();
  }
  bool sent = false;
  for (const auto& column : ready) {
    const auto replay = queue.replay.find(column);
    if (replay == queue.replay.end()) continue;
    for (const Assignment& assignment : replay->second.assignments) {
      if (assignment.stamp) continue;
      PendingPatch patch{row, {assignment}, {column}, {}, true, {}};
      if (stamp) {
        patch.assignments.push_back(*stamp);
        patch.columns.push_back(stamp->column.Name());
      }
      patch.request = PatchRequest(key, patch.assignments);
      QueueLocked(s, key, queue, std::move(patch));
      sent = true;
    }
  }
  if (stamp && !sent) {
    PendingPatch patch{row, {*stamp}, {stamp->column.Name()}, {}, true, {}};
    patch.request = PatchRequest(key, patch.assignments);
    QueueLocked(s, key, queue, std::move(patch));
  }
}

// Sends the queued updates of one row, one after another, starting with `current`.
Platform::Task<> RunQueue(std::shared_ptr<State> s, RowKey key, PendingPatch current) {
  for (;;) {
    std::exception_ptr error;
    try {
      const HttpResponse response = co_await Utilities::ReleaseContext(
          Utilities::PatchAsync(*s->transport, current.request.Path, current.request.Body));
      if (!response.IsSuccessStatusCode()) throw HttpRequestException::ForStatus(response.StatusCode);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) s->ReportFailure(current, error);
    bool more = false;
    {
      std::lock_guard lock(s->queuesMutex);
      auto& queue = s->queues.at(key);
      const bool lostAnswer = error && !IsAnswered(error);
      for (std::size_t i = 0; i < current.assignments.size(); ++i) queue.Settle(current, i, lostAnswer);
      for (const auto& watch : current.watches) --watch->outstanding;
      s->TouchLocked(key, current.columns);
      QueueResendsLocked(*s, key, queue, current.row);
      if (queue.waiting.empty()) {
        s->queues.erase(key);
      } else {
        current = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        more = true;
      }
    }
    // Lowered after the failure is recorded, so a wait that sees 0 also sees the failure.
    s->currentTasks.fetch_sub(1, std::memory_order_acq_rel);
    if (!more) co_return;
  }
}

// Builds the update of one column (or element) of a live row and queues it behind the row's
// earlier updates; the exchange is counted in flight before this returns.
void QueuePatch(const std::shared_ptr<State>& s, DbRow& row, const ColumnInfo& column, std::string member,
                std::string literal) {
  RowKey key{std::string(row.TableAbbr()), row.PKey()};
  PendingPatch patch{row.weak_from_this(),
                     {Assignment{column, std::move(member), std::move(literal)}},
                     {column.Name()},
                     {},
                     false,
                     {}};
  auto* dated = dynamic_cast<IDbDated*>(&row);
  // The stamp is taken and queued under one lock, so stamps reach the service in order.
  std::unique_lock stampLock(s->stampMutex, std::defer_lock);
  if (dated != nullptr) {
    stampLock.lock();
    dated->Updated();
    const ColumnInfo stampColumn = dated->LastUpdatedColumn();
    patch.assignments.push_back(
        Assignment{stampColumn, stampColumn.Name(), Utilities::ToSqlString(dated->LastUpdated()), true});
    patch.columns.push_back(stampColumn.Name());
  }
  patch.request = PatchRequest(key, patch.assignments);
  bool start = false;
  {
    std::lock_guard lock(s->queuesMutex);
    auto [at, added] = s->queues.try_emplace(key);
    QueueLocked(*s, key, at->second, std::move(patch));
    if (added) {
      start = true;
      patch = std::move(at->second.waiting.front());
      at->second.waiting.pop_front();
    }
  }
  if (start) Platform::Forget(RunQueue(s, std::move(key), std::move(patch)));
}

// The private form of Register: live, stamped with `loadTime` when given, lists created and registered.
// `parent` is the row as a parent of lists, or null when it is none.
void RegisterRow(State& s, KelvoraClient& client, const std::shared_ptr<DbRow>& row, IDbParent* parent, bool onInsert,
                 std::optional<Platform::DateTime> loadTime) {
  s.AddRow(row);
  row->SetFireEvents(true);
  if (loadTime) row->SetDbTimestamp(loadTime);
  if (parent) {
    if (!parent->DbListsCreated()) parent->CreateDbLists(client);
    parent->RegisterDbLists(onInsert);
  }
}

void RegisterRow(State& s, KelvoraClient& client, const std::shared_ptr<DbRow>& row, bool onInsert,
                 std::optional<Platform::DateTime> loadTime) {
  RegisterRow(s, client, row, dynamic_cast<IDbParent*>(row.get()), onInsert, loadTime);
}

Platform::Task<std::vector<std::shared_ptr<DbRow>>> SearchRowsAsync(std::shared_ptr<State> s, const RowType* type,
                                                                    WhereQueryPtr query, bool excludeInactive) {
  SearchAnswer found = co_await Utilities::ReleaseContext(
      GetSearchResult(s, KelvoraClient::SearchUri, type->Abbr(), query, excludeInactive));
  // Every row is read before any is registered: a faulty answer changes nothing.
  std::vector<DecodedRow> fresh = type->ReadAnswer(*found.text);

  auto pinned = s->Pin();
  const Platform::DateTime loadTime = s->Now();  // one load time for the whole answer
  std::vector<std::shared_ptr<DbRow>> result;
  result.reserve(fresh.size());
  s->ReserveRows(fresh.size());
  if (auto cache = s->FindCache(type->Type())) {
    std::lock_guard lock(cache->SyncRoot());
    for (auto& decoded : fresh) {
      if (auto cached = cache->TryGetValue(decoded.row->PKey())) {
        const auto keep = s->PendingColumns(*cached, found.mark->SentAt());
        auto times = DbRow::TimesLock();
        type->Refill(decoded, *cached, keep);
        result.push_back(std::move(cached));
      } else {
        RegisterRow(*s, *pinned.client, decoded.row, decoded.parent, false, loadTime);
        cache->Add(decoded.row);
        result.push_back(std::move(decoded.row));
      }
    }
  } else {
    for (auto& decoded : fresh) {
      RegisterRow(*s, *pinned.client, decoded.row, decoded.parent, false, loadTime);
      result.push_back(std::move(decoded.row));
    }
  }
  co_return result;
}

Platform::Task<std::shared_ptr<DbRow>> GetRowAsync(std::shared_ptr<State> s, const RowType* type, std::int64_t pKey,
                                                   bool excludeInactive) {
  if (auto cache = s->FindCache(type->Type())) {
    std::lock_guard lock(cache->SyncRoot());
    if (auto cached = cache->TryGetValue(pKey)) co_return cached;
  }
  auto query = WhereQuery::From(Condition::Make(type->PKeyColumn(), Utilities::ToSqlString(pKey), ConditionOp::Equal));
  auto rows = co_await Utilities::ReleaseContext(SearchRowsAsync(s, type, std::move(query), excludeInactive));
  if (rows.empty()) {
    throw Platform::KeyNotFoundException(
        Platform::Format("A {0} with the given {1} was not found.", type->Name(), "pKey"));
  }
  co_return rows.front();
}

Platform::Task<std::vector<DbRowColumns>> SearchColumnsAsync(std::shared_ptr<State> s, WhereQueryPtr search,
                                                             bool excludeInactive, std::vector<ColumnInfo> columns) {
  if (columns.empty()) throw Platform::ArgumentException("Value cannot be an empty collection.", "getColumns");
  auto body = ServiceRequests::ColumnSearch(search, excludeInactive, columns);
  const SearchAnswer found =
      co_await Utilities::ReleaseContext(PostShared(s, std::string(KelvoraClient::SearchUri), std::move(body)));
  const nlohmann::json answer = ParseArray(*found.text);
  std::vector<DbRowColumns> result;
  result.reserve(answer.size());
  for (const auto& item : answer) result.emplace_back(item);
  co_return result;
}

Platform::Task<std::int64_t> CountRowsAsync(std::shared_ptr<State> s, std::string abbr, WhereQueryPtr query) {
  const SearchAnswer found =
      co_await Utilities::ReleaseContext(GetSearchResult(s, KelvoraClient::CountUri, abbr, query, false));
  co_return nlohmann::json::parse(*found.text).get<std::int64_t>();
}

Platform::KeyNotFoundException RowNotFound(const std::string& className) {
  return Platform::KeyNotFoundException(Platform::Format("A {0} with the given {1} was not found.", className, "pKey"));
}

Platform::Task<> UpdateAsync(std::shared_ptr<State> s, std::shared_ptr<DbRow> row, std::int32_t childLevels,
                             Platform::TimeSpan minInterval);

// Every active child of one list, all at once, then the list's full count.
Platform::Task<> UpdateListAsync(std::shared_ptr<State> s, std::shared_ptr<IDbList> list, std::int32_t levels,
                                 Platform::TimeSpan minInterval) {
  std::vector<Platform::Task<>> children;
  for (const auto& child : list->Active()) children.push_back(UpdateAsync(s, AliasRow(child), levels, minInterval));
  co_await Utilities::ReleaseContext(Platform::WhenAll(std::move(children)));
  co_await Utilities::ReleaseContext(list->UpdateFullCount());
}

Platform::Task<> UpdateAsync(std::shared_ptr<State> s, std::shared_ptr<DbRow> row, std::int32_t childLevels,
                             Platform::TimeSpan minInterval) {
  if (!row) throw Platform::ArgumentNullException("row");
  if (const auto& loaded = row->DbTimestamp(); loaded && s->Now() - *loaded < minInterval) co_return;
  if (auto* serial = dynamic_cast<DbRowSerial*>(row.get()); serial && !serial->PKeySet()) co_return;

  if (childLevels != 0) {
    if (auto* parent = dynamic_cast<IDbParent*>(row.get())) {
      std::vector<Platform::Task<>> lists;
      // A list not built yet holds no child to refresh and no count to re-read.
      for (const auto& list : parent->BuiltDbLists())
        lists.push_back(UpdateListAsync(s, list, childLevels - 1, minInterval));
      co_await Utilities::ReleaseContext(Platform::WhenAll(std::move(lists)));
    }
  }

  const WhereQueryPtr rowQuery = KeyQuery(*row);
  const RowType* type = RowType::Find(typeid(*row));
  const std::string className = type ? type->Name() : std::string(row->TableAbbr());
  if (auto* dated = dynamic_cast<IDbDated*>(row.get())) {
    std::vector<ColumnInfo> wanted;  // no braced list inside a co_await: g++ 12 miscompiles it
    wanted.push_back(dated->LastUpdatedColumn());
    auto parts = co_await Utilities::ReleaseContext(SearchColumnsAsync(s, rowQuery, false, std::move(wanted)));
    if (parts.empty()) throw RowNotFound(className);
    const auto serviceTime = parts.front().Get<Platform::DateTime>(dated->LastUpdatedColumn());
    if (dated->LastUpdated().ToUniversalTime() >= serviceTime.ToUniversalTime()) {
      row->SetDbTimestamp(s->Now());
      co_return;
    }
  }
  if (type == nullptr) {
    throw Platform::NotSupportedException(
        Platform::Format("Rows of the table {0} cannot be read from the service.", row->TableAbbr()));
  }
  SearchAnswer found =
      co_await Utilities::ReleaseContext(GetSearchResult(s, KelvoraClient::SearchUri, type->Abbr(), rowQuery, false));
  const std::vector<DecodedRow> answer = type->ReadAnswer(*found.text);
  if (answer.empty()) throw RowNotFound(className);
  const auto keep = s->PendingColumns(*row, found.mark->SentAt());
  {
    auto times = DbRow::TimesLock();
    type->Refill(answer.front(), *row, keep);
  }
  row->SetDbTimestamp(s->Now());
}

Platform::Task<> RefreshColumnsAsync(std::shared_ptr<State> s, std::shared_ptr<DbRow> row,
                                     std::vector<ColumnInfo> columns, std::recursive_mutex* applyLock) {
  if (!row) throw Platform::ArgumentNullException("row");
  if (columns.empty()) throw Platform::ArgumentException("Value cannot be an empty collection.", "columns");
  const RowType* type = RowType::Find(typeid(*row));
  if (type == nullptr) {
    throw Platform::NotSupportedException(
        Platform::Format("Rows of the table {0} cannot be read from the service.", row->TableAbbr()));
  }
  auto body = ServiceRequests::ColumnSearch(KeyQuery(*row), false, columns);
  const SearchAnswer found =
      co_await Utilities::ReleaseContext(PostShared(s, std::string(KelvoraClient::SearchUri), std::move(body)));
  const nlohmann::json answer = ParseArray(*found.text);
  if (answer.empty()) throw RowNotFound(type->Name());
  nlohmann::json values = DbRowColumns(answer.front()).Json();
  std::unique_lock<std::recursive_mutex> applying;
  if (applyLock != nullptr) applying = std::unique_lock(*applyLock);
  if (values.is_object()) {
    for (const auto& column : s->PendingColumns(*row, found.mark->SentAt())) values.erase(column);
  }
  auto times = DbRow::TimesLock();
  type->Populate(values, *row);
}

Platform::Task<> InsertAsync(std::shared_ptr<State> s, std::shared_ptr<DbRow> row) {
  if (!row) throw Platform::ArgumentNullException("row");
  if (row->FireEvents()) throw Platform::ArgumentException("The row has already been registered.", "row");
  if (auto* permissioned = dynamic_cast<IForcePermissioned*>(row.get());
      permissioned && permissioned->PermissionsID() == 0) {
    throw Platform::ArgumentException("The row has not had its PermissionsID set.");
  }
  if (auto* dated = dynamic_cast<IDbDated*>(row.get())) dated->Updated();
  auto* serial = dynamic_cast<DbRowSerial*>(row.get());
  HttpRequest request =
      ServiceRequests::Insert(row->TableAbbr(), Core::NewRowInfo(row->ToRowString(), serial != nullptr));
  std::string text = co_await Utilities::ReleaseContext(Send(s, std::move(request), serial != nullptr));
  if (serial != nullptr) serial->SetRowID(nlohmann::json::parse(text).get<std::int64_t>());

  std::vector<std::shared_ptr<IDbList>> lists;
  {
    auto pinned = s->Pin();
    RegisterRow(*s, *pinned.client, row, true, s->Now());
    if (auto cache = s->FindCache(typeid(*row))) {
      std::lock_guard lock(cache->SyncRoot());
      cache->Add(row);
    }
    // A list not built yet holds no child to insert.
    if (auto* parent = dynamic_cast<IDbParent*>(row.get())) lists = parent->BuiltDbLists();
  }
  if (lists.empty()) co_return;
  std::vector<Platform::Task<>> inserts;
  inserts.reserve(lists.size());
  for (const auto& list : lists) inserts.push_back(list->InsertAll());
  co_await Utilities::ReleaseContext(Platform::WhenAll(std::move(inserts)));
}

Platform::Task<std::shared_ptr<IDbMasterParent>> GetReferenceAsync(std::shared_ptr<State> s,
                                                                   std::shared_ptr<IDbReferenceChild> child) {
  if (!child) throw Platform::ArgumentNullException("referenceChild");
  if (auto stored = child->ReferenceRow()) co_return stored;
  const RowType* type = RowType::Find(child->ReferenceType());
  if (type == nullptr) throw Platform::NotSupportedException("The referenced table is not known to the client.");
  auto row = co_await Utilities::ReleaseContext(GetRowAsync(s, type, child->ReferenceID(), false));
  auto master = std::dynamic_pointer_cast<IDbMasterParent>(row);
  if (!master) throw std::bad_cast();
  child->SetReferenceRow(master);
  co_return master;
}

Platform::Task<> SendEmailAsync(std::shared_ptr<State> s, Core::EmailInfo info) {
  co_await Send(s, ServiceRequests::Email(info), false);
}

Platform::Task<std::vector<UpdateFailure>> WaitUntilFinishedAsync(std::shared_ptr<State> s) {
  if (s->currentTasks.load(std::memory_order_acquire) != 0) {
    LogMessage("Waiting on the server to finish...");
    while (s->currentTasks.load(std::memory_order_acquire) != 0) {
      co_await Utilities::ReleaseContext(Platform::Delay(std::chrono::milliseconds(10)));
    }
  }
  std::vector<UpdateFailure> failures;
  {
    std::lock_guard lock(s->failuresMutex);
    failures.swap(s->failures);
  }
  co_return failures;
}

Platform::Task<std::vector<UpdateFailure>> WaitForWatchAsync(std::shared_ptr<State> s,
                                                             std::shared_ptr<WatchShared> watch) {
  for (;;) {
    {
      std::lock_guard lock(s->queuesMutex);
      if (watch->outstanding == 0) break;
    }
    co_await Utilities::ReleaseContext(Platform::Delay(std::chrono::milliseconds(10)));
  }
  std::vector<UpdateFailure> failures;
  std::lock_guard lock(s->failuresMutex);
  for (const auto& watched : watch->failures) {
    if (watched->handedOut) continue;
    watched->handedOut = true;
    failures.push_back(watched->failure);
  }
  watch->failures.clear();
  co_return failures;
}

}  // namespace

KelvoraClient::UpdateWatch::UpdateWatch(std::shared_ptr<State> state, std::shared_ptr<Shared> shared)
    : state_(std::move(state)), shared_(std::move(shared)) {}

KelvoraClient::UpdateWatch& KelvoraClient::UpdateWatch::operator=(UpdateWatch&& other) noexcept {
  if (this != &other) {
    Close();
    state_ = std::move(other.state_);
    shared_ = std::move(other.shared_);
  }
  return *this;
}

KelvoraClient::UpdateWatch::~UpdateWatch() { Close(); }

void KelvoraClient::UpdateWatch::Close() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(state_->queuesMutex);
    std::erase(state_->watches, shared_);
  }
  {
    std::lock_guard lock(state_->failuresMutex);
    shared_->open = false;
    for (const auto& watched : shared_->failures) {
      if (watched->handedOut || --watched->openHolders > 0) continue;
      watched->handedOut = true;
      state_->failures.push_back(watched->failure);
    }
    shared_->failures.clear();
  }
  shared_.reset();
  state_.reset();
}

Platform::Task<std::vector<UpdateFailure>> KelvoraClient::UpdateWatch::WaitUntilFinished() const {
  if (!shared_) return Platform::Task<std::vector<UpdateFailure>>::FromResult({});
  return WaitForWatchAsync(state_, shared_);
}

KelvoraClient::UpdateWatch KelvoraClient::WatchUpdates() {
  auto shared = std::make_shared<UpdateWatch::Shared>();
  std::lock_guard lock(state_->queuesMutex);
  state_->watches.push_back(shared);
  return UpdateWatch(state_, std::move(shared));
}

KelvoraClient::UpdateWatch KelvoraClient::WatchUpdates(const std::vector<std::shared_ptr<DbRow>>& rows) {
  auto shared = std::make_shared<UpdateWatch::Shared>();
  shared->rows.emplace();
  for (const auto& row : rows) {
    if (!row) throw Platform::ArgumentNullException("rows");
    shared->rows->push_back(RowKey{std::string(row->TableAbbr()), row->PKey()});
  }
  std::lock_guard lock(state_->queuesMutex);
  state_->watches.push_back(shared);
  return UpdateWatch(state_, std::move(shared));
}

KelvoraClient::Handle::Hold KelvoraClient::Handle::Lock() const {
  auto pinned = state_->Pin();
  return Hold(std::move(pinned.lock), pinned.client);
}

KelvoraClient::KelvoraClient(std::string baseUrl)
    : KelvoraClient(std::make_shared<CurlTransport>(std::move(baseUrl))) {}

KelvoraClient::KelvoraClient(std::shared_ptr<HttpTransport> transport)
    : state_(std::make_shared<State>()), minUpdateInterval_(Platform::TimeSpan::FromSeconds(30)) {
  if (!transport) throw Platform::ArgumentNullException("transport");
  state_->transport = std::move(transport);
  state_->owner = this;
  Subscribe();
}

KelvoraClient::~KelvoraClient() {
  state_->closed.store(true, std::memory_order_release);
  arrayItemChanged_.Reset();
  columnChanged_.Reset();
  {
    std::unique_lock lock(state_->lifeMutex);
    state_->owner = nullptr;
  }
  // The cached rows' child lists hold the state: dropping the caches here breaks that cycle, so
  // the rows go with their owners. Released outside the lock (a row's destruction may look back).
  std::unordered_map<std::type_index, std::shared_ptr<IDbRowCache>> caches;
  {
    std::lock_guard lock(state_->cachesMutex);
    caches.swap(state_->caches);
  }
}

void KelvoraClient::Subscribe() {
  // The handlers hold the state, not the client: one that is still running while the client
  // is destroyed finds it closed and sends nothing.
  arrayItemChanged_ = DbRow::OnArrayItemChanged().Subscribe(
      [s = state_](DbRow& row, const ColumnInfo& column, std::int32_t index, const ColumnValue& value) {
        if (s->closed.load(std::memory_order_acquire) || !s->IsMine(row)) return;
        QueuePatch(s, row, column, ServiceRequests::ElementColumnName(column.Name(), index),
                   Utilities::CreateSqlString(value, column.Type(), true));
      });
  columnChanged_ =
      DbRow::OnColumnChanged().Subscribe([s = state_](DbRow& row, const ColumnInfo& column, const ColumnValue& value) {
        if (s->closed.load(std::memory_order_acquire) || !s->IsMine(row)) return;
        QueuePatch(s, row, column, column.Name(), Utilities::CreateSqlString(value, column.Type(), false));
      });
}

void KelvoraClient::SetLogger(std::shared_ptr<ILogger> logger) {
  std::lock_guard lock(LoggerMutex());
  LoggerSlot() = std::move(logger);
}

std::shared_ptr<ILogger> KelvoraClient::Logger() {
  std::lock_guard lock(LoggerMutex());
  return LoggerSlot();
}

void KelvoraClient::SetClock(Clock clock) {
  if (!clock) throw Platform::ArgumentNullException("clock");
  std::lock_guard lock(state_->clockMutex);
  state_->clock = std::move(clock);
}

void KelvoraClient::Register(const std::shared_ptr<DbRow>& row) {
  if (!row) throw Platform::ArgumentNullException("row");
  if (row->FireEvents()) throw Platform::ArgumentException("The given row was already registered.", "row");
  RegisterRow(*state_, *this, row, false, std::nullopt);
}

void KelvoraClient::AddRowCache(const RowType& rowType, std::shared_ptr<IDbRowCache> cache) {
  if (!cache) throw Platform::ArgumentNullException("cache");
  std::lock_guard lock(state_->cachesMutex);
  if (!state_->caches.try_emplace(rowType.Type(), std::move(cache)).second) {
    throw Platform::ArgumentException(
        Platform::Format("An item with the same key has already been added. Key: {0}", rowType.Name()));
  }
}

Platform::Task<std::shared_ptr<DbRow>> KelvoraClient::GetRow(const RowType& rowType, std::int64_t pKey,
                                                             bool excludeInactive) {
  return GetRowAsync(state_, &rowType, pKey, excludeInactive);
}

Platform::Task<std::vector<std::shared_ptr<DbRow>>> KelvoraClient::SearchRows(const RowType& rowType,
                                                                              WhereQueryPtr query,
                                                                              bool excludeInactive) {
  return SearchRowsAsync(state_, &rowType, std::move(query), excludeInactive);
}

Platform::Task<std::vector<DbRowColumns>> KelvoraClient::SearchColumns(WhereQueryPtr search, bool excludeInactive,
                                                                       std::vector<ColumnInfo> getColumns) {
  return SearchColumnsAsync(state_, std::move(search), excludeInactive, std::move(getColumns));
}

Platform::Task<std::int64_t> KelvoraClient::CountRows(std::string tableAbbr, WhereQueryPtr query) {
  return CountRowsAsync(state_, std::move(tableAbbr), std::move(query));
}

Platform::Task<std::shared_ptr<IDbMasterParent>> KelvoraClient::GetReference(
    std::shared_ptr<IDbReferenceChild> referenceChild) {
  return GetReferenceAsync(state_, std::move(referenceChild));
}

Platform::Task<> KelvoraClient::Update(std::shared_ptr<DbRow> row, std::int32_t childLevels) {
  return UpdateAsync(state_, std::move(row), childLevels, minUpdateInterval_);
}

Platform::Task<> KelvoraClient::RefreshColumns(std::shared_ptr<DbRow> row, std::vector<ColumnInfo> columns,
                                               std::recursive_mutex* applyLock) {
  return RefreshColumnsAsync(state_, std::move(row), std::move(columns), applyLock);
}

Platform::Task<> KelvoraClient::Insert(std::shared_ptr<DbRow> row) { return InsertAsync(state_, std::move(row)); }

Platform::Task<> KelvoraClient::SendEmail(Core::EmailInfo info) { return SendEmailAsync(state_, std::move(info)); }

Platform::Task<std::vector<UpdateFailure>> KelvoraClient::WaitUntilFinished() { return WaitUntilFinishedAsync(state_); }

KelvoraClient::UpdateFailedEvent& KelvoraClient::OnUpdateFailed() noexcept { return state_->updateFailed; }

std::int32_t KelvoraClient::CurrentTasks() const noexcept {
  return state_->currentTasks.load(std::memory_order_acquire);
}

}  // namespace Kelvora::Client

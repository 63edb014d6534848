// KelvoraClient: the app's only road to the database service. It makes rows live, sends every
// change of a live row as a column update, and reads rows, partial rows and counts.
//
//   KelvoraClient client("https://db.example.org/api/");
//   auto rows = co_await client.SearchRows<DbMemberEmails>(DbMemberEmails::GetParentCondition(4201));
//   rows[0]->SetAddress("ana@example.org");           // one PATCH, started before the setter returns
//   co_await client.Insert(newRow);                     // POST; the row is live afterwards
//   auto failures = co_await client.WaitUntilFinished();   // updates that failed since the last wait
//   auto watch = client.WatchUpdates({row});             // an operation's own writes ...
//   row->SetAddress("ana@example.org");
//   auto own = co_await watch.WaitUntilFinished();       // ... and only their failures
//   Platform::Subscription s = client.OnUpdateFailed().Subscribe([](const UpdateFailure& f) { ... });
//
// Column updates of one row (table and key) are sent one after another in the order they were
// made; each is counted in flight from the moment its setter returns until the service answered.
// A failed update is logged, raised through OnUpdateFailed and handed to one waiter: the
// UpdateWatch that took it in when it was queued, else the next WaitUntilFinished; it reaches no
// other caller. A failure with an HTTP status is final. One
// without (a time-out, a reset connection) may still reach the service after its successors, so
// once the row has nothing newer queued for that column, the column's newest value is sent once
// more (a whole value and the elements changed after it; a dated row's stamp once the row has
// nothing queued). A resend that fails so is sent again only once a newer value of its column
// went out after it. Left open: a request held on its way longer than that resend's whole
// exchange still lands last, with the older value.
// A search or reload that refreshes a live row in place leaves alone every column that had an
// update queued or in flight at any time between the search's send and its answer.
// Inserts and e-mail requests are never sent twice: each goes out on a connection of its own, so
// a lost answer is a reported failure (the row may be stored); searches and updates share kept
// connections. Identical searches in flight at once share one exchange.
//
// Thread rule: any thread may call the client; after each exchange an operation continues on a
// worker thread. Change handlers run on the thread that changed the row.
// Ownership: the client sends the changes of the rows it registered itself, so two clients in
// one process never send each other's changes. Destroying the client stops its handlers at
// once (later changes send nothing); updates already queued still go out, and operations still
// running fail with InvalidOperationException where they would need the client again. It also
// lets go of its row caches (their owners keep them).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/IDbReferenceChild.h"
#include "Kelvora.Client/IDbRowCache.h"
#include "Kelvora.Client/ILogger.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Kelvora.Core/EmailInfo.h"
#include "Kelvora.Core/SearchQuery.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::Client {

class IDbMasterParent;

// A column update that the service refused or that never reached it.
struct UpdateFailure {
  std::shared_ptr<DbRow> Row;  // null when the row was gone by then
  ColumnInfo Column;           // the changed column (the array column for an element)
  std::string ColumnName;      // the member sent: the column name, or "name[position]" for an element
  std::string Literal;         // the SQL literal that was sent
  std::exception_ptr Error;
};

class KelvoraClient final {
 public:
  static constexpr std::string_view DatabaseUri = "database";
  static constexpr std::string_view SearchUri = "search";
  static constexpr std::string_view CountUri = "search/count";
  static constexpr std::string_view EmailUri = "sendemail";
  static constexpr std::string_view ContentType = "application/json";

  using Clock = std::function<Platform::DateTime()>;
  using UpdateFailedEvent = Platform::Event<const UpdateFailure&>;

  struct State;  // shared with the operations still running

  // A handle on a client for objects that may outlive it (child lists, rows that start
  // operations later). Lock() answers the client, kept from destruction while the returned hold
  // lasts (hold it only for a call, never across an await), or throws InvalidOperationException
  // "The database client was destroyed." once the client is gone.
  class Handle final {
   public:
    class Hold final {
     public:
      [[nodiscard]] KelvoraClient& operator*() const noexcept { return *client_; }
      [[nodiscard]] KelvoraClient* operator->() const noexcept { return client_; }

     private:
      friend class Handle;
      Hold(std::shared_lock<std::shared_mutex> lock, KelvoraClient* client) : lock_(std::move(lock)), client_(client) {}
      std::shared_lock<std::shared_mutex> lock_;
      KelvoraClient* client_;
    };
    [[nodiscard]] Hold Lock() const;

   private:
    friend class KelvoraClient;
    explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };
  [[nodiscard]] Handle GetHandle() const { return Handle(state_); }

  // The column updates queued while the watch is open, of every row or of the rows it was opened
  // for: an operation waits for its own writes and learns their failures without taking anyone
  // else's. A failed update that an open watch took in goes to that watch (to each of them, when
  // several did, and is handed out once) instead of the plain WaitUntilFinished; one that the
  // watch has not handed out when it closes goes to the plain WaitUntilFinished after all.
  // Move-only; destroying it closes it. Any thread.
  class UpdateWatch final {
   public:
    UpdateWatch(UpdateWatch&& other) noexcept = default;
    UpdateWatch& operator=(UpdateWatch&& other) noexcept;
    UpdateWatch(const UpdateWatch&) = delete;
    UpdateWatch& operator=(const UpdateWatch&) = delete;
    ~UpdateWatch();

    // Completes once every update the watch took in was answered, with those of them that failed
    // and were not handed out before (oldest first).
    [[nodiscard]] Platform::Task<std::vector<UpdateFailure>> WaitUntilFinished() const;

    struct Shared;  // what the client's queues and the watch share

   private:
    friend class KelvoraClient;
    UpdateWatch(std::shared_ptr<State> state, std::shared_ptr<Shared> shared);
    void Close() noexcept;
    std::shared_ptr<State> state_;
    std::shared_ptr<Shared> shared_;
  };
  // Opens a watch over every row's updates, or over those of `rows` (live rows, with their keys).
  [[nodiscard]] UpdateWatch WatchUpdates();
  [[nodiscard]] UpdateWatch WatchUpdates(const std::vector<std::shared_ptr<DbRow>>& rows);

  // Over libcurl, relative paths resolved against `baseUrl` (an absolute address).
  explicit KelvoraClient(std::string baseUrl);
  // Over any transport (tests use a scriptable fake).
  explicit KelvoraClient(std::shared_ptr<HttpTransport> transport);
  KelvoraClient(const KelvoraClient&) = delete;
  KelvoraClient& operator=(const KelvoraClient&) = delete;
  ~KelvoraClient();

  // Where every client logs; may be null (then nothing is logged).
  static void SetLogger(std::shared_ptr<ILogger> logger);
  [[nodiscard]] static std::shared_ptr<ILogger> Logger();

  // Update does nothing for a row loaded more recently than this: 30 seconds.
  [[nodiscard]] Platform::TimeSpan MinUpdateInterval() const noexcept { return minUpdateInterval_; }
  // The time source of load times and of the update interval (default: DateTime::Now). For tests.
  void SetClock(Clock clock);

  // Makes a row that was loaded without the client live. Its load time stays unset, so the
  // first Update reloads it. Throws ArgumentNullException / ArgumentException "The given row was
  // already registered." (both for "row").
  void Register(const std::shared_ptr<DbRow>& row);
  template <std::derived_from<DbRow> T>
  requires(!std::same_as<T, DbRow>) void Register(const std::shared_ptr<T>& row) {
    Known<T>();
    Register(std::static_pointer_cast<DbRow>(row));
  }

  // Registers the row cache of table class T (exact class); a second one for T throws.
  template <std::derived_from<DbRow> T>
  void AddRowCache(std::shared_ptr<IDbRowCache> cache) {
    AddRowCache(RowType::Of<T>(), std::move(cache));
  }
  void AddRowCache(const RowType& rowType, std::shared_ptr<IDbRowCache> cache);

  // The row of key `pKey` (from the cache without an exchange when T has one). Throws
  // KeyNotFoundException "A {0} with the given {1} was not found." when the service has none.
  template <std::derived_from<DbRow> T>
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetRow(std::int64_t pKey, bool excludeInactive = true) {
    return CastRow<T>(GetRow(RowType::Of<T>(), pKey, excludeInactive));
  }
  [[nodiscard]] Platform::Task<std::shared_ptr<DbRow>> GetRow(const RowType& rowType, std::int64_t pKey,
                                                              bool excludeInactive = true);

  // Live rows of T matching `query` (all rows when null), in answer order; with
  // `excludeInactive` only rows of status 1 or more of every table the query touches.
  template <std::derived_from<DbRow> T>
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<T>>> SearchRows(WhereQueryPtr query = nullptr,
                                                                           bool excludeInactive = true) {
    return CastRows<T>(SearchRows(RowType::Of<T>(), std::move(query), excludeInactive));
  }
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<DbRow>>> SearchRows(const RowType& rowType,
                                                                               WhereQueryPtr query = nullptr,
                                                                               bool excludeInactive = true);

  // One partial row per matching row, with the wanted columns. Throws ArgumentException
  // "Value cannot be an empty collection." for "getColumns" when none is given.
  [[nodiscard]] Platform::Task<std::vector<DbRowColumns>> SearchColumns(WhereQueryPtr search, bool excludeInactive,
                                                                        std::vector<ColumnInfo> getColumns);

  // The number of rows of T matching `query` (all rows when null); never adds status conditions.
  template <std::derived_from<DbRow> T>
  [[nodiscard]] Platform::Task<std::int64_t> CountRows(WhereQueryPtr query = nullptr) {
    return CountRows(std::string(T::Abbr), std::move(query));
  }
  [[nodiscard]] Platform::Task<std::int64_t> CountRows(std::string tableAbbr, WhereQueryPtr query = nullptr);

  // The referenced master row: the child's ReferenceRow when set, else loaded (any status) and
  // stored there.
  template <typename T>
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetReference(
      std::shared_ptr<IDbReferenceChildOf<T>> referenceChild) {
    if (!referenceChild) throw Platform::ArgumentNullException("referenceChild");
    return GetTypedReference<T>(std::move(referenceChild));
  }
  [[nodiscard]] Platform::Task<std::shared_ptr<IDbMasterParent>> GetReference(
      std::shared_ptr<IDbReferenceChild> referenceChild);

  // Refreshes a live row (and `childLevels` levels of its active children first) from the
  // service, unless it was loaded less than MinUpdateInterval ago.
  [[nodiscard]] Platform::Task<> Update(std::shared_ptr<DbRow> row, std::int32_t childLevels = 0);
  template <std::derived_from<DbRow> T>
  requires(!std::same_as<T, DbRow>)
      [[nodiscard]] Platform::Task<> Update(std::shared_ptr<T> row, std::int32_t childLevels = 0) {
    Known<T>();
    return Update(std::static_pointer_cast<DbRow>(std::move(row)), childLevels);
  }

  // Reads `columns` of a live row from the service and refreshes them in place like every
  // refresh: the columns that had an update queued or in flight since the read was sent keep
  // their local value. No change
  // events; the load time stays. With `applyLock`, the columns are written while it is held (the
  // lock under which the caller reads and changes them). Throws KeyNotFoundException when the
  // service no longer has the row, ArgumentException "Value cannot be an empty collection." for
  // "columns" when none is given.
  [[nodiscard]] Platform::Task<> RefreshColumns(std::shared_ptr<DbRow> row, std::vector<ColumnInfo> columns,
                                                std::recursive_mutex* applyLock = nullptr);

  // Sends a new row; afterwards it is live, stamped, cached and its children inserted.
  [[nodiscard]] Platform::Task<> Insert(std::shared_ptr<DbRow> row);
  template <std::derived_from<DbRow> T>
  requires(!std::same_as<T, DbRow>) [[nodiscard]] Platform::Task<> Insert(std::shared_ptr<T> row) {
    Known<T>();
    return Insert(std::static_pointer_cast<DbRow>(std::move(row)));
  }

  [[nodiscard]] Platform::Task<> SendEmail(Core::EmailInfo info);

  // Completes once no exchange is in flight, with the column updates that failed since the
  // previous call (oldest first), but for those an UpdateWatch took in.
  [[nodiscard]] Platform::Task<std::vector<UpdateFailure>> WaitUntilFinished();

  // Column updates that failed, on the thread that saw the failure (a worker).
  [[nodiscard]] UpdateFailedEvent& OnUpdateFailed() noexcept;
  // HTTP exchanges in flight (inserts, searches, counts, e-mails, column updates).
  [[nodiscard]] std::int32_t CurrentTasks() const noexcept;

 private:
  // Makes the class known to RowType::Find (the generated tables always are).
  template <typename T>
  static void Known() {
    if constexpr (JsonRow<T>) static_cast<void>(RowType::Of<T>());
  }
  template <typename T>
  static Platform::Task<std::shared_ptr<T>> CastRow(Platform::Task<std::shared_ptr<DbRow>> row) {
    std::shared_ptr<DbRow> found = co_await Platform::ReleaseContext(std::move(row));
    co_return std::dynamic_pointer_cast<T>(found);
  }
  template <typename T>
  static Platform::Task<std::vector<std::shared_ptr<T>>> CastRows(
      Platform::Task<std::vector<std::shared_ptr<DbRow>>> rows) {
    std::vector<std::shared_ptr<DbRow>> found = co_await Platform::ReleaseContext(std::move(rows));
    std::vector<std::shared_ptr<T>> typed;
    typed.reserve(found.size());
    for (auto& row : found) typed.push_back(std::dynamic_pointer_cast<T>(std::move(row)));
    co_return typed;
  }
  template <typename T>
  Platform::Task<std::shared_ptr<T>> GetTypedReference(std::shared_ptr<IDbReferenceChildOf<T>> child) {
    if (auto stored = child->TypedReferenceRow()) co_return stored;
    auto task = GetRow<T>(child->ReferenceID(), false);
    std::shared_ptr<T> row = co_await Platform::ReleaseContext(std::move(task));
    child->SetTypedReferenceRow(row);
    co_return row;
  }

  void Subscribe();

  std::shared_ptr<State> state_;
  Platform::TimeSpan minUpdateInterval_;
  Platform::Subscription arrayItemChanged_;
  Platform::Subscription columnChanged_;
};

}  // namespace Kelvora::Client

#include "DevService/Database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>

namespace DevService {
namespace {

std::string TrimmedMessage(const char* text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

[[noreturn]] void ThrowResultError(PGresult* result, PGconn* conn) {
  std::string state;
  std::string message;
  if (result) {
    const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    state = code ? code : "";
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    message = TrimmedMessage(primary ? primary : PQresultErrorMessage(result));
    PQclear(result);
  } else {
    message = TrimmedMessage(PQerrorMessage(conn));
  }
  throw SqlError(std::move(state), std::move(message));
}

bool Succeeded(PGresult* result) {
  if (!result) return false;
  ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

Result& Result::operator=(Result&& other) noexcept {
  if (this != &other) {
    if (result_) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

Result::~Result() {
  if (result_) PQclear(result_);
}

int Result::Rows() const { return PQntuples(result_); }
int Result::Columns() const { return PQnfields(result_); }
bool Result::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string_view Result::Value(int row, int column) const {
  return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

std::int64_t Result::AffectedRows() const {
  std::string_view text = PQcmdTuples(result_);
  std::int64_t count = 0;
  std::from_chars(text.data(), text.data() + text.size(), count);
  return count;
}

Connection::Connection(const std::string& connInfo) : conn_(PQconnectdb(connInfo.c_str())) {
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string message = TrimmedMessage(PQerrorMessage(conn_));
    PQfinish(conn_);
    throw SqlError("", "Cannot connect to the database: " + message);
  }
}

Connection::~Connection() { PQfinish(conn_); }

void Connection::ExecScript(const std::string& sql) {
  Drain();
  PGresult* result = PQexec(conn_, sql.c_str());
  if (!Succeeded(result)) ThrowResultError(result, conn_);
  PQclear(result);
}

namespace {

std::vector<const char*> ParamValues(const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  return values;
}

}  // namespace

Result Connection::Exec(const std::string& sql, const Params& params) {
  Drain();
  std::vector<const char*> values = ParamValues(params);
  PGresult* result =
      PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  if (!Succeeded(result)) ThrowResultError(result, conn_);
  return Result(result);
}

Result Connection::ExecPipeline(std::initializer_list<Statement> statements, std::size_t wanted,
                                const RowsHandler* rows) {
  Send(statements);
  return Receive(wanted, rows);
}

void Connection::Send(std::initializer_list<Statement> statements) {
  if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn_) != 1) ThrowResultError(nullptr, conn_);
  bool sent = true;
  for (const Statement& statement : statements) {
    std::vector<const char*> values = ParamValues(*statement.Parameters);
    sent = PQsendQueryParams(conn_, statement.Sql->c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0) == 1;
    if (!sent) break;
  }
  if (sent) sent = PQpipelineSync(conn_) == 1;  // also sends what is queued
  if (!sent) {
    std::string message = TrimmedMessage(PQerrorMessage(conn_));
    Reconnect();  // what was queued cannot be taken back; start over on a fresh session
    throw SqlError("", std::move(message));
  }
  pending_.push_back(statements.size());
}

Result Connection::Receive(std::size_t wanted, const RowsHandler* rows) {
  if (pending_.empty()) throw SqlError("", "No exchange is on its way.");
  const std::size_t count = pending_.front();
  pending_.erase(pending_.begin());

  // The handler's first exception; it gets nothing after it, and the answer is read on.
  std::exception_ptr handlerError;
  auto hand = [&](const Result& some) {
    if (handlerError) return;
    try {
      (*rows)(some);
    } catch (...) {
      handlerError = std::current_exception();
    }
  };

  // Each statement answers with its results and then a null; the sync answers last. A broken
  // connection answers nulls only.
  PGresult* kept = nullptr;
  PGresult* failure = nullptr;
  bool streamed = false;
  for (std::size_t index = 0; index < count; ++index) {
    // One row per result while they arrive; possible once the statements before are answered.
    const bool oneByOne = rows != nullptr && index == wanted && PQsetSingleRowMode(conn_) == 1;
    streamed = streamed || oneByOne;
    while (PGresult* result = PQgetResult(conn_)) {
      if (oneByOne && PQresultStatus(result) == PGRES_SINGLE_TUPLE) {
        hand(Result(result));
      } else if (index == wanted && !kept && Succeeded(result)) {
        kept = result;
      } else if (!failure && PQresultStatus(result) == PGRES_FATAL_ERROR) {
        failure = result;
      } else {
        PQclear(result);
      }
    }
  }
  PGresult* sync = PQgetResult(conn_);
  bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
  PQclear(sync);
  if (synced && pending_.empty()) synced = PQexitPipelineMode(conn_) == 1;
  if (failure || !kept || !synced) {
    if (kept) PQclear(kept);
    if (synced) ThrowResultError(failure, conn_);
    // A connection that lost its place in the exchange starts over on a fresh session.
    std::string message = TrimmedMessage(PQerrorMessage(conn_));
    Reconnect();
    if (failure) ThrowResultError(failure, conn_);
    throw SqlError("", std::move(message));
  }
  Result result(kept);
  if (rows != nullptr && !streamed && result.Rows() > 0) hand(result);
  if (handlerError) std::rethrow_exception(handlerError);
  return result;
}

void Connection::Drain() {
  while (!pending_.empty()) {
    try {
      Receive(0);
    } catch (const SqlError&) {
      // Dropped with the answer; a broken connection was started over and has nothing on its way.
    }
  }
}

bool Connection::IsBroken() const { return PQstatus(conn_) != CONNECTION_OK; }

void Connection::Reconnect() {
  pending_.clear();
  PQreset(conn_);
  if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
}

namespace {

// SET LOCAL each time: a setting that a statement changes for its session ends with the
// session's next transaction here, not with the connection.
const std::string kSettings = "SELECT set_config('statement_timeout', $1, true), set_config('DateStyle', 'ISO', true)";
// The same for a transaction that is read-only from its first statement on (a statement cannot
// make a read-only transaction read-write once it has read anything).
const std::string kReadOnlySettings =
    "SELECT set_config('statement_timeout', $1, true), set_config('DateStyle', 'ISO', true), "
    "set_config('transaction_read_only', 'on', true)";
const std::string kBegin = "BEGIN";
const std::string kBeginReadOnly = "BEGIN READ ONLY";
const std::string kCommit = "COMMIT";
const Params kNoParams;

// A streamed query's cursor. The first fetches take a few rows, so the first rows are on their
// way soon; the later ones as many as make about kFetchBytes of text, so that a fetch's own cost
// stays small beside its rows however narrow they are.
const std::string kCursor = "streamed_rows";
constexpr int kFirstFetchRows = 128;
constexpr int kMaxFetchRows = 8192;
constexpr std::size_t kFetchBytes = 256 * 1024;
const std::string kTimeLeft = "SELECT set_config('statement_timeout', $1, true)";

std::string FetchSql(int rows) { return "FETCH FORWARD " + std::to_string(rows) + " FROM " + kCursor; }

// The rows of a fetch that make about kFetchBytes of text, judged by the rows of `some`.
int FetchRowsLike(const Result& some) {
  std::size_t bytes = 0;
  for (int row = 0; row < some.Rows(); ++row) {
    for (int column = 0; column < some.Columns(); ++column) bytes += some.Value(row, column).size() + 1;
  }
  const std::size_t perRow = std::max<std::size_t>(1, bytes / static_cast<std::size_t>(std::max(1, some.Rows())));
  return static_cast<int>(std::clamp<std::size_t>(kFetchBytes / perRow, kFirstFetchRows, kMaxFetchRows));
}

}  // namespace

Transaction::Transaction(Connection& connection, bool readOnly, int statementTimeoutMs)
    : connection_(connection),
      readOnly_(readOnly),
      statementTimeoutMs_(statementTimeoutMs),
      settings_{std::to_string(statementTimeoutMs)} {}

Transaction::~Transaction() {
  if (open_ && started_) Rollback();
}

void Transaction::Rollback() noexcept {
  open_ = false;
  try {
    connection_.ExecScript("ROLLBACK");
  } catch (const SqlError&) {
    // A broken connection has no transaction left to end; the pool reconnects it.
  }
}

Result Transaction::Exec(const std::string& sql, const Params& params) {
  if (started_) return connection_.Exec(sql, params);
  started_ = true;
  return connection_.ExecPipeline(
      {{readOnly_ ? &kBeginReadOnly : &kBegin, &kNoParams}, {&kSettings, &settings_}, {&sql, &params}}, 2);
}

Result Transaction::ExecAndCommit(const std::string& sql, const Params& params) {
  if (started_) {
    Result result = connection_.Exec(sql, params);
    Commit();
    return result;
  }
  // The statements of one exchange form one transaction of their own, which the end of the
  // exchange commits, or rolls back after a failure: no BEGIN, no COMMIT, no ROLLBACK after it.
  started_ = true;
  open_ = false;
  return connection_.ExecPipeline({{Settings(), &settings_}, {&sql, &params}}, 1);
}

void Transaction::StreamAndCommit(const std::string& sql, const Params& params, const RowsHandler& rows,
                                  Streaming streaming) {
  if (started_) {
    Result result = connection_.Exec(sql, params);
    rows(result);
    Commit();
    return;
  }
  started_ = true;
  if (streaming == Streaming::OneByOne) {
    // One exchange, one transaction, as in ExecAndCommit. A handler that fails does not stop the
    // commit: the rows are only read.
    open_ = false;
    connection_.ExecPipeline({{Settings(), &settings_}, {&sql, &params}}, 1, &rows);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(statementTimeoutMs_);
  // A fetch runs under what is left of the time-out; with nothing left the query ends as the
  // server ends one that runs out of time.
  Params timeLeft;
  std::vector<int> asked;  // the rows each fetch on its way asks for, oldest first
  auto sendFetch = [&](int count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (statementTimeoutMs_ > 0 && left <= 0) throw SqlError("57014", "canceling statement due to statement timeout");
    timeLeft = {std::to_string(statementTimeoutMs_ > 0 ? left : 0)};
    const std::string fetch = FetchSql(count);
    connection_.Send({{&kTimeLeft, &timeLeft}, {&fetch, &kNoParams}});
    asked.push_back(count);
  };
  // Two fetches are on their way at any time, so the server has the next rows to make while
  // these are handed over. Whatever goes wrong, the answers on their way are read and the
  // transaction ends before the error goes on.
  try {
    const std::string declare = "DECLARE " + kCursor + " NO SCROLL CURSOR FOR " + sql;
    const std::string firstFetch = FetchSql(kFirstFetchRows);
    connection_.Send({{readOnly_ ? &kBeginReadOnly : &kBegin, &kNoParams},
                      {&kSettings, &settings_},
                      {&declare, &params},
                      {&firstFetch, &kNoParams}});
    asked.push_back(kFirstFetchRows);
    sendFetch(kFirstFetchRows);
    int fetchRows = 0;  // the rows of the later fetches, once the first rows show their width
    for (bool first = true, last = false; !last; first = false) {
      Result some = connection_.Receive(first ? 3 : 1);
      last = some.Rows() < asked.front();
      asked.erase(asked.begin());
      if (last) {
        connection_.Send({{&kCommit, &kNoParams}});
        open_ = false;
      } else {
        if (fetchRows == 0) fetchRows = FetchRowsLike(some);
        sendFetch(fetchRows);
      }
      if (some.Rows() > 0) rows(some);
    }
    connection_.Receive(1);  // the fetch sent before the last rows were known: none
    connection_.Receive(0);  // the commit
  } catch (...) {
    connection_.Drain();
    if (open_) Rollback();
    throw;
  }
}

const std::string* Transaction::Settings() const { return readOnly_ ? &kReadOnlySettings : &kSettings; }

void Transaction::Commit() {
  open_ = false;
  if (started_) connection_.ExecScript(kCommit);
}

ConnectionPool::Lease::~Lease() {
  if (connection_) pool_->Return(std::move(connection_));
}

ConnectionPool::ConnectionPool(std::string connInfo, int maxConnections)
    : connInfo_(std::move(connInfo)), maxConnections_(maxConnections < 1 ? 1 : maxConnections) {}

ConnectionPool::Lease ConnectionPool::Acquire() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
  if (!idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    lock.unlock();
    if (connection->IsBroken()) connection->Reconnect();
    return Lease(*this, std::move(connection));
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Connection>(connInfo_));
  } catch (...) {
    std::lock_guard relock(mutex_);
    --open_;
    returned_.notify_one();
    throw;
  }
}

void ConnectionPool::Return(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
  returned_.notify_one();
}

}  // namespace DevService

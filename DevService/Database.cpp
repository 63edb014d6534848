#include "DevService/Database.h"

#include <libpq-fe.h>

#include <charconv>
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
  std::vector<const char*> values = ParamValues(params);
  PGresult* result =
      PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  if (!Succeeded(result)) ThrowResultError(result, conn_);
  return Result(result);
}

Result Connection::ExecPipeline(std::initializer_list<Statement> statements, std::size_t wanted,
                                const RowsHandler* rows) {
  if (PQenterPipelineMode(conn_) != 1) ThrowResultError(nullptr, conn_);
  bool sent = true;
  for (const Statement& statement : statements) {
    std::vector<const char*> values = ParamValues(*statement.Parameters);
    sent = PQsendQueryParams(conn_, statement.Sql->c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0) == 1;
    if (!sent) break;
  }
  if (sent) sent = PQpipelineSync(conn_) == 1;
  if (!sent) {
    std::string message = TrimmedMessage(PQerrorMessage(conn_));
    Reconnect();  // what was queued cannot be taken back; start over on a fresh session
    throw SqlError("", std::move(message));
  }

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
  for (std::size_t index = 0; index < statements.size(); ++index) {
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
  if (synced) synced = PQexitPipelineMode(conn_) == 1;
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

bool Connection::IsBroken() const { return PQstatus(conn_) != CONNECTION_OK; }

void Connection::Reconnect() {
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

}  // namespace

Transaction::Transaction(Connection& connection, bool readOnly, int statementTimeoutMs)
    : connection_(connection), readOnly_(readOnly), settings_{std::to_string(statementTimeoutMs)} {}

Transaction::~Transaction() {
  if (!open_ || !started_) return;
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

void Transaction::StreamAndCommit(const std::string& sql, const Params& params, const RowsHandler& rows) {
  if (started_) {
    Result result = connection_.Exec(sql, params);
    rows(result);
    Commit();
    return;
  }
  // One exchange, one transaction, as in ExecAndCommit. A handler that fails does not stop the
  // commit: the rows are only read.
  started_ = true;
  open_ = false;
  connection_.ExecPipeline({{Settings(), &settings_}, {&sql, &params}}, 1, &rows);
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

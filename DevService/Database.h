// Database: a small libpq layer for the test service: connections, one-statement requests in
// their own transaction, and a pool that hands a connection to one request at a time.
//
//   DevService::ConnectionPool pool("host=/tmp/pg dbname=kelvora user=devservice", 8);
//   auto lease = pool.Acquire();
//   DevService::Transaction tx(*lease, /*readOnly=*/true, /*statementTimeoutMs=*/5000);
//   DevService::Result r = tx.Exec("SELECT count(*) FROM \"ma\" WHERE \"rowid\" = $1", {"12"});
//   tx.Commit();                      // without Commit the destructor rolls back
//   // or, for a request of one read-only statement, the whole transaction as one exchange:
//   DevService::Result rows = DevService::Transaction(*lease, true, 5000).ExecAndCommit(sql, params);
//   // or the same with the rows handed over while they arrive, none of them kept:
//   DevService::Transaction(*lease, true, 5000).StreamAndCommit(sql, params, [&](const Result& some) { ... });
//
// A Connection is used by one thread at a time; the pool is thread-safe. libpq stays out of
// this header (the handles are forward-declared).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Exceptions.h"

struct pg_conn;
struct pg_result;

namespace DevService {

// A failed statement; SqlState() is PostgreSQL's five-character code ("23505"), or empty when
// the connection itself failed.
class SqlError final : public Platform::Exception {
 public:
  SqlError(std::string sqlState, std::string message)
      : Platform::Exception(std::move(message)), sqlState_(std::move(sqlState)) {}
  const char* TypeName() const noexcept override { return "SqlError"; }
  [[nodiscard]] const std::string& SqlState() const noexcept { return sqlState_; }

 private:
  std::string sqlState_;
};

// The rows of one statement, values in PostgreSQL's text form. Move-only; owns the libpq result.
class Result final {
 public:
  explicit Result(pg_result* result) noexcept : result_(result) {}
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result& operator=(Result&& other) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result();

  [[nodiscard]] int Rows() const;
  [[nodiscard]] int Columns() const;
  [[nodiscard]] bool IsNull(int row, int column) const;
  [[nodiscard]] std::string_view Value(int row, int column) const;
  // Rows that an INSERT or UPDATE touched.
  [[nodiscard]] std::int64_t AffectedRows() const;

 private:
  pg_result* result_;
};

using Params = std::vector<std::optional<std::string>>;

// Receives the rows of a statement while they arrive, in order: each call gets a result of one
// or more rows. A handler that throws receives nothing more; the statement's answer is still read
// to its end, and the handler's exception is thrown after it unless the statement failed.
using RowsHandler = std::function<void(const Result& rows)>;

// One statement of a pipeline: its text and its text parameters.
struct Statement {
  const std::string* Sql;
  const Params* Parameters;
};

class Connection final {
 public:
  // Connects at once; throws SqlError when the server cannot be reached.
  explicit Connection(const std::string& connInfo);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs text that this service wrote itself (several statements allowed), e.g. "BEGIN".
  void ExecScript(const std::string& sql);
  // Runs exactly one statement with text parameters (libpq refuses a second statement).
  Result Exec(const std::string& sql, const Params& params = {});
  // Sends the statements (each exactly one, as Exec) in one exchange with the server and
  // returns the result of the one at `wanted`. The server runs them in order and skips the rest
  // after a failure; the first failure is thrown once every answer has been read. With `rows`,
  // the rows of the one at `wanted` go to it while they arrive, one at a time (or all at the end
  // should libpq refuse that), and the result returned is that statement's last one.
  Result ExecPipeline(std::initializer_list<Statement> statements, std::size_t wanted,
                      const RowsHandler* rows = nullptr);
  [[nodiscard]] bool IsBroken() const;
  void Reconnect();

 private:
  pg_conn* conn_;
};

// A transaction of its own, rolled back unless committed. Every statement in it runs with the
// given statement time-out, and when readOnly is set nothing can write. The start travels with
// the first statement, so a request's statement costs one exchange with the server (and the
// commit a second one, or none with ExecAndCommit).
class Transaction final {
 public:
  Transaction(Connection& connection, bool readOnly, int statementTimeoutMs);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Result Exec(const std::string& sql, const Params& params = {});
  // Runs the statement and commits in the same exchange; for statements whose result needs no
  // check before the commit (a read-only one).
  Result ExecAndCommit(const std::string& sql, const Params& params = {});
  // As ExecAndCommit, with the rows handed to `rows` while they arrive instead of kept: work on
  // the first rows overlaps the server's work on the next ones.
  void StreamAndCommit(const std::string& sql, const Params& params, const RowsHandler& rows);
  void Commit();

 private:
  // The settings statement that starts a transaction of one exchange.
  [[nodiscard]] const std::string* Settings() const;

  Connection& connection_;
  bool readOnly_;
  Params settings_;  // the statement time-out, bound to the settings statement
  bool started_ = false;
  bool open_ = true;
};

class ConnectionPool final {
 public:
  class Lease final {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  ConnectionPool(std::string connInfo, int maxConnections);
  // Waits while all connections are lent; opens a new one while fewer than the maximum exist.
  Lease Acquire();

 private:
  void Return(std::unique_ptr<Connection> connection);

  std::string connInfo_;
  int maxConnections_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
};

}  // namespace DevService

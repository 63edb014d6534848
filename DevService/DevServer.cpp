/*
 * Turns HTTP requests into single SQL statements on PostgreSQL and the outcome into JSON or a
 * short text reason. A database or search request is parsed into a RequestSql, run by Run on a
 * leased connection in its own transaction, and answered only once that has ended well. Guarded
 * wraps these handlers and maps what they throw to a status. E-mail requests never reach the
 * database: they are checked and kept in memory under a mutex. Routes are registered at
 * construction, so Start only has to bind, listen and hand the accept loop to a thread, which Stop
 * ends and joins.
 */
#include "DevService/DevServer.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "DevService/Database.h"
#include "DevService/JsonValue.h"
#include "DevService/RequestSql.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace DevService {
namespace {

using Json = nlohmann::json;

// Used in place of the request time-out when tables are created, emptied or filled.
constexpr int kSchemaTimeoutMs = 120'000;
constexpr std::size_t kMaxReasonLength = 200;
// Pending connections the kernel holds before the service accepts them. The library listens
// with a backlog of 5; a burst of new connections beyond it loses its SYNs and waits for the
// client's retransmit (a second or more), so the socket is listened on again with this one.
constexpr int kListenBacklog = 128;

// A PATCH whose key names no row (answered with 404).
class RowNotFound final : public Platform::Exception {
 public:
  using Platform::Exception::Exception;
};

// The reason is taken by value so that it can be cut here and then moved into the response.
void Answer(httplib::Response& res, int status, std::string reason) {
  if (reason.size() > kMaxReasonLength) reason.resize(kMaxReasonLength);
  res.status = status;
  res.set_content(std::move(reason), "text/plain; charset=utf-8");
}

// Inserts the schema's fixed lookup rows of one table; values bound as parameters.
void InsertLookupRows(Transaction& tx, const TableSchema& table) {
  // Leaving here also keeps the setval below from running on a table that got no rows, where max()
  // would be null.
  if (table.LookupRows.empty()) return;
  for (const std::string& rowText : table.LookupRows) {
    Json row = Json::parse(rowText);
    std::string columns;
    std::string values;
    std::vector<std::optional<std::string>> params;
    for (const auto& [name, value] : row.items()) {
      const ColumnSchema* column = table.FindColumn(name);
      if (!column)
        throw Platform::FormatException(Platform::Format("Lookup row of {0}: unknown column '{1}'.", table.Abbr, name));
      columns += (columns.empty() ? "" : ", ") + column->Quoted();
      // The new parameter starts without a value, so a JSON null needs no branch of its own and is
      // bound as SQL NULL. Adding it first also makes params.size() the placeholder's number,
      // which counts from 1: the second column gets $2.
      params.emplace_back();
      values += (values.empty() ? "$" : ", $") + std::to_string(params.size());
      if (value.is_string()) {
        params.back() = value.get<std::string>();
      } else if (value.is_boolean()) {
        params.back() = value.get<bool>() ? "true" : "false";
      } else if (value.is_number()) {
        // The number's JSON text is bound as it is; PostgreSQL converts it to the column's type.
        params.back() = value.dump();
      } else if (!value.is_null()) {
        throw Platform::FormatException(
            Platform::Format("Lookup row of {0}: '{1}' is not a plain value.", table.Abbr, name));
      }
    }
    tx.Exec("INSERT INTO " + table.Quoted() + " (" + columns + ") VALUES (" + values + ")", params);
  }
  // With given keys 1 to 3, setval records 3 as used and the next generated key is 4. Without it
  // the first generated key could collide with a lookup row.
  if (table.ServerAssignedKey) {
    // Rows with given keys leave the identity behind; move it past them.
    tx.Exec("SELECT setval(pg_get_serial_sequence($1, $2), (SELECT max(" + table.KeyColumn().Quoted() + ") FROM " +
                table.Quoted() + "))",
            {table.Quoted(), table.KeyColumn().SqlName});
  }
}

// "type" and "toAddresses" must be present, while "ccAddresses" and "data" may be missing or null.
// An empty address list passes, and members with other names are not looked at.
void CheckEmail(const Json& body) {
  auto isTextList = [](const Json& list) {
    if (!list.is_array()) return false;
    for (const Json& entry : list) {
      if (!entry.is_string()) return false;
    }
    return true;
  };
  if (!body.is_object()) throw BadRequest("The body is not a JSON object.");
  auto type = body.find("type");
  if (type == body.end() || !type->is_number_integer()) throw BadRequest("\"type\" is not a number.");
  auto to = body.find("toAddresses");
  if (to == body.end() || !isTextList(*to)) throw BadRequest("\"toAddresses\" is not a list of texts.");
  if (auto cc = body.find("ccAddresses"); cc != body.end() && !cc->is_null() && !isTextList(*cc)) {
    throw BadRequest("\"ccAddresses\" is not a list of texts.");
  }
  if (auto data = body.find("data"); data != body.end() && !data->is_null()) {
    if (!data->is_object()) throw BadRequest("\"data\" is not an object.");
    for (const auto& [key, value] : data->items()) {
      if (!value.is_string()) throw BadRequest("A value of \"data\" is not a text.");
    }
  }
}

}  // namespace

// Member order matters: the pool is built from options, so options must be declared, and thereby
// initialized, before it.
struct DevServer::Impl {
  Impl(Schema s, DevServerOptions o)
      : schema(std::move(s)), options(std::move(o)), pool(options.ConnInfo, options.Threads) {}

  Schema schema;
  DevServerOptions options;
  ConnectionPool pool;
  httplib::Server server;
  // Filled in by the socket-options callback while the server binds; Start needs the raw handle to
  // listen again.
  socket_t listenSocket = INVALID_SOCKET;
  std::thread thread;
  int port = 0;
  // Guards emails, which request threads append to while Emails, a reset or the test path may read
  // or clear it.
  mutable std::mutex emailMutex;
  std::vector<std::string> emails;

  void Routes();
  void Guarded(httplib::Response& res, const std::function<void()>& body);
  void Run(const RequestSql& sql, httplib::Response& res);
  void ResetTables();
};

// One TRUNCATE names all tables, because PostgreSQL refuses to truncate a table that a foreign key
// references unless the referencing table is in the same command. The e-mails are cleared after
// the commit, so a failed reset leaves both the rows and the e-mails as they were.
void DevServer::Impl::ResetTables() {
  auto lease = pool.Acquire();
  Transaction tx(*lease, false, kSchemaTimeoutMs);
  std::string tables;
  for (const TableSchema& table : schema.Tables()) tables += (tables.empty() ? "" : ", ") + table.Quoted();
  if (!tables.empty()) tx.Exec("TRUNCATE " + tables + " RESTART IDENTITY");
  for (const TableSchema& table : schema.Tables()) InsertLookupRows(tx, table);
  tx.Commit();
  std::lock_guard lock(emailMutex);
  emails.clear();
}

// Runs the body at once on the calling thread, so handlers may capture their locals by reference.
// An exception that matches no clause here goes on to the server's exception handler.
void DevServer::Impl::Guarded(httplib::Response& res, const std::function<void()>& body) {
  try {
    body();
  } catch (const BadRequest& e) {
    Answer(res, 400, e.Message());
  } catch (const RowNotFound& e) {
    Answer(res, 404, e.Message());
  } catch (const SqlError& e) {
    if (e.SqlState() == "23505") {
      Answer(res, 409, "Unique violation: " + e.Message());
    } else if (e.SqlState() == "23503") {
      // An empty state means that the failure came without a code from PostgreSQL, such as a lost
      // connection; its message is not passed on.
      Answer(res, 409, "Foreign-key violation: " + e.Message());
    } else if (e.SqlState().empty()) {
      Answer(res, 500, "Database unavailable.");
    } else {
      Answer(res, 500, Platform::Format("SQL error {0}: {1}", e.SqlState(), e.Message()));
    }
  } catch (const std::exception&) {
    Answer(res, 500, "Internal error.");
  }
}

// The answer rows of a search as JSON, written while they arrive: "[{"name":value,...},...]".
class RowsJson final {
 public:
  // Keeps a reference to sql.Output, so the RequestSql must outlive this object. For columns a and
  // b the prefixes are {"a": and ,"b": so that each row needs no further punctuation but its
  // closing brace.
  explicit RowsJson(const RequestSql& sql) : output_(sql.Output) {
    // Each member's name with the punctuation before it: "{" opens a row, "," follows a value.
    for (const OutputColumn& column : output_) {
      std::string prefix(prefixes_.empty() ? "{" : ",");
      AppendJsonString(prefix, column.JsonName);
      prefixes_.push_back(prefix + ":");
    }
    writer_.emplace(out_);
    writer_->Raw('[');
  }

  // May be called many times, with one row each, or once with all of them; first_ lives across the
  // calls so that the commas between rows come out right. It is not called for an empty answer,
  // which then ends as [].
  void Add(const Result& rows) {
    JsonWriter& writer = *writer_;
    const int count = rows.Rows();
    const int columns = static_cast<int>(output_.size());
    for (int row = 0; row < count; ++row) {
      if (!first_) writer.Raw(',');
      first_ = false;
      if (columns == 0) writer.Raw('{');  // else the first name's prefix opens the row
      for (int col = 0; col < columns; ++col) {
        std::string_view value = rows.Value(row, col);
        // libpq gives a NULL as an empty text; only those need the second look.
        writer.Field(prefixes_[col], *output_[col].Column, value, value.empty() && rows.IsNull(row, col));
      }
      writer.Raw('}');
    }
  }

  // To be called once, after the last Add: the writer is gone afterwards. It must be destroyed
  // before out_ is moved away, since it writes into that string.
  std::string Finish() {
    writer_->Raw(']');
    writer_.reset();  // trims the text to what was written
    return std::move(out_);
  }

 private:
  const std::vector<OutputColumn>& output_;
  std::vector<std::string> prefixes_;
  std::string out_;
  std::optional<JsonWriter> writer_;
  bool first_ = true;
};

// The lease is declared before the transaction, so on any exit the transaction is destroyed first
// and its rollback, if one is due, runs before the connection returns to the pool.
void DevServer::Impl::Run(const RequestSql& sql, httplib::Response& res) {
  auto lease = pool.Acquire();
  Transaction tx(*lease, sql.ReadOnly, options.StatementTimeoutMs);
  std::string body;
  if (sql.RequestKind == RequestSql::Kind::Count) {
    // Nothing to check before the commit of a search: start, statement and commit in one exchange.
    Result result = tx.ExecAndCommit(sql.Sql, sql.Params);
    body = std::string(result.Value(0, 0));
  } else if (sql.ReadOnly) {
    // The rows are written while the next ones arrive; a failure at any point answers only it.
    RowsJson json(sql);
    tx.StreamAndCommit(sql.Sql, sql.Params, [&json](const Result& rows) { json.Add(rows); });
    body = json.Finish();
  } else {
    Result result = tx.Exec(sql.Sql, sql.Params);
    if (sql.RequestKind == RequestSql::Kind::Insert) {
      // The checks come before the commit, so a throw rolls the change back: an insert that made
      // two rows is answered with 400 and stores neither. Rows() must be 1 as well, so the
      // statement has to return its row even when the key is not answered.
      if (result.AffectedRows() != 1 || result.Rows() != 1) throw BadRequest("The row text must give exactly one row.");
      if (sql.AnswerKey) body = std::string(result.Value(0, 0));
    } else {
      if (result.AffectedRows() == 0) throw RowNotFound("No row has that key.");
      if (result.AffectedRows() != 1) throw BadRequest("The update must change exactly one row.");
    }
    // A commit can still fail, so the success answer is filled in only after it.
    tx.Commit();
  }
  res.status = 200;
  // Moved in (set_content would copy the answer).
  res.body = std::move(body);
  res.set_header("Content-Type", "application/json");
}

// The library tries the patterns of a method in the order of registration, so the catch-all
// patterns must stay last.
void DevServer::Impl::Routes() {
  server.Post(R"(/database/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { Run(RequestSql::Insert(schema, req.matches[1].str(), req.body), res); });
  });
  // For /database/ma/12 the first match is "ma" and the second "12".
  server.Patch(R"(/database/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { Run(RequestSql::Update(schema, req.matches[1].str(), req.matches[2].str(), req.body), res); });
  });
  server.Post("/search", [this](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { Run(RequestSql::Search(schema, req.body, false), res); });
  });
  server.Post("/search/count", [this](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] { Run(RequestSql::Search(schema, req.body, true), res); });
  });
  server.Post("/sendemail", [this](const httplib::Request& req, httplib::Response& res) {
    Guarded(res, [&] {
      // With exceptions turned off the parser returns a discarded value, which becomes a 400; a
      // parse exception would end in Guarded's general 500.
      Json body = Json::parse(req.body, nullptr, false);
      if (body.is_discarded()) throw BadRequest("Malformed JSON body.");
      CheckEmail(body);
      std::lock_guard lock(emailMutex);
      emails.push_back(body.dump());
      res.status = 200;
    });
  });
  // Test-only paths.
  server.Post("/test/reset", [this](const httplib::Request&, httplib::Response& res) {
    Guarded(res, [&] {
      ResetTables();
      res.status = 200;
    });
  });
  server.Get("/test/emails", [this](const httplib::Request&, httplib::Response& res) {
    std::string body = "[";
    {
      std::lock_guard lock(emailMutex);
      // Each entry is JSON text already, so joining them gives a valid array. A size above 1 means
      // that something follows the opening bracket.
      for (const std::string& email : emails) body += (body.size() > 1 ? "," : "") + email;
    }
    body += ']';
    res.status = 200;
    res.set_content(std::move(body), "application/json");
  });
  // Everything else is not a path of this service.
  auto unknown = [](const httplib::Request&, httplib::Response& res) { Answer(res, 400, "Unknown path."); };
  server.Get(".*", unknown);
  server.Post(".*", unknown);
  server.Patch(".*", unknown);
  server.Put(".*", unknown);
  server.Delete(".*", unknown);
  server.Options(".*", unknown);

  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { Answer(res, 500, "Internal error."); });
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (options.Log) options.Log(Platform::Format("{0} {1}", req.path, res.status));
  });
  // Setting a callback replaces the library's default one, hence the explicit call to it.
  server.set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listenSocket = sock;
  });
  server.set_payload_max_length(64 * 1024 * 1024);
  // Answers go out in several writes; without this the client's delayed ACK stalls each one.
  server.set_tcp_nodelay(true);
  // An idle connection gives its request thread back after two seconds, so that waiting clients
  // get a turn.
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(2);
  // The same lower bound as in the pool: with Threads at 0 there is one request thread and one
  // connection.
  int threads = options.Threads < 1 ? 1 : options.Threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
}

DevServer::DevServer(Schema schema, DevServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(schema), std::move(options))) {
  impl_->Routes();
}

// Destroying a std::thread that is still joinable ends the process, and the serving thread uses
// the server inside impl_, so it is joined first.
DevServer::~DevServer() { Stop(); }

const Schema& DevServer::GetSchema() const { return impl_->schema; }

// The first table can stand for the whole schema because the DDL and the lookup rows commit
// together: after a failure none of them exist and the next call starts anew.
void DevServer::LoadSchema() {
  const std::vector<TableSchema>& tables = impl_->schema.Tables();
  if (tables.empty()) return;
  auto lease = impl_->pool.Acquire();
  Transaction tx(*lease, false, kSchemaTimeoutMs);
  // to_regclass gives null for an unknown name instead of an error. This first Exec also sends the
  // BEGIN, which the scripts below depend on: they go straight to the connection and would
  // otherwise each commit on their own.
  Result exists = tx.Exec("SELECT to_regclass($1) IS NOT NULL", {tables.front().Quoted()});
  // "t" is PostgreSQL's text for true. Nothing was written, so the rollback by the destructor is
  // enough.
  if (exists.Value(0, 0) == "t") return;
  for (const std::string& statement : impl_->schema.DdlStatements()) lease->ExecScript(statement);
  for (const TableSchema& table : tables) InsertLookupRows(tx, table);
  tx.Commit();
}

int DevServer::Start() {
  if (impl_->thread.joinable()) throw Platform::InvalidOperationException("The service is already running.");
  httplib::Server& server = impl_->server;
  if (impl_->options.Port == 0) {
    impl_->port = server.bind_to_any_port("127.0.0.1");
  } else {
    // A failed bind becomes -1, so that one check below covers both ways of binding.
    impl_->port = server.bind_to_port("127.0.0.1", impl_->options.Port) ? impl_->options.Port : -1;
  }
  if (impl_->port < 0) throw Platform::IOException("Cannot bind the service to 127.0.0.1.");
  // Listening again on a listening socket only changes its backlog.
  if (::listen(impl_->listenSocket, kListenBacklog) != 0) {
    ::close(impl_->listenSocket);
    throw Platform::IOException("Cannot listen on 127.0.0.1.");
  }
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() only ends a loop that runs: wait for it, so that Stop never misses it.
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return impl_->port;
}

void DevServer::Stop() {
  // Does nothing before a start or after an earlier stop. Once joined, the thread is no longer
  // joinable, which is also what Start checks.
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

// 0 before the first Start and -1 after a failed bind; Stop leaves the last value in place.
int DevServer::Port() const { return impl_->port; }

void DevServer::Reset() { impl_->ResetTables(); }

// Returns a copy made under the lock, so later requests do not change what the caller holds.
std::vector<std::string> DevServer::Emails() const {
  std::lock_guard lock(impl_->emailMutex);
  return impl_->emails;
}

}  // namespace DevService

// DevServer: the test service. Speaks the database service protocol over HTTP on 127.0.0.1
// in front of a PostgreSQL database whose tables it makes from the schema.
//
//   DevService::DevServerOptions options;
//   options.ConnInfo = "host=/tmp/pg dbname=kelvora user=devservice";
//   DevService::DevServer server(DevService::Schema::Load(path), options);
//   server.LoadSchema();            // creates the tables and lookup rows when they are missing
//   int port = server.Start();      // 0 in the options: a free port; serves on its own threads
//   ...                             // http://127.0.0.1:<port>/database/ma, /search, ...
//   server.Stop();                  // also done by the destructor
//
// Paths: POST database/{abbr}, PATCH database/{abbr}/{key}, POST search, POST search/count,
// POST sendemail; test-only: POST test/reset, GET test/emails. Answers 400 for a malformed
// body or an unknown table, column, path or key, 404 for a PATCH of a missing row, 409 for a
// unique or foreign-key violation, 500 for other SQL errors; a short plain-text reason.
// Start/Stop from one controlling thread; requests run on the server's own threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DevService/Schema.h"

namespace DevService {

struct DevServerOptions {
  std::string ConnInfo;  // libpq connection text (unix socket of the test cluster)
  int Port = 0;          // 0: any free port
  int StatementTimeoutMs = 5000;
  // Request threads, and the most database connections. A thread serves one HTTP connection
  // while it is kept alive, so there are more threads than a client opens connections at once.
  int Threads = 24;
  // Receives one line per request: its path and status, nothing else of the request.
  std::function<void(std::string_view)> Log;
};

class DevServer final {
 public:
  DevServer(Schema schema, DevServerOptions options);
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;
  ~DevServer();

  // Creates the tables, the foreign keys and the lookup rows unless the first table exists.
  void LoadSchema();
  // Binds 127.0.0.1 and serves on a thread of its own; returns the port. Throws
  // Platform::IOException when the port cannot be bound.
  int Start();
  void Stop();
  [[nodiscard]] int Port() const;
  [[nodiscard]] const Schema& GetSchema() const;

  // Empties every table, restarts the keys, reloads the lookup rows and forgets the e-mails.
  void Reset();
  // The e-mail requests received since the start or the last reset, as compact JSON, in order.
  [[nodiscard]] std::vector<std::string> Emails() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace DevService

// PgScratchDatabase: a superuser connection to a fresh database of its own on the test
// program's one throwaway PostgreSQL cluster (PgTempCluster::Shared()), for tests that run SQL
// directly (no test service). The database is dropped with this object.
//
//   PgScratchDatabase pg;                              // starts the cluster on first use
//   pg.Execute("CREATE TABLE t (x text)");
//   std::optional<std::string> v = pg.QueryValue("SELECT 'a'");   // first column of the first row
//
// Failures throw std::runtime_error with the server's message. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DevService/Testing/PgTempCluster.h"

struct pg_conn;

namespace Kelvora::Client::Testing {

class PgScratchDatabase final {
 public:
  PgScratchDatabase();
  ~PgScratchDatabase();
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

  // Runs statements; throws with the server's error message.
  void Execute(const std::string& sql);
  // The text of the first column of the first row (absent for SQL NULL or no row).
  [[nodiscard]] std::optional<std::string> QueryValue(const std::string& sql);
  // Every row's first column.
  [[nodiscard]] std::vector<std::optional<std::string>> QueryColumn(const std::string& sql);

 private:
  DevService::Testing::PgTempCluster& cluster_;
  std::string database_;
  pg_conn* connection_ = nullptr;
};

}  // namespace Kelvora::Client::Testing

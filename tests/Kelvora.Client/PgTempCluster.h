// PgTempCluster: a throwaway PostgreSQL 15 cluster for one test program, reachable only through
// a Unix socket in a fresh temporary folder. Started by the constructor, stopped and deleted by
// the destructor.
//
//   PgTempCluster pg;                                  // initdb + pg_ctl start (a few seconds)
//   pg.Execute("CREATE TABLE t (x text)");
//   std::optional<std::string> v = pg.QueryValue("SELECT 'a'");   // first column of the first row
//
// PostgreSQL refuses to run as root: as root, initdb and pg_ctl run as the "postgres" user
// (runuser), with the folder handed to that user. Trust authentication, no TCP listener.
// Failures throw std::runtime_error with the server's message. One thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace Kelvora::Client::Testing {

class PgTempCluster final {
 public:
  PgTempCluster();
  ~PgTempCluster();
  PgTempCluster(const PgTempCluster&) = delete;
  PgTempCluster& operator=(const PgTempCluster&) = delete;

  // Runs statements; throws with the server's error message.
  void Execute(const std::string& sql);
  // The text of the first column of the first row (absent for SQL NULL or no row).
  [[nodiscard]] std::optional<std::string> QueryValue(const std::string& sql);
  // Every row's first column.
  [[nodiscard]] std::vector<std::optional<std::string>> QueryColumn(const std::string& sql);

 private:
  void Run(const std::string& command, const std::string& what) const;
  void Stop() noexcept;

  std::string root_;
  bool started_ = false;
  pg_conn* connection_ = nullptr;
};

}  // namespace Kelvora::Client::Testing

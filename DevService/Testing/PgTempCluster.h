// PgTempCluster: a throwaway PostgreSQL 15 cluster for tests. Made in a fresh folder under
// /tmp, reachable only through its unix socket there (listen_addresses=''), trust sign-in,
// tuned to start fast (fsync off, small buffers). Run as the postgres user when the test
// runs as root (PostgreSQL refuses root).
//
//   DevService::Testing::PgTempCluster cluster;                // initdb + start, ~1 s
//   std::string service = cluster.CreateServiceDatabase();      // role + database for the service
//   // ... connect with `service` ...
//   // the destructor stops the server and removes the folder
//
// A watchdog process stops the server and removes the folder when the test program ends
// without running the destructor (crash, abort, kill). One owner thread; not copyable.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace DevService::Testing {

class PgTempCluster final {
 public:
  // Throws std::runtime_error with the tail of the server's log when a step fails.
  PgTempCluster();
  PgTempCluster(const PgTempCluster&) = delete;
  PgTempCluster& operator=(const PgTempCluster&) = delete;
  ~PgTempCluster();

  // The folder that holds the data and the socket.
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  // libpq connection text for a database and role of this cluster.
  [[nodiscard]] std::string ConnInfo(std::string_view database = "postgres", std::string_view user = "postgres") const;
  // Runs SQL of the test's own as the superuser (several statements allowed).
  void ExecAsSuperuser(const std::string& sql) const;
  // Creates the service's role "devservice" (no superuser rights) and its database "kelvora",
  // and returns the connection text to use them.
  std::string CreateServiceDatabase() const;

 private:
  void RunTool(std::string_view tool, const std::vector<std::string>& args) const;
  void Stop();

  std::string folder_;
  bool asPostgresUser_ = false;
  bool started_ = false;
  int watchdogPipe_ = -1;
  pid_t watchdog_ = -1;
};

}  // namespace DevService::Testing

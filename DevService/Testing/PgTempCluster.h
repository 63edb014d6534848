// PgTempCluster: a throwaway PostgreSQL 15 cluster for tests. Made in a fresh folder under
// /tmp ("kelvora-pg.<pid>.XXXXXX"), reachable only through its unix socket there
// (listen_addresses=''), trust sign-in, tuned to start fast (fsync off, small buffers). Run as
// the postgres user when the test runs as root (PostgreSQL refuses root).
//
//   auto& cluster = DevService::Testing::PgTempCluster::Shared();  // the program's one cluster
//   std::string service = cluster.CreateServiceDatabase();         // role + database for the service
//   // ... connect with `service` ...
//   DevService::Testing::PgTempCluster::StopShared();              // also done at exit
//
//   // a test that stops, restarts or breaks a cluster asks for one of its own:
//   DevService::Testing::PgTempCluster own{DevService::Testing::PgTempCluster::Own{}};
//
// A test program has one cluster unless a test asks for its own: there is no other way to make
// one. Its data folder is a copy of the build folder's template data folder, which the first
// cluster of a build folder makes with initdb (under a lock, so test programs started at once
// make it once); a copy and a start take a fraction of a second.
//
// A watchdog process, detached from the test program (its own session, not its child), stops
// the server and removes the folder when the program ends without running the destructor:
// a crash, an abort, an interrupt, or CTest's kill of the program and its children at a
// time-out. One owner thread per cluster; Shared() and StopShared() may be called from any
// thread; not copyable.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace DevService::Testing {

class PgTempCluster final {
 public:
  // The request for a cluster of the caller's own, besides the program's shared one.
  struct Own {
    explicit Own() = default;
  };

  // The program's one cluster, started on first use. Throws std::runtime_error (with the tail
  // of the server's log) when it cannot start; a later call tries again.
  static PgTempCluster& Shared();
  // Stops the shared cluster and removes its folder, if it runs.
  static void StopShared();
  // Clusters of this process that run now (the shared one and those asked for).
  [[nodiscard]] static int Running();

  // A cluster of the caller's own. Throws std::runtime_error when a step fails.
  explicit PgTempCluster(Own);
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
  PgTempCluster();
  void StartWatchdog();
  void MakeFolder();
  void MakeData();
  void RunTool(std::string_view tool, const std::vector<std::string>& args) const;
  void Stop();

  std::string folder_;
  bool asPostgresUser_ = false;
  uid_t postgresUid_ = 0;
  gid_t postgresGid_ = 0;
  bool started_ = false;
  int watchdog_ = -1;  // the socket whose end tells the watchdog that the program ended
};

}  // namespace DevService::Testing

#include "DevService/Testing/PgTempCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DevService/Database.h"

extern char** environ;

namespace DevService::Testing {
namespace {

constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";
constexpr const char* kPort = "5432";  // only names the socket file inside the folder

std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Runs a program with the given arguments (no shell), its output appended to logPath.
int Run(const std::vector<std::string>& argv, const std::string& logPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PgTempCluster::PgTempCluster() {
  char pattern[] = "/tmp/kelvora-pg.XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("Cannot make a temporary folder for PostgreSQL.");
  folder_ = pattern;
  asPostgresUser_ = geteuid() == 0;
  if (asPostgresUser_) {
    struct passwd* pw = getpwnam("postgres");
    if (!pw || chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      std::filesystem::remove_all(folder_);
      throw std::runtime_error("Cannot hand the temporary folder to the postgres user.");
    }
  }

  // The watchdog waits for the end of this process (its pipe closes) and then stops the
  // server and removes the folder, unless the destructor already did.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) == 0) {
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "cat >/dev/null 2>&1; d=$1; shift; "
                                     "if [ -d \"$d/data\" ]; then \"$@\" >/dev/null 2>&1; fi; rm -rf \"$d\"",
                                     "watchdog", folder_};
    if (asPostgresUser_) argv.insert(argv.end(), {"runuser", "-u", "postgres", "--"});
    argv.insert(argv.end(), {std::string(kBinDir) + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "stop"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // outlives a kill of the test's process group
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&watchdog_, "/bin/sh", &actions, &attr, args.data(), environ) != 0) watchdog_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    watchdogPipe_ = fds[1];
  }

  try {
    RunTool("initdb", {"-D", folder_ + "/data", "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
                       "--no-sync", "--no-instructions"});
    RunTool("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
                       "-c listen_addresses='' -k " + folder_ + " -p " + kPort +
                           " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                           " -c shared_buffers=16MB -c max_connections=64 -c unix_socket_permissions=0700",
                       "start"});
    started_ = true;
  } catch (...) {
    Stop();
    throw;
  }
}

PgTempCluster::~PgTempCluster() { Stop(); }

void PgTempCluster::RunTool(std::string_view tool, const std::vector<std::string>& args) const {
  std::vector<std::string> argv;
  if (asPostgresUser_) argv = {"runuser", "-u", "postgres", "--"};
  argv.push_back(std::string(kBinDir) + "/" + std::string(tool));
  argv.insert(argv.end(), args.begin(), args.end());
  std::string log = folder_ + "/tools.log";
  if (Run(argv, log) != 0) {
    throw std::runtime_error(std::string(tool) + " failed:\n" + Tail(log) + Tail(folder_ + "/server.log"));
  }
}

void PgTempCluster::Stop() {
  if (started_) {
    started_ = false;
    try {
      RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "stop"});
    } catch (const std::exception&) {
      // The watchdog's immediate stop below is the fallback.
    }
  }
  std::error_code ignored;
  if (!folder_.empty() && !std::filesystem::exists(folder_ + "/data/postmaster.pid", ignored)) {
    std::filesystem::remove_all(folder_, ignored);
  }
  if (watchdogPipe_ >= 0) {
    close(watchdogPipe_);
    watchdogPipe_ = -1;
  }
  if (watchdog_ > 0) {
    int status = 0;
    while (waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
    }
    watchdog_ = -1;
  }
}

std::string PgTempCluster::ConnInfo(std::string_view database, std::string_view user) const {
  return "host=" + folder_ + " port=" + kPort + " dbname=" + std::string(database) + " user=" + std::string(user);
}

void PgTempCluster::ExecAsSuperuser(const std::string& sql) const {
  Connection connection(ConnInfo());
  connection.ExecScript(sql);
}

std::string PgTempCluster::CreateServiceDatabase() const {
  Connection connection(ConnInfo());
  connection.ExecScript("CREATE ROLE devservice LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE");
  connection.ExecScript("CREATE DATABASE kelvora OWNER devservice ENCODING 'UTF8' TEMPLATE template0");
  return ConnInfo("kelvora", "devservice");
}

}  // namespace DevService::Testing

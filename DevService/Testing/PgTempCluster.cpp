#include "DevService/Testing/PgTempCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include "DevService/Database.h"

extern char** environ;

#ifndef KELVORA_PG_TEMPLATE_DIR
#define KELVORA_PG_TEMPLATE_DIR "/tmp/kelvora-pg-template"
#endif

namespace DevService::Testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";
constexpr const char* kPort = "5432";  // only names the socket file inside the folder

// initdb's options. The template data folder records them, and is made again when they change.
const std::vector<std::string> kInitdbOptions = {"-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
                                                 "--no-sync", "--no-instructions"};

// The watchdog, started by a shell that exits at once, so that it is no child of the test
// program: CTest's kill at a time-out takes the program and its children, not this. It reads
// the names of the program's cluster folders from fd 3, each before the folder is made, until
// the program ends (fd 3 closes). Then it stops the server of each folder the destructor did not
// remove, and removes the folder. A server the program was still starting has no pid file for
// the stop to find, and may still be making files while the folder goes: every process working
// in the folder is killed and the folder removed again until neither is left. Arguments: the
// pg_ctl command.
constexpr const char* kWatchdog =
    "{\n"
    "  folders=\n"
    "  while IFS= read -r folder <&3; do folders=\"$folders $folder\"; done\n"
    "  for d in $folders; do\n"
    "    [ -e \"$d\" ] || continue\n"
    "    if [ -f \"$d/data/postmaster.pid\" ]; then \"$@\" -D \"$d/data\" -m immediate -w stop; fi\n"
    "    for round in 1 2 3 4 5 6 7 8 9 10; do\n"
    "      left=$(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname \"$d/*\" 2>/dev/null | cut -d/ -f3)\n"
    "      [ -n \"$left\" ] && kill -9 $left\n"
    "      rm -rf \"$d\"\n"
    "      [ -z \"$left\" ] && [ ! -e \"$d\" ] && break\n"
    "      sleep 0.2\n"
    "    done\n"
    "  done\n"
    "} >/dev/null 2>&1 &\n";

std::atomic<int> running{0};

std::mutex& SharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<PgTempCluster>& SharedCluster() {
  static std::unique_ptr<PgTempCluster> cluster;
  return cluster;
}

std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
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

// An flock on a file of its own, held for the object's life.
class FileLock final {
 public:
  FileLock(const std::string& path, int operation) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("Cannot open the lock file " + path + ": " + std::strerror(errno));
    while (flock(fd_, operation) != 0) {
      if (errno != EINTR) {
        close(fd_);
        throw std::runtime_error("Cannot lock " + path + ": " + std::strerror(errno));
      }
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { close(fd_); }

 private:
  int fd_;
};

// Copies a stopped data folder with its modes; as root the copy goes to the postgres user.
void CopyTree(const fs::path& from, const fs::path& to, bool chownTo, uid_t uid, gid_t gid) {
  auto own = [&](const fs::path& path) {
    if (chownTo && lchown(path.c_str(), uid, gid) != 0) {
      throw std::runtime_error("Cannot hand " + path.string() + " to the postgres user.");
    }
  };
  fs::create_directory(to, from);
  own(to);
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path target = to / it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status();
    if (fs::is_directory(status)) {
      fs::create_directory(target, it->path());
    } else if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target);
    } else {
      continue;  // a stopped data folder holds no sockets or pipes
    }
    own(target);
  }
}

std::string TemplateMarker() {
  std::string marker = kBinDir;
  for (const std::string& option : kInitdbOptions) marker += " " + option;
  return marker + "\n";
}

}  // namespace

PgTempCluster& PgTempCluster::Shared() {
  std::lock_guard lock(SharedMutex());
  auto& cluster = SharedCluster();
  if (!cluster) cluster.reset(new PgTempCluster());
  return *cluster;
}

void PgTempCluster::StopShared() {
  std::lock_guard lock(SharedMutex());
  SharedCluster().reset();
}

int PgTempCluster::Running() { return running.load(); }

PgTempCluster::PgTempCluster(Own) : PgTempCluster() {}

PgTempCluster::PgTempCluster() {
  asPostgresUser_ = geteuid() == 0;
  if (asPostgresUser_) {
    struct passwd* pw = getpwnam("postgres");
    if (!pw) throw std::runtime_error("There is no postgres user to run PostgreSQL as.");
    postgresUid_ = pw->pw_uid;
    postgresGid_ = pw->pw_gid;
  }
  StartWatchdog();

  try {
    MakeFolder();
    MakeData();
    RunTool("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
                       "-c listen_addresses='' -k " + folder_ + " -p " + kPort +
                           " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                           " -c shared_buffers=16MB -c max_connections=64 -c unix_socket_permissions=0700",
                       "start"});
    started_ = true;
    ++running;
  } catch (...) {
    Stop();
    throw;
  }
}

PgTempCluster::~PgTempCluster() { Stop(); }

void PgTempCluster::StartWatchdog() {
  // A socket rather than a pipe: a send to a watchdog that is gone fails instead of raising SIGPIPE.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  std::vector<std::string> argv = {"/bin/sh", "-c", kWatchdog, "watchdog"};
  if (asPostgresUser_) argv.insert(argv.end(), {"runuser", "-u", "postgres", "--"});
  argv.push_back(std::string(kBinDir) + "/pg_ctl");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // no interrupt of the test's terminal reaches it
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t launcher = -1;
  const bool spawned = posix_spawn(&launcher, "/bin/sh", &actions, &attr, args.data(), environ) == 0;
  if (spawned) WaitFor(launcher);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (spawned) {
    watchdog_ = fds[1];
  } else {
    close(fds[1]);
  }
}

void PgTempCluster::MakeFolder() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string folder = "/tmp/kelvora-pg." + std::to_string(getpid()) + ".";
    for (int i = 0; i < 6; ++i) folder += kLetters[random() % (sizeof kLetters - 1)];
    // The watchdog learns of the folder before it exists, so no end of the program leaves one
    // it does not know.
    if (watchdog_ >= 0) {
      const std::string line = folder + "\n";
      if (send(watchdog_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        close(watchdog_);
        watchdog_ = -1;
      }
    }
    if (mkdir(folder.c_str(), 0700) == 0) {
      folder_ = folder;
      if (asPostgresUser_ && chown(folder_.c_str(), postgresUid_, postgresGid_) != 0) {
        throw std::runtime_error("Cannot hand the temporary folder to the postgres user.");
      }
      return;
    }
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("Cannot make a temporary folder for PostgreSQL.");
}

void PgTempCluster::MakeData() {
  const fs::path templateDir = KELVORA_PG_TEMPLATE_DIR;
  const fs::path data = folder_ + "/data";
  const std::string lockPath = templateDir.string() + ".lock";
  const std::string marker = TemplateMarker();
  auto copyTemplate = [&] {
    try {
      CopyTree(templateDir / "data", data, asPostgresUser_, postgresUid_, postgresGid_);
      return true;
    } catch (const std::exception&) {
      std::error_code ignored;
      fs::remove_all(data, ignored);  // an unreadable template: initdb of its own below
      return false;
    }
  };
  std::error_code error;
  fs::create_directories(templateDir.parent_path(), error);
  if (error) {
    RunTool("initdb", [&] {
      std::vector<std::string> args = {"-D", data.string()};
      args.insert(args.end(), kInitdbOptions.begin(), kInitdbOptions.end());
      return args;
    }());
    return;
  }
  {
    FileLock shared(lockPath, LOCK_SH);
    if (ReadText(templateDir / "ready") == marker && copyTemplate()) return;
  }
  FileLock exclusive(lockPath, LOCK_EX);
  if (ReadText(templateDir / "ready") == marker && copyTemplate()) return;
  std::vector<std::string> args = {"-D", data.string()};
  args.insert(args.end(), kInitdbOptions.begin(), kInitdbOptions.end());
  RunTool("initdb", args);
  // Kept for the next clusters; a template that cannot be written only costs them an initdb.
  try {
    fs::remove_all(templateDir);
    fs::create_directory(templateDir);
    CopyTree(data, templateDir / "data", false, 0, 0);
    std::ofstream(templateDir / "ready.new") << marker;
    fs::rename(templateDir / "ready.new", templateDir / "ready");
  } catch (const std::exception&) {
    fs::remove_all(templateDir, error);
  }
}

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
    --running;
    try {
      // The data is thrown away: no shutdown checkpoint.
      RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    } catch (const std::exception&) {
      // The watchdog's stop below is the fallback.
    }
  }
  std::error_code ignored;
  if (!folder_.empty() && !std::filesystem::exists(folder_ + "/data/postmaster.pid", ignored)) {
    std::filesystem::remove_all(folder_, ignored);
  }
  if (watchdog_ >= 0) {
    close(watchdog_);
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

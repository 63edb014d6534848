// StoragePeer: the storage test peer (s3rver, installed into peers/ by scripts/setup) as a
// child process on a free loopback port, with a fresh data folder and one bucket; with an
// identity pool id also the identity service that hands out its credentials for that pool
// (peers/run-s3rver.js, the peer scripts/run starts). It ends when its input closes, so it
// never outlives the test program.
//
//   Platform::Testing::StoragePeer storage("photos", "us-east-2:pool");
//   ASSERT_GT(storage.Port(), 0);
//   AmazonS3Client s3(http, credentials, {{"us-east-2", storage.Url()}, {}});
//   CognitoCredentials credentials(http, "us-east-2:pool", "us-east-2", {storage.IdentityUrl(), {}});
//
// Needs KELVORA_SERVICES_TEST_DIR (this folder) defined by the test program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

extern char** environ;

namespace Platform::Testing {

class StoragePeer {
 public:
  static std::string PeersFolder() { return std::string(KELVORA_SERVICES_TEST_DIR) + "/peers"; }
  static bool Installed() { return std::filesystem::exists(PeersFolder() + "/node_modules/s3rver"); }

  explicit StoragePeer(std::string bucket, std::string identityPool = {}) {
    char folder[] = "/tmp/kelvora-s3-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
      close(input[0]);
      close(input[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string script = PeersFolder() + "/run-s3rver.js";
    const std::string data = folder_ + "/data";
    char* args[] = {const_cast<char*>("node"),
                    const_cast<char*>(script.c_str()),
                    const_cast<char*>(data.c_str()),
                    bucket.data(),
                    identityPool.empty() ? nullptr : identityPool.data(),
                    nullptr};
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    stdin_ = input[1];
    if (rc != 0) {
      pid_ = -1;
      close(output[0]);
      return;
    }
    ReadPorts(output[0]);
    close(output[0]);
  }
  ~StoragePeer() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      int status = 0;
      pollfd none{};
      // Give it a moment to close on its own, then make sure.
      for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) poll(&none, 0, 20);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  StoragePeer(const StoragePeer&) = delete;
  StoragePeer& operator=(const StoragePeer&) = delete;

  // 0 when the peer did not start.
  [[nodiscard]] int Port() const { return port_; }
  // 0 without an identity pool.
  [[nodiscard]] int IdentityPort() const { return identityPort_; }
  // The path-style address of the store: "http://127.0.0.1:<port>".
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The identity service's address: "http://127.0.0.1:<port>/".
  [[nodiscard]] std::string IdentityUrl() const { return "http://127.0.0.1:" + std::to_string(identityPort_) + "/"; }

 private:
  // "listening <port>" or "listening <port> identity <port>", within a deadline.
  void ReadPorts(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1) {
      char buffer[128];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream words(line);
    std::string word;
    int port = 0;
    if (!(words >> word >> port) || word != "listening") return;
    port_ = port;
    if (words >> word >> port && word == "identity") identityPort_ = port;
  }

  std::string folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  int identityPort_ = 0;
};

}  // namespace Platform::Testing

// The storage client end to end: identity-pool credentials from a scripted identity service and
// real GET and POST Object exchanges against the storage test peer (s3rver, installed into
// peers/ by scripts/setup), started here on a free loopback port with a fresh data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/Async/SyncWait.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "tests/Platform/Services/IdentityPeer.h"

extern char** environ;

namespace Platform {
namespace {

const std::string kPeers = std::string(KELVORA_SERVICES_TEST_DIR) + "/peers";
constexpr const char* kBucket = "photos";

// The storage peer as a child process: it prints its port, and ends when its input closes, so it
// never outlives the test program.
class StoragePeer {
 public:
  StoragePeer() {
    char folder[] = "/tmp/kelvora-s3-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string script = kPeers + "/run-s3rver.js";
    const std::string data = folder_ + "/data";
    char* args[] = {const_cast<char*>("node"), const_cast<char*>(script.c_str()), const_cast<char*>(data.c_str()),
                    const_cast<char*>(kBucket), nullptr};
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
    ReadPort(output[0]);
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

  [[nodiscard]] int Port() const { return port_; }

 private:
  void ReadPort(int fd) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1) {
      char buffer[128];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    if (line.rfind("listening ", 0) == 0) port_ = std::stoi(line.substr(10));
  }

  std::string folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

std::string Bytes(const std::string& signature, int size, int seed) {
  std::string bytes = signature;
  for (int i = 0; static_cast<int>(bytes.size()) < size; ++i) bytes += static_cast<char>((i * 131 + seed) % 256);
  return bytes;
}

GetObjectResponse Get(AmazonS3Client& s3, const std::string& key) { return SyncWait(s3.GetObject(kBucket, key)); }

TEST(S3Integration, PostsAndGetsPhotosAgainstTheStoragePeer) {
  ASSERT_TRUE(std::filesystem::exists(kPeers + "/node_modules/s3rver"))
      << "the storage peer is not installed: run scripts/setup";
  StoragePeer storage;
  ASSERT_GT(storage.Port(), 0) << "the storage peer did not start";

  Testing::IdentityPeer identity;
  identity.SetCredentials("S3RVER", std::chrono::system_clock::now() + std::chrono::hours(1));
  auto http = std::make_shared<CurlHttpExchange>();
  auto credentials =
      std::make_shared<CognitoCredentials>(http, "us-east-2:pool", "us-east-2", CognitoOptions{identity.Url(), {}});
  AmazonS3Client s3(http, credentials, {{"us-east-2", "http://127.0.0.1:" + std::to_string(storage.Port())}, {}});

  const std::string png = Bytes("\x89PNG\r\n\x1a\n", 5000, 1);
  const std::string jpeg = Bytes("\xFF\xD8\xFF\xE0", 7000, 2);
  const std::string pngKey = "17/My Album/1.png";
  const std::string jpegKey = "17/2.jpg";
  SyncWait(s3.PostObject(kBucket, pngKey, png, "image/png", "private"));
  SyncWait(s3.PostObject(kBucket, jpegKey, jpeg, "image/jpeg", "private"));

  const auto gotPng = Get(s3, pngKey);
  ASSERT_TRUE(gotPng.ResponseStream);
  EXPECT_TRUE(*gotPng.ResponseStream == png);
  EXPECT_EQ(gotPng.ContentLength, static_cast<std::int64_t>(png.size()));
  EXPECT_EQ(gotPng.ContentType, "image/png");
  const auto gotJpeg = Get(s3, jpegKey);
  ASSERT_TRUE(gotJpeg.ResponseStream);
  EXPECT_TRUE(*gotJpeg.ResponseStream == jpeg);

  const std::string replaced = Bytes("\x89PNG\r\n\x1a\n", 3000, 3);
  SyncWait(s3.PostObject(kBucket, pngKey, replaced, "image/png", "private"));
  EXPECT_TRUE(Get(s3, pngKey).ResponseStream == replaced);

  try {
    (void)Get(s3, "17/missing.png");
    FAIL() << "a missing key must fail";
  } catch (const StorageException& e) {
    EXPECT_EQ(e.ErrorCode(), "NoSuchKey");
    EXPECT_EQ(e.StatusCode(), 404);
    EXPECT_EQ(e.Key(), "17/missing.png");
    EXPECT_EQ(e.Message().find("peer-secret-key"), std::string::npos);
  }
  EXPECT_EQ(identity.IdRequests(), 1);
  EXPECT_EQ(identity.CredentialRequests(), 1);
}

}  // namespace
}  // namespace Platform

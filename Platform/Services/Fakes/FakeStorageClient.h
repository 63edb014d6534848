// FakeStorageClient and FakeCredentials: scripted stand-ins for the photo store and its
// credentials, with held answers (released by the test), failures, short or missing bodies and
// request counts.
//
//   auto storage = std::make_shared<Platform::FakeStorageClient>();
//   storage->Put("photos", "17/1.png", pngBytes);
//   storage->SetShortBody("17/2.png", 100);          // answers fewer bytes than it declares
//   storage->Hold();  auto t = storage->GetObject("photos", "17/1.png");  storage->Release();
//   EXPECT_EQ(storage->GetCount(), 1);
//
// A missing key fails like the service: StorageException "NoSuchKey" (404).
// Thread rule: any thread; held answers complete on the thread that calls Release.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Services/AwsCredentials.h"
#include "Platform/Services/StorageClient.h"

namespace Platform {

// Holds answers until released, and fails the next ones when told to.
class FakeAnswerGate {
 public:
  void Hold();
  // Runs every held answer, then answers at once again.
  void Release();
  void FailNext(std::exception_ptr failure, int times = 1);

 protected:
  // Runs `answer` now or when released; a pending failure fails `fail` instead.
  void Answer(std::function<void()> answer, std::function<void(std::exception_ptr)> fail);

 private:
  std::mutex mutex_;
  bool holding_ = false;
  std::vector<std::function<void()>> held_;
  std::exception_ptr failure_;
  int failTimes_ = 0;
};

class FakeStorageClient final : public StorageClient, public FakeAnswerGate {
 public:
  struct Posted {
    std::string Bucket, Key, Bytes, ContentType, Acl;
  };

  void Put(const std::string& bucket, const std::string& key, std::string bytes,
           std::string contentType = "application/octet-stream");
  // The next answers for `key` declare `declaredLength` but carry fewer bytes (the first half).
  void SetShortBody(const std::string& key, std::int64_t declaredLength);
  // The next answers for `key` carry no body at all.
  void SetNoBody(const std::string& key);

  [[nodiscard]] Task<GetObjectResponse> GetObject(std::string bucket, std::string key) override;
  [[nodiscard]] Task<> PostObject(std::string bucket, std::string key, std::string bytes, std::string contentType,
                                  std::string acl) override;

  [[nodiscard]] int GetCount() const;
  [[nodiscard]] int PostCount() const;
  [[nodiscard]] std::vector<Posted> PostedObjects() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> objects_;
  std::map<std::string, std::int64_t> shortBodies_;
  std::map<std::string, bool> noBodies_;
  std::vector<Posted> posted_;
  int gets_ = 0;
};

class FakeCredentials final : public AwsCredentialsProvider, public FakeAnswerGate {
 public:
  explicit FakeCredentials(AwsCredentials credentials = {"AKIDFAKE", "fake-secret", "fake-token", {}});
  [[nodiscard]] Task<AwsCredentials> GetCredentialsAsync() override;
  [[nodiscard]] int RequestCount() const;

 private:
  mutable std::mutex mutex_;
  AwsCredentials credentials_;
  int requests_ = 0;
};

}  // namespace Platform

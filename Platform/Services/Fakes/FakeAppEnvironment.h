// FakeAppEnvironment: a settable version, platform and reachability; records quits and
// opened addresses instead of acting on them.
//
//   fake.SetReachability(Platform::NetworkReachability::NotReachable);
//   ...
//   EXPECT_EQ(fake.QuitCount(), 1);
//   EXPECT_THAT(fake.OpenedUrls(), ElementsAre("mailto:help@example.org"));
//
// Thread rule: main thread only. Starts as version "1.0.0" on Android, reachable by local network.
#pragma once

#include <string>
#include <vector>

#include "Platform/Services/AppEnvironment.h"

namespace Platform {

class FakeAppEnvironment final : public AppEnvironment {
 public:
  [[nodiscard]] std::string Version() const override { return version_; }
  [[nodiscard]] RuntimePlatform CurrentPlatform() const override { return platform_; }
  [[nodiscard]] NetworkReachability Reachability() const override { return reachability_; }
  void Quit() override { ++quitCount_; }
  void OpenURL(const std::string& url) override { openedUrls_.push_back(url); }

  // --- for tests ---
  void SetVersion(std::string version) { version_ = std::move(version); }
  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  void SetReachability(NetworkReachability reachability) { reachability_ = reachability; }
  [[nodiscard]] int QuitCount() const { return quitCount_; }
  [[nodiscard]] const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

 private:
  std::string version_ = "1.0.0";
  RuntimePlatform platform_ = RuntimePlatform::Android;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  int quitCount_ = 0;
  std::vector<std::string> openedUrls_;
};

}  // namespace Platform

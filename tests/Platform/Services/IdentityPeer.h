// IdentityPeer: a scripted identity service on a free loopback port (cpp-httplib), for the
// credential and storage tests. GetId hands out "us-east-2:id-<n>"; credentials carry the access
// key "ASIA<n>" (or the one set) and expire one hour after kStart (or when set). Refusals are
// scripted per operation, and the credentials answer can be held until released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/Platform/Services/LoopbackServer.h"

namespace Platform::Testing {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-26 12:00:00 UTC
inline const Clock::time_point kStart{std::chrono::seconds(1798286400)};

// The identity service: GetId hands out "us-east-2:id-<n>", credentials expire one hour after
// kStart. Tests script refusals by operation and can hold the credentials answer.
class IdentityPeer {
 public:
  IdentityPeer()
      : server_([this](httplib::Server& server) {
          server.Post(
              "/", [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); });
        }) {}
  ~IdentityPeer() { Release(); }

  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/"; }
  // The next `times` answers to `operation` are 400 refusals of `type`.
  void Refuse(const std::string& operation, const std::string& type, int times = 1) {
    std::lock_guard lock(mutex_);
    refusals_[operation] = {type, times};
  }
  // Hands out this access key (instead of a numbered one) with credentials that expire at `expiration`.
  void SetCredentials(std::string accessKey, Clock::time_point expiration) {
    std::lock_guard lock(mutex_);
    accessKey_ = std::move(accessKey);
    expiration_ = expiration;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  bool WaitForCredentialRequests(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return credentialRequests_ >= count; });
  }
  int IdRequests() {
    std::lock_guard lock(mutex_);
    return idRequests_;
  }
  int CredentialRequests() {
    std::lock_guard lock(mutex_);
    return credentialRequests_;
  }
  std::vector<nlohmann::json> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  void Serve(const httplib::Request& request, httplib::Response& response) {
    const std::string target = request.get_header_value("X-Amz-Target");
    const std::string operation = target.substr(target.find('.') + 1);
    std::unique_lock lock(mutex_);
    bodies_.push_back(nlohmann::json::parse(request.body, nullptr, false));
    if (request.get_header_value("Content-Type") != "application/x-amz-json-1.1" ||
        target.rfind("AWSCognitoIdentityService.", 0) != 0 || request.has_header("Authorization")) {
      response.status = 400;
      return;
    }
    if (operation == "GetId") {
      ++idRequests_;
    } else {
      ++credentialRequests_;
      changed_.notify_all();
      changed_.wait_for(lock, 10s, [&] { return !holding_; });
    }
    auto& refusal = refusals_[operation];
    if (refusal.second > 0) {
      --refusal.second;
      response.status = 400;
      response.set_content(nlohmann::json{{"__type", refusal.first}, {"message", "refused"}}.dump(),
                           "application/x-amz-json-1.1");
      return;
    }
    nlohmann::json answer;
    if (operation == "GetId") {
      answer = {{"IdentityId", "us-east-2:id-" + std::to_string(idRequests_)}};
    } else {
      const double expiration = static_cast<double>(Clock::to_time_t(expiration_));
      answer = {{"IdentityId", bodies_.back()["IdentityId"]},
                {"Credentials",
                 {{"AccessKeyId", accessKey_.empty() ? "ASIA" + std::to_string(credentialRequests_) : accessKey_},
                  {"SecretKey", "peer-secret-key"},
                  {"SessionToken", "peer-session-token"},
                  {"Expiration", expiration}}}};
    }
    response.set_content(answer.dump(), "application/x-amz-json-1.1");
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  std::string accessKey_;
  Clock::time_point expiration_ = kStart + std::chrono::hours(1);
  int idRequests_ = 0;
  int credentialRequests_ = 0;
  std::map<std::string, std::pair<std::string, int>> refusals_;
  std::vector<nlohmann::json> bodies_;
  LoopbackServer server_;  // last: stops serving before the members above go
};

}  // namespace Platform::Testing

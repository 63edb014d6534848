// FakeProtectedStorage: records in memory, every call recorded, and a scripted failure.
//
//   fake.FailNextCall("disk full");             // the next call throws IOException("disk full")
//   EXPECT_THAT(fake.Calls(), ElementsAre("Write security\\crd.data", "Read security\\crd.data"));
//
// Thread rule: any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Services/ProtectedStorage.h"

namespace Platform {

class FakeProtectedStorage final : public ProtectedStorage {
 public:
  void Write(const std::string& name, std::span<const std::uint8_t> data) override;
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Read(const std::string& name) const override;
  [[nodiscard]] bool Exists(const std::string& name) const override;
  bool Delete(const std::string& name) override;
  [[nodiscard]] std::vector<std::string> Names() const override;
  void Clear() override;

  // --- for tests ---
  // The next call of any operation throws IOException(message) and changes nothing.
  void FailNextCall(std::string message);
  // "Write <name>", "Read <name>", "Exists <name>", "Delete <name>", "Names", "Clear", in call order.
  [[nodiscard]] std::vector<std::string> Calls() const;

 private:
  void Record(std::string call) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::uint8_t>> records_;
  mutable std::vector<std::string> calls_;
  mutable std::optional<std::string> failure_;
};

}  // namespace Platform

// Test support of the application shell: a log recorder and the AppTest fixture (a fresh
// engine, every platform service faked, Settings forgotten before and after each test).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Engine/Log.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Testing/EngineTest.h"

namespace Kelvora::App::Testing {

// Every log message from construction on, as "Info: text", "Warning: text", "Error: text".
class LogRecorder final {
 public:
  LogRecorder()
      : token_(Platform::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, Platform::LogKind kind) {
              std::lock_guard lock(mutex_);
              lines_.push_back(Platform::ToString(kind) + ": " + text);
            })) {}

  [[nodiscard]] std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines of one kind, without the kind.
  [[nodiscard]] std::vector<std::string> Of(Platform::LogKind kind) const {
    const std::string prefix = Platform::ToString(kind) + ": ";
    std::vector<std::string> texts;
    for (const auto& line : Lines())
      if (line.starts_with(prefix)) texts.push_back(line.substr(prefix.size()));
    return texts;
  }
  [[nodiscard]] std::vector<std::string> Warnings() const { return Of(Platform::LogKind::Warning); }
  [[nodiscard]] std::vector<std::string> Errors() const { return Of(Platform::LogKind::Error); }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  Platform::Subscription token_;
};

// A row read from its JSON columns, as a search or a cache file gives it (its key counts as set).
template <typename T>
std::shared_ptr<T> ReadRow(const nlohmann::json& columns) {
  return std::static_pointer_cast<T>(Client::RowType::Of<T>().Read(columns));
}
inline std::shared_ptr<Client::Tables::DbFieldMaster> FieldRow(const nlohmann::json& columns) {
  return ReadRow<Client::Tables::DbFieldMaster>(columns);
}

class AppTest : public Platform::Testing::EngineTest {
 protected:
  AppTest() { Settings::Reset(); }
  ~AppTest() override {
    FileUtils::SetBeforeRenameHook(nullptr);
    Settings::Reset();
  }

  [[nodiscard]] std::filesystem::path DataPath() const { return services.dataFolder->Path(); }

  Platform::FakeServices services;
  LogRecorder log;
};

}  // namespace Kelvora::App::Testing

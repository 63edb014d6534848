// Helpers of the integration tests: the fixture that empties the test service before each test,
// waiting for a task, a row's columns as JSON and the insert-and-read-back check of one row.
// The test program registers the service environment itself (DevServiceEnvironment.h).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::ServiceTesting {

// Each test starts on an empty service with the fixed lookup rows.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { DevService::Testing::DevServiceEnvironment::Instance().Reset(); }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }
};

template <typename T>
T Wait(Platform::Task<T> task) {
  using namespace std::chrono_literals;
  return Platform::SyncWait(std::move(task), 30s);
}
inline void Wait(Platform::Task<> task) {
  using namespace std::chrono_literals;
  Platform::SyncWait(std::move(task), 30s);
}

template <typename T>
nlohmann::json Columns(const T& row) {
  nlohmann::json json = nlohmann::json::object();
  row.WriteJson(json);
  return json;
}

// Every column but the last-change time, which the insert stamps with the current time.
template <typename T>
nlohmann::json ComparableColumns(const T& row) {
  nlohmann::json json = Columns(row);
  json.erase("lastUpdated");
  return json;
}

// A row filled from `columns`, inserted, then read back by its key with a second client: every
// column the same.
template <typename T>
void ExpectRoundTrip(KelvoraClient& client, const nlohmann::json& columns) {
  auto row = DbRow::CreateForReading<T>();
  row->ReadJson(columns);
  row->OnDeserialization();
  Wait(client.Insert(row));

  KelvoraClient reader(DevService::Testing::DevServiceEnvironment::Instance().BaseUrl());
  auto read = Wait(reader.template GetRow<T>(row->PKey(), false));
  EXPECT_EQ(ComparableColumns(*read), ComparableColumns(*row)) << T::Abbr;
  if constexpr (std::is_base_of_v<IDbDated, T>) {
    // The time literal carries whole seconds.
    const auto sent = row->LastUpdated().ToUniversalTime().Ticks();
    EXPECT_EQ(read->LastUpdated().ToUniversalTime().Ticks(), sent - sent % Platform::TimeSpan::TicksPerSecond)
        << T::Abbr;
  }
}

}  // namespace Kelvora::Client::ServiceTesting

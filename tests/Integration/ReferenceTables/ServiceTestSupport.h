// Helpers of the reference-table service tests: waiting for a task and the insert-and-read-back
// check of one row.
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

namespace Kelvora::Client::ReferenceTablesTests {

template <typename T>
T Wait(Platform::Task<T> task) {
  using namespace std::chrono_literals;
  return Platform::SyncWait(std::move(task), 20s);
}
inline void Wait(Platform::Task<> task) {
  using namespace std::chrono_literals;
  Platform::SyncWait(std::move(task), 20s);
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

}  // namespace Kelvora::Client::ReferenceTablesTests

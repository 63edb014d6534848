// The fixture of the data managers against the test service: a fresh engine and data folder
// (AppTest), an empty service, no row caches, empty manager slots and the cache clock pinned.
// A start is a new recording transport, client and database manager over the same data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DevService/Database.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Data/CacheClock.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Core/DateTime.h"
#include "tests/Integration/RecordingTransport.h"
#include "tests/Integration/ServiceTestSupport.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {

class ManagerServiceTest : public AppTest {
 protected:
  ManagerServiceTest() {
    DevService::Testing::DevServiceEnvironment::Instance().Reset();
    Data::RowCacheManager::Reset();
    AppManager::Reset();
    Data::CacheClock::Pin(Platform::DateTime::Now());
  }
  ~ManagerServiceTest() override {
    AppManager::Reset();
    Data::RowCacheManager::Reset();
    Data::CacheClock::Unpin();
  }

  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }
  // One statement on the service's database.
  static void Sql(const std::string& sql) {
    DevService::Connection(DevService::Testing::DevServiceEnvironment::Instance().ServiceConnInfo()).Exec(sql);
  }
  // The bodies of the e-mails the service has logged, oldest first.
  static std::vector<nlohmann::json> LoggedEmails() {
    std::vector<nlohmann::json> emails;
    for (const auto& text : DevService::Testing::DevServiceEnvironment::Instance().Emails()) {
      emails.push_back(nlohmann::json::parse(text));
    }
    return emails;
  }
  // Every row of the table last changed two hours ago (before any previous start of a test).
  static void Age(const std::string& abbr) {
    Sql("UPDATE \"" + abbr + "\" SET \"lastupdated\" = (now() AT TIME ZONE 'UTC') - interval '2 hours'");
  }
  // The previous start an hour ago, as a start would have left it.
  static Platform::DateTime SetPreviousStart() {
    const auto previous = Platform::DateTime::UtcNow() - Platform::TimeSpan(1, 0, 0);
    FileUtils::Serialize(Settings::LastOpenedTimeFile, previous);
    return previous;
  }
  // A membership type written by another client, every quota 1.
  void InsertMembershipType(std::int32_t key, const std::string& name, bool isOrg) {
    auto row = Client::DbRow::CreateForReading<Client::Tables::DbMembershipTypes>();
    nlohmann::json columns = {
        {"rowID", key},   {"name", name},      {"description", nullptr}, {"requirements", nullptr},
        {"isOrg", isOrg}, {"monthlyFee", 0.0}, {"yearlyFee", 0.0},       {"status", 1}};
    for (const char* quota :
         {"rolesActiveMax", "requestedSentMax", "suggestedSentMax", "offersActiveMax", "needsActiveMax",
          "regionsActiveMax", "projectsActiveMax", "groupsActiveMax", "eventsActiveMax", "campaignsActiveMax",
          "storiesPostedMax", "ratingsPostedMax", "contestsActiveMax", "photoGBMax"}) {
      columns[quota] = 1;
    }
    columns["lastUpdated"] = "2026-01-01T00:00:00";
    row->ReadJson(columns);
    row->OnDeserialization();
    Client::ServiceTesting::Wait(writer.Insert(row));
  }
  // A new start: transport, client and database manager.
  std::shared_ptr<AppManager::DatabaseManager> NewStart() {
    transport = std::make_shared<Client::ServiceTesting::RecordingTransport>(BaseUrl());
    return std::make_shared<AppManager::DatabaseManager>(transport);
  }

  Client::KelvoraClient writer{BaseUrl()};  // another client (another device)
  std::shared_ptr<Client::ServiceTesting::RecordingTransport> transport;
};

}  // namespace Kelvora::App::Testing

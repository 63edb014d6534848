// The fixture of the child-list tests: a client over a fake transport answered by a
// ScriptedService, and a TestProject either new (not on the service) or live with key 10.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "ListTestRows.h"
#include "Platform/Async/SyncWait.h"
#include "ScriptedService.h"

namespace Kelvora::Client::Testing {

template <typename T>
T Wait(Platform::Task<T> task) {
  return Platform::SyncWait(std::move(task), std::chrono::seconds(10));
}

// One child row as the service sends it.
inline nlohmann::json ChildJson(std::int64_t rowID, std::int32_t num, std::int16_t status = 1,
                                std::int64_t parentID = 10, std::int64_t memberPhotoID = 0) {
  return {{"rowID", rowID}, {"parentID", parentID},          {"num", num}, {"status", status}, {"name", "doc"},
          {"uRL", ""},      {"memberPhotoID", memberPhotoID}};
}
inline std::string Rows(const std::vector<nlohmann::json>& rows) { return nlohmann::json(rows).dump(); }

class ListFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kProjectKey = 10;

  void TearDown() override {
    project.reset();
    KelvoraClient::SetLogger(nullptr);
  }

  // A project that is not on the service yet (its lists not live).
  std::shared_ptr<TestProject> NewProject() {
    auto p = DbRow::Create<TestProject>(DbStatusMasterKeys::Active);
    p->CreateDbLists(*client);
    return p;
  }
  // A project read from the service with these counters: live, its lists live and empty.
  std::shared_ptr<TestProject> LiveProject(std::int32_t docsCount = 0, std::int32_t photosCount = 0,
                                           std::vector<std::int32_t> photoOrder = {}) {
    auto p = DbRow::Create<TestProject>(DbStatusMasterKeys::Active);
    p->SetRowID(kProjectKey);
    p->SetProjectDocsCount(docsCount);
    p->SetProjectPhotosCount(photosCount);
    p->ProjectPhotosOrderList()->Populate(photoOrder);
    client->Register(p);
    return p;
  }
  static std::shared_ptr<TestDoc> NewDoc(DbStatusMasterKeys status = DbStatusMasterKeys::Active) {
    auto doc = DbRow::Create<TestDoc>(status);
    doc->SetName("doc");
    return doc;
  }
  static std::shared_ptr<TestPhoto> NewPhoto(DbStatusMasterKeys status = DbStatusMasterKeys::Active,
                                             std::int64_t memberPhotoID = 0) {
    auto photo = DbRow::Create<TestPhoto>(status);
    photo->SetMemberPhotoID(memberPhotoID);
    return photo;
  }
  // Serves `rows` to every row search.
  void ServeRows(std::vector<nlohmann::json> rows) {
    service.OnSearch([text = Rows(rows)](const SeenRequest&) { return ScriptedService::Ok(text); });
  }
  // Serves the parent's counter column to column searches.
  void ServeCounter(const std::string& column, std::int32_t value) {
    service.OnColumnSearch([text = nlohmann::json::array({{{column, value}}}).dump()](const SeenRequest&) {
      return ScriptedService::Ok(text);
    });
  }
  void ServeCount(std::int64_t value) {
    service.OnCount([value](const SeenRequest&) { return ScriptedService::Ok(std::to_string(value)); });
  }
  // Waits for the client's column updates to be answered.
  void Settle() { static_cast<void>(Wait(client->WaitUntilFinished())); }

  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();  // requests answered by hand
  std::shared_ptr<ScriptedService> scripted = std::make_shared<ScriptedService>(fake);
  std::unique_ptr<KelvoraClient> client = std::make_unique<KelvoraClient>(scripted);
  ScriptedService& service = *scripted;
  std::shared_ptr<TestProject> project;
};

}  // namespace Kelvora::Client::Testing

// Edge cases of the Extensions row operations against the test service that the operations' own
// suites leave open: an empty hashtag text, which is a text and not a missing hashtag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbSphereMaster;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ExtensionsOperationsService : public ManagerServiceTest {
 protected:
  ExtensionsOperationsService() : database(NewStart()) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
    AppManager::SetSpheres(spheres);
  }

  // A hashtag row written by the other client.
  std::int64_t InsertHashtag(const std::string& name, const std::vector<std::int64_t>& sphereList = {}) {
    auto row = DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
    row->SetName(name);
    row->SphereList()->Populate(sphereList);
    Wait(writer.Insert(row));
    return row->RowID();
  }
  // A sphere held by the sphere manager under `id`.
  std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name,
                                         std::optional<std::int64_t> hashtag = std::nullopt) {
    auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
    sphere->SetName(name);
    sphere->SetHashtag(hashtag);
    spheres->rows[id] = sphere;
    return sphere;
  }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<FakeSphereManager> spheres = std::make_shared<FakeSphereManager>();
};

TEST_F(ExtensionsOperationsService, AnEmptyHashtagTextStaysAndOnlyAMissingHashtagFallsBackToTheName) {
  Sphere(3, "Main");
  const auto blank = Sphere(4, "Gardening", InsertHashtag(""));
  const auto untagged = Sphere(5, "Music");

  EXPECT_EQ(Wait(Extensions::GetHashtag(blank)), std::optional<std::string>(""));
  EXPECT_EQ(Wait(Extensions::GetHashtagOrName(blank)), "");
  EXPECT_EQ(Wait(Extensions::GetHashtagOrName(untagged)), "Music");
  const auto row = Wait(database->Client()->GetRow<DbHashtagMaster>(InsertHashtag("#row", {3, 4, 5}), false));
  EXPECT_EQ(Wait(Extensions::GetSubSphereHashtags(row)), ", Music");
}

}  // namespace
}  // namespace Kelvora::App::Testing

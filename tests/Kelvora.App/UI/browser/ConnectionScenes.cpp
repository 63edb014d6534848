// The connection widgets' scenes. "connection-form": the connection data form over a request
// being composed, with the primary spheres Arts and Business and the hashtag "#art" naming Arts
// ("why": the why field, "main": the main-sphere drop-down; "MAIN <option>" is printed at each
// change of the main sphere). "connection-box": the details box of an active connection in 30
// spheres, too many for its rectangle ("box").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/UI/ConnectionDataScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbSphereMaster;

// Reads the sphere from the given columns, files it in the scene's sphere source under its id and
// returns that same row, so a caller can also place it among the primary spheres or the children.
// Passing an id already in use replaces the earlier entry.
std::shared_ptr<DbSphereMaster> AddSphere(WidgetScene& scene, std::int64_t id, const std::string& name,
                                          std::int32_t category) {
  auto sphere = ReadRow<DbSphereMaster>({{"rowID", id},
                                         {"sphereCategory", category},
                                         {"name", name},
                                         {"shortDesc", "s"},
                                         {"eSRBRating", 0},
                                         {"lastUpdated", "2026-01-01T00:00:00"},
                                         {"status", 1}});
  scene.spheres->rows[id] = sphere;
  return sphere;
}

const WidgetSceneRegistrar form("connection-form", [](WidgetScene& scene) {
  scene.Row("Why Connect", {{"minCharacters", 3}, {"maxCharacters", 200}, {"jsonValue", R"({"InvalidAlert": "Two main spheres"})"}});
  scene.Row("Additional Details", {{"maxCharacters", 300}, {"value2", "More about you"}});
  const auto arts = AddSphere(scene, 1, "Arts", 1);
  const auto business = AddSphere(scene, 2, "Business", 1);
  scene.spheres->primary = {arts, business};
  // Children are keyed by the id of their primary sphere: 1 (Arts) holds Painting, 2 (Business)
  // holds Finance. AddSphere files the children in rows as well, so they can be found by their own
  // ids 11 and 21.
  scene.spheres->children = {{1, {AddSphere(scene, 11, "Painting", 3)}}, {2, {AddSphere(scene, 21, "Finance", 3)}}};
  auto tag = ReadRow<Client::Tables::DbHashtagMaster>({{"rowID", 500}, {"name", "#art"}, {"eSRBRating", 0}, {"status", 1}});
  // The list holds sphere ids, not rows: this 1 is the id given to Arts above, and the two have to
  // change together.
  tag->SphereList()->SetItems({1});
  scene.database->hashtags["#art"] = tag;

  // Being static, the request stays alive after this function returns. It is created on the first
  // run only, so building the scene again in the same process would compose the same request.
  static const auto request = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(DbStatusMasterKeys::Sent);
  const auto connectionForm = UI::BuildConnectionDataForm(scene.canvas, {0.05f, 0.2f}, {0.95f, 0.95f});
  connectionForm->Initialize(request);
  // This call takes no argument, so the request must already have been handed over by Initialize.
  connectionForm->UpdateFieldsFromData();
  const auto main = connectionForm->sphereDropdown;
  // The handler below belongs to the drop-down's own event, so it captures a weak pointer: a
  // strong one would let the drop-down keep itself alive. Once the drop-down is gone, lock() gives
  // null and nothing is printed.
  std::weak_ptr<UI::KVDropdown> shown = main;
  scene.Keep(main->OnValueChanged().Subscribe([shown](int value) {
    if (const auto dropdown = shown.lock())
      Platform::Testing::Say("MAIN " + dropdown->Options()[static_cast<std::size_t>(value)].Text);
  }));
  scene.Show("why", connectionForm->whyConnectField->Owner());
  scene.Show("main", main->Owner());
});

const WidgetSceneRegistrar box("connection-box", [](WidgetScene& scene) {
  Data::ConnectionStatusData status;
  status.DbConnection = Client::DbRow::Create<Client::Tables::DbMemberConnections>(DbStatusMasterKeys::Active);
  std::vector<std::int64_t> ids;
  // Row and id are made together, so each id in the list has a sphere behind it: ids 100 to 129,
  // named "Sphere number 0" to "Sphere number 29".
  for (int i = 0; i < 30; ++i) {
    AddSphere(scene, 100 + i, "Sphere number " + std::to_string(i), 3);
    ids.push_back(100 + i);
  }
  status.DbConnection->SphereConnectionList()->SetItems(ids);
  const auto role = Client::DbRow::Create<Client::Tables::DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  role->SetFirstName("Ann");
  // The anchors leave the box 15 per cent of the canvas height (0.7 to 0.85); enlarging it could
  // let the thirty names fit and defeat the scene.
  const auto details = UI::BuildConnectionDetailsBox(scene.canvas, {0.05f, 0.7f}, {0.95f, 0.85f});
  // The task is not awaited, so the box may still be filling when it is registered under "box" on
  // the next line.
  Platform::Forget(details->Initialize(role, status));
  scene.Show("box", details->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

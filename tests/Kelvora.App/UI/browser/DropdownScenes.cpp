// The multi-row drop-down scenes. "spheres": a sphere drop-down ("spheres") of three spheres
// (Design with the hashtag "#design", Marketing, Science) and under it a category drop-down
// locked to View ("locked", options Mentor and Peer). Every change of the spheres' ticks prints
// "TICKED ids" (the ticked keys, comma-separated), and of the locked one's "LOCKED ids".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/UI/MultiRelRepCatDropdown.h"
#include "Kelvora.App/UI/MultiSphereDropdown.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbRelationReputationCategories;
using Client::Tables::DbSphereMaster;

std::shared_ptr<DbSphereMaster> Sphere(std::int64_t id, const std::string& name, std::int64_t hashtag = 0) {
  nlohmann::json columns = {{"rowID", id},     {"sphereCategory", 3}, {"name", name},
                            {"shortDesc", "s"}, {"eSRBRating", 0},     {"color", "#123"},
                            {"lastUpdated", "2026-01-01T00:00:00"},   {"status", 1}};
  if (hashtag != 0) columns["hashtag"] = hashtag;
  return ReadRow<DbSphereMaster>(columns);
}

std::shared_ptr<DbRelationReputationCategories> Category(std::int32_t id, const std::string& name) {
  return ReadRow<DbRelationReputationCategories>({{"rowID", id}, {"name", name}, {"status", 1}});
}

template <typename Dropdown>
void SayTicks(WidgetScene& scene, const std::shared_ptr<Dropdown>& dropdown, const std::string& label) {
  const std::weak_ptr<Dropdown> weak = dropdown;
  scene.Keep(dropdown->OnValueChanged().Subscribe([weak, label](int) {
    const auto alive = weak.lock();
    if (!alive) return;
    std::string ids;
    for (const auto id : alive->GetSelected()) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    Platform::Testing::Say(label + " " + ids);
  }));
}

const WidgetSceneRegistrar spheres("spheres", [](WidgetScene& scene) {
  // The hashtag look-up of the caption is answered on the device.
  auto transport = std::make_shared<Client::Testing::FakeTransport>();
  transport->SetResponder([](const Client::HttpRequest&) -> std::optional<Client::HttpResponse> {
    return Client::HttpResponse{200, R"j([{"rowID":50,"name":"#design","eSRBRating":0,"status":1}])j"};
  });
  scene.database->client = std::make_shared<Client::KelvoraClient>(transport);

  auto sphereDropdown =
      UI::BuildMultiRowDropdown<UI::MultiSphereDropdown>("Spheres", scene.canvas, {0.05F, 0.85F}, {0.95F, 0.92F});
  sphereDropdown->SetOptions({Sphere(1, "Design", 50), Sphere(2, "Marketing"), Sphere(3, "Science")});
  SayTicks(scene, sphereDropdown, "TICKED");
  scene.Show("spheres", sphereDropdown->Owner());

  auto locked = UI::BuildMultiRowDropdown<UI::MultiRelRepCatDropdown>("Categories", scene.canvas, {0.05F, 0.3F},
                                                                       {0.95F, 0.37F});
  locked->SetOptions({Category(4, "Mentor"), Category(7, "Peer")});
  locked->SetPermissions(Client::PermissionsFlags::View);
  SayTicks(scene, locked, "LOCKED");
  scene.Show("locked", locked->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

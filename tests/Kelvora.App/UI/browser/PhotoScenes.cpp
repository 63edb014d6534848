// The photo tile scene. "photos": the tiles of a project's three photos, owned by two members
// and attached in the order A (Ana's), B (Ben's), C (Ana's), so the tiles' order is not their
// owners'; each picture is a solid square whose width in pixels tells the photo (A 21, B 22,
// C 23). The tiles are built over the first frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/PhotoItemScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

std::shared_ptr<Platform::Sprite> Square(int width, Platform::Color32 colour) {
  auto texture = std::make_shared<Platform::Texture>(width, 20);
  texture->SetPixels32(std::vector<Platform::Color32>(static_cast<std::size_t>(width) * 20, colour));
  return Platform::Sprite::Create(std::move(texture));
}

const WidgetSceneRegistrar photos("photos", [](WidgetScene& scene) {
  // Every list is held on the device: nothing is asked of a service.
  scene.database->client = std::make_shared<Client::KelvoraClient>("http://127.0.0.1:9");
  auto& client = *scene.database->client;
  const auto role = [&](std::int64_t id, const char* first) {
    auto made = DbMemberRoleMaster::Create(client, id, DbStatusMasterKeys::Active);
    made->SetFirstName(std::string(first));
    scene.members->roles[id] = made;
    return made;
  };
  const auto ana = role(420100, "Ana");
  const auto ben = role(420200, "Ben");
  scene.members->current = ana;
  // A project as read from the service (its key set), owned by the signed-in member.
  auto project = ReadRow<Client::Tables::DbProjectMaster>(
      {{"rowID", 9100}, {"memberRoleID", ana->MemberRoleID()}, {"name", "Harbour"}, {"status", 1}});
  project->CreateDbLists(client);
  // The screen holds its project while its tiles are shown (its lists hold it only weakly).
  scene.Keep(Platform::Subscription([project] {}));

  const std::vector<Platform::Color32> colours = {{200, 60, 60, 255}, {60, 160, 60, 255}, {60, 60, 200, 255}};
  const std::vector<std::shared_ptr<DbMemberRoleMaster>> owners = {ana, ben, ana};
  for (std::size_t i = 0; i < owners.size(); ++i) {
    const auto& owner = owners[i];
    auto photo = ReadRow<DbMemberPhotos>(
        {{"rowID", 7001 + static_cast<std::int64_t>(i)}, {"parentID", owner->MemberRoleID()}, {"status", 1}});
    Platform::SyncWait(owner->MemberPhotosList()->Add(photo));
    scene.photos->sprites[Extensions::GetPath(*photo, Data::PhotoType::Jpg)] = Square(21 + static_cast<int>(i), colours[i]);
    auto child = Client::DbRow::Create<Client::Tables::DbProjectPhotos>(DbStatusMasterKeys::Active);
    child->SetMemberRoleID(owner->MemberRoleID());
    child->SetMemberPhotoID(photo->RowID());
    // Its rights come from the project it hangs under, worked out on the device (the owner's).
    child->SetParentID(project->RowID());
    child->SetDbParent(project);
    Platform::SyncWait(project->ProjectPhotosList()->Add(child));
  }

  auto tiles = UI::LW::BuildPhotoTiles(scene.canvas);
  // Built over the first frames, as on a screen.
  Platform::Forget(tiles->Initialize(project->ProjectPhotosList(), nullptr, [] {}));
});

}  // namespace
}  // namespace Kelvora::App::Testing

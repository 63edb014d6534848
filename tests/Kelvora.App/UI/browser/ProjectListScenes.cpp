// The project-work list scenes. "projectLists": two reorderable lists of three rows each, built
// through the row base: "edit" (top) under a project the signed-in member owns, so it may be
// dragged, and "view" (bottom) under a deliverable that no project governs, so nobody may edit
// it and its handles hide. A drop on the edit list prints "DROP from->to name".
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using UI::AnchoredChild;

// A row of a name under any permission-governed parent.
class NameItemScript final : public UI::LW::Base::ProjectItemScript<Client::IPermissioned, std::string, NameItemScript> {
 public:
  NameItemScript() = default;
  NameItemScript(const NameItemScript&) = default;

  Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) override {
    return ProjectItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), names);
  }

  std::vector<std::string> names;
  std::shared_ptr<UI::KVText> nameText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<NameItemScript>(*this);
  }

 protected:
  Platform::Task<> Initialize(ScriptPtr, RefreshAction) override {
    nameText->SetText(Item());
    co_return;
  }
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameText);
  }
};

// A list of three rows in the band [bottom, top] of the canvas; its rows and handles shown.
std::shared_ptr<UI::LW::ReorderableProjectItemScript> List(WidgetScene& scene, const std::string& key, float bottom,
                                                          float top, std::shared_ptr<Client::IPermissioned> parent) {
  auto panel = UI::LW::Base::BuildListPanel(key, AnchoredChild(key + "Band", scene.canvas, {0.05F, bottom}, {0.95F, top}));
  auto rows = UI::LW::Base::BuildItemRow<NameItemScript>("NameRow", panel);
  rows->nameText->SetColor({0.1F, 0.1F, 0.1F, 1});
  auto host = UI::LW::BuildReorderableList(rows->Owner());
  rows->names = {key + " First", key + " Second", key + " Third"};
  Platform::Forget(rows->Initialize(std::move(parent), nullptr, [] {}));
  const auto& elements = host->reorderableList->Content()->Children();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    scene.Show(key + "Row" + std::to_string(i), elements[i]);
    scene.Show(key + "Handle" + std::to_string(i), elements[i]->FindChild("dragHandle"));
  }
  return host;
}

const WidgetSceneRegistrar projectLists("projectLists", [](WidgetScene& scene) {
  // Rights are worked out on the device: the owner's need no exchange, and an object no master
  // governs grants nothing without one, so the client never reaches a service.
  scene.database->client = std::make_shared<Client::KelvoraClient>("http://127.0.0.1:9");
  scene.members->current =
      Client::Tables::DbMemberRoleMaster::Create(*scene.database->client, 420100, Client::DbStatusMasterKeys::Active);
  auto project = Client::Tables::DbProjectMaster::Create(*scene.database->client, Client::DbStatusMasterKeys::Active);
  project->SetMemberRoleID(420100);
  auto loose = Client::DbRow::Create<Client::Tables::DbProjectDeliverables>(Client::DbStatusMasterKeys::Active);

  auto edit = List(scene, "edit", 0.55F, 0.95F, project);
  scene.Keep(edit->reorderableList->OnElementDropped().Subscribe([](const Platform::ReorderableListEventStruct& e) {
    const auto row = e.DroppedObject->GetComponent<NameItemScript>();
    Platform::Testing::Say("DROP " + std::to_string(e.FromIndex) + "->" + std::to_string(e.ToIndex) + " " +
                           row->Item());
  }));
  (void)List(scene, "view", 0.1F, 0.5F, loose);
});

}  // namespace
}  // namespace Kelvora::App::Testing

// The roles display's scene. "roles": a roles display holding Developer and Designer of the
// fake catalogue's Group roles, in view mode. The Back key asks the scene's cleanup handlers in
// layer order (open popups first) as navigation does; when all of them let the screen go, the
// program says "LEFT". A save says "SAVED".
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbRoleMaster;
using Platform::Testing::Say;

// Roles stored by name: Display types each stored name into its row, as a user would.
class StoredRoles final : public UI::RolesDisplayScript {
 public:
  StoredRoles() = default;
  StoredRoles(const StoredRoles& other) : RolesDisplayScript(other), stored(other.stored) {}

  void Open() { Initialize({}); }
  Platform::Task<> Display() override {
    while (Roles().size() < stored.size()) AddRoleRow();
    while (Roles().size() > stored.size()) RemoveRoleRowAt(Roles().size() - 1);
    for (std::size_t i = 0; i < stored.size(); ++i) Roles()[i]->Field()->SetText(stored[i]);
    co_await RolesDisplayScript::Display();
  }
  [[nodiscard]] CategoryKey Category() const override { return CategoryKey::Group; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<StoredRoles>(*this);
  }

  std::vector<std::string> stored;

 protected:
  void SaveRoles() override {
    stored.clear();
    for (const auto& row : Roles()) stored.push_back(row->SelectedRole()->Name().value_or(""));
    Say("SAVED");
  }
};

// The Back key as navigation answers it, without a screen to go back to.
class BackKey final : public Platform::Component {
 protected:
  void Update() override {
    if (Platform::Input::BackDown() && !asking_) Platform::Forget(Ask());
  }

 private:
  Platform::Task<> Ask() {
    asking_ = true;
    auto handlers = Platform::SceneManager::FindComponents<IScreenCleanupHandler>();
    std::ranges::stable_sort(handlers, {}, [](const auto& handler) { return handler->Layer(); });
    // The front popup answers first.
    const auto popups = UI::Popups::PopupBaseScript::CurrentPopups();
    if (!popups.empty()) {
      const std::shared_ptr<IScreenCleanupHandler> front = popups.back();
      std::erase(handlers, front);
      handlers.insert(handlers.begin(), front);
    }
    bool leave = true;
    for (const auto& handler : handlers) {
      auto asking = handler->OnScreenCleanup(ScreenName::LCHome, true);
      if (!(co_await std::move(asking))) {
        leave = false;
        break;
      }
    }
    if (leave) Say("LEFT");
    asking_ = false;
  }

  bool asking_ = false;
};

const WidgetSceneRegistrar roles("roles", [](WidgetScene& scene) {
  scene.Row("Role Name", {{"minCharacters", 2}});
  std::int64_t key = 40;
  for (const char* name : {"Developer", "Designer", "Mentor"}) {
    auto role = ReadRow<DbRoleMaster>({{"rowID", ++key}, {"name", name}, {"status", 1}});
    role->CategoryList()->Populate({static_cast<std::int32_t>(UI::RolesDisplayScript::CategoryKey::Group)});
    scene.projects->roles[UI::RolesDisplayScript::CategoryKey::Group].push_back(role);
  }
  const auto display = UI::BuildRolesDisplay<StoredRoles>("Roles", scene.canvas, {0.02F, 0.1F}, {0.98F, 0.95F});
  display->stored = {"Developer", "Designer"};
  display->Open();
  Platform::Forget(display->Display());
  scene.canvas->AddComponent<BackKey>();
  scene.Show("edit", display->editButton->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

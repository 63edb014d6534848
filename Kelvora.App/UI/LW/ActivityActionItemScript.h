// ActivityActionItemScript: the checklist of the enter-activity screen: one row per open action
// item of the task, each with a toggle that lists or unlists the item's ID in the activity's
// ActionItemsCompletedList (written at once; posting the activity then marks them Done).
//
//   items->SetActivity(activity);                          // on the template, before the build
//   co_await items->Initialize(task, nullptr, nullptr);
//
// Before any row is built, the activity's list loses every ID the task no longer carries and
// every ID whose item is Done by now. A tick appends the ID only when the list does not hold it
// already; an untick removes its first occurrence. The checklist applies no rights of its own.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {

class ActivityActionItemScript final
    : public Base::ProjectItemScript<Client::Tables::DbProjectTasks, int, ActivityActionItemScript> {
 public:
  using ActivityPtr = std::shared_ptr<Client::Tables::DbProjectActivity>;

  ActivityActionItemScript() = default;
  ActivityActionItemScript(const ActivityActionItemScript&) = default;

  // Cleans the activity's list, then one row per open item in list order. ArgumentNullException
  // "task"; InvalidOperationException when no activity was set.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) override;

  // The activity being entered (set on the template; rows read it from there).
  [[nodiscard]] const ActivityPtr& Activity() const noexcept { return *activity_; }
  void SetActivity(ActivityPtr activity) { *activity_ = std::move(activity); }

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<Platform::Toggle> checkbox;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ActivityActionItemScript>(*this);
  }

 protected:
  using ProjectItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameText, checkbox);
  }

 private:
  Platform::NotCopied<ActivityPtr> activity_;
  Platform::NotCopied<Platform::Subscription> toggleToken_;
};

}  // namespace Kelvora::App::UI::LW

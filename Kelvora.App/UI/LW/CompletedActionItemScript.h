// CompletedActionItemScript: the read-only names of the action items an activity completed, on
// the activity view: one row per ID of the activity's ActionItemsCompletedList, in list order,
// named after the first action item of the activity's task with that ID.
//
//   co_await completed->Initialize(activity, nullptr, nullptr);   // on the template
//
// An ID that no action item of the task carries any more gives no row and a warning. Rows have
// no click.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class CompletedActionItemScript final
    : public Base::ProjectItemScript<Client::Tables::DbProjectActivity, std::string, CompletedActionItemScript> {
 public:
  CompletedActionItemScript() = default;
  CompletedActionItemScript(const CompletedActionItemScript&) = default;

  // ArgumentNullException "activity"; an activity without its task fails with
  // InvalidOperationException.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr activity, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  std::shared_ptr<KVText> nameText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<CompletedActionItemScript>(*this);
  }

 protected:
  using ProjectItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameText);
  }
};

}  // namespace Kelvora::App::UI::LW

// MemberActivityItemScript: the activity a member role logged on its tasks of one project,
// newest first; each row is named after its task ("2. Draft"), so no member search is made. A
// tap opens the activity.
//
//   activity->SetProjectID(project->RowID());
//   co_await activity->Initialize(role, infoField, refresh);
//
// A project that is missing or no longer active fails the build with the client's not-found
// failure; other failures of the loads reach the awaiting caller as well.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Kelvora.App/UI/LW/Base/ActivityItemScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::LW {

class MemberActivityItemScript final
    : public Base::ActivityItemScript<Client::Tables::DbMemberRoleMaster, MemberActivityItemScript> {
 public:
  MemberActivityItemScript() = default;
  MemberActivityItemScript(const MemberActivityItemScript&) = default;

  // Throws ArgumentNullException "role" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay) override;

  [[nodiscard]] std::int64_t ProjectID() const noexcept { return *projectID_; }
  void SetProjectID(std::int64_t projectID) { *projectID_ = projectID; }

  // The numbered name of the activity's task ("" when the task is not at hand).
  [[nodiscard]] std::string GetNameText(const ScriptPtr& baseRow) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemberActivityItemScript>(*this);
  }

 protected:
  using ActivityItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;

 private:
  Platform::NotCopied<std::int64_t> projectID_;
};

}  // namespace Kelvora::App::UI::LW

// LWMemberSearchScreenScript: the member search bound to one project (scene LWMemberSearch).
// The member searches as on the connection searches and taps a person to go on to the invitation
// step (LWMemberSearchProfile); the project's active members are shown dimmed and cannot be
// picked. An address nobody has is offered for invitation by the LWMemberSearchInviteScript on
// the same object; the invited contact goes on to the invitation step too.
//
//   Arguments: 0: DbProjectMaster (required); 1..3: the search screen's three (unsent
//              connection, tiles, search text).
//   Return data: the project, then the search screen's three.
//
// The unsent connection is a request from the owner when the project's owner searches, else a
// suggestion to the owner; either names the project as its feature and starts with the
// project's rating, reason and spheres. This screen sends nothing itself.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Kelvora.App.Screens/SearchInviteScript.h"
#include "Kelvora.App.Screens/SearchScreenBaseScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::App::Screens::LW {

class LWMemberSearchScreenScript final : public SearchScreenBaseScript {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;

  std::shared_ptr<UI::KVText> projectNameText;  // a button on it or above it opens the project

  [[nodiscard]] const ProjectPtr& Project() const noexcept { return project_; }
  void SetProject(ProjectPtr project) { project_ = std::move(project); }
  [[nodiscard]] std::shared_ptr<SearchInviteScript> InviteScript() const { return inviteScript_.lock(); }
  // The member-role ids of the project's active members, read at load.
  [[nodiscard]] const std::set<std::int64_t>& ProjectMemberIDs() const noexcept { return projectMemberIDs_; }

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  [[nodiscard]] ConnectionPtr CreateConnection() override;
  void SetUpMemberIcon(MemberIconPtr icon) override;
  [[nodiscard]] bool GetInteractable(const UI::PersonIcons::PersonIconScript& icon) override;
  [[nodiscard]] std::vector<Data::Arg> GetReturnData() override;
  [[nodiscard]] Platform::Task<Rows> SearchKelvora() override;
  void ResetResults() override;

  // Opens the invitation step for a found member or an invited contact (fire-and-forget).
  void OpenInvitation(Data::Arg invitee);

 protected:
  void OnDestroy() override;

 private:
  [[nodiscard]] std::weak_ptr<LWMemberSearchScreenScript> Self() {
    return std::static_pointer_cast<LWMemberSearchScreenScript>(shared_from_this());
  }

  ProjectPtr project_;
  std::weak_ptr<SearchInviteScript> inviteScript_;
  std::set<std::int64_t> projectMemberIDs_;
};

}  // namespace Kelvora::App::Screens::LW

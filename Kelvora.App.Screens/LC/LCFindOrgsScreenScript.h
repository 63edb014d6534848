// LCFindOrgsScreenScript: finding organisations to join (scene LCFindOrgs). The member searches
// organisations among all members (names too, not only among its connections), selects those
// it is not yet connected to, chooses the spheres and sends each a join request ("Request to
// join", reason Business).
//
//   Arguments: the search screen's three, then 3: DbMemberRoleMaster, an organisation shown
//              selected from the start (a role that cannot be read fails the load).
//   Return data: the search screen's.
//
// Connected organisations are shown at half alpha and cannot be picked; a pending one can be
// picked and its tap opens the pending connections. The send button is on while the spheres
// are complete and at least one pickable tile is selected.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/SearchScreenBaseScript.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"

namespace Kelvora::App::Screens::LC {

class LCFindOrgsScreenScript final : public SearchScreenBaseScriptOf<Client::Tables::DbRequestedConnectionsMaster> {
 public:
  static constexpr const char* JoinWhy = "Request to join";

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void SetUpIcon(IconPtr icon) override;
  [[nodiscard]] ConnectionPtr CreateConnection() override;
  void SetUpMemberIcon(MemberIconPtr icon) override;
  [[nodiscard]] bool GetInteractable(const UI::PersonIcons::PersonIconScript& icon) override;
  void OnOptionsChanged(bool complete) override;
  [[nodiscard]] Platform::Task<Client::WhereQueryPtr> MakeSearchQuery() override;
  [[nodiscard]] Platform::Task<Client::WhereQueryPtr> MakeNameQuery(std::vector<std::string> names) override;

  // On while the spheres are complete and a pickable tile is selected.
  void UpdateConnectButton();

 private:
  static Platform::Task<> Send(std::weak_ptr<LCFindOrgsScreenScript> self);
};

}  // namespace Kelvora::App::Screens::LC

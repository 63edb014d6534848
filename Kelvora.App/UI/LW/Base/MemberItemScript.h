// MemberItemScript<TParent, TScript>: the family of project member rows: the member's photo,
// full name, project role names and status; a click opens the member's project profile.
//
//   co_await MemberItemScript::Initialize(task, infoField, refresh, members);  // searches, then builds
//
// The build searches the members of all items once (the template's memberResults). A member
// the search does not return keeps the template's look and has no click. A role id whose role
// is missing or inactive is left out of the role text (logged). A failing search or role load
// ends the build.
// Thread rule: main thread only. Ownership: as PermissionedItemScript.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Image.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW::Base {

template <typename TParent, typename TScript>
class MemberItemScript
    : public PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectMembers>, TScript> {
  using Base = PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectMembers>, TScript>;

 public:
  using MemberPtr = std::shared_ptr<Client::Tables::DbProjectMembers>;
  using ResultPtr = std::shared_ptr<Data::ResultWithConnection>;
  using typename Base::FieldPtr;
  using typename Base::ParentPtr;
  using typename Base::RefreshAction;
  using typename Base::ScriptPtr;
  using Base::Initialize;

  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> roleText;
  std::shared_ptr<KVText> statusText;

  // The visible members' search results, by member role id (filled on the template).
  Platform::NotCopied<std::map<std::int64_t, ResultPtr>> memberResults;

 protected:
  MemberItemScript() = default;
  MemberItemScript(const MemberItemScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(profileImage, nameText, roleText, statusText);
  }

  // Searches the items' members, then the permission filter and the build in item order.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay,
                                            std::vector<MemberPtr> items) override {
    const auto self = this->shared_from_this();
    std::vector<std::int64_t> ids;
    ids.reserve(items.size());
    for (const auto& item : items) ids.push_back(item->MemberRoleID());
    auto cards = co_await AppManager::Members()->SearchMembers(std::move(ids));
    auto results = co_await Extensions::Filter(std::move(cards));
    if (!self->Exists()) co_return;
    memberResults->clear();
    for (auto& result : results) (*memberResults)[result->ID()] = std::move(result);
    co_await Base::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), std::move(items));
  }

  // The family's row. A member without a search result keeps the template's look: no photo,
  // texts or click; answers whether the row was filled.
  [[nodiscard]] Platform::Task<bool> ShowMember(ScriptPtr baseRow) {
    const auto self = this->shared_from_this();
    const auto member = this->Item();
    const auto found = baseRow->memberResults->find(member->MemberRoleID());
    if (found == baseRow->memberResults->end()) co_return false;
    const auto result = found->second;
    if (profileImage) result->GetPhoto(profileImage);
    if (nameText) nameText->SetText(Extensions::GetFullName(result->Results()));
    if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(member->Status()));
    const auto client = AppManager::Database()->Client();
    const auto roleIDs = member->RoleIDList()->Snapshot();
    // Named before the await: g++ 12 releases the captures of a lambda written inside a co_await
    // expression twice, which here dropped a reference to the client per row.
    const auto loadRole = [client](std::int64_t id) { return ListedRole(client, id); };
    auto roles = co_await Extensions::Select(roleIDs, loadRole);
    if (!self->Exists()) co_return false;
    std::string text;
    for (std::size_t i = 0; i < roleIDs.size(); ++i) {
      if (!roles[i]) {
        Platform::Log::Warning(Platform::Format(
            "The role {0} of project member {1} is missing or inactive; it is left out of the role names.", roleIDs[i],
            member->RowID()));
        continue;
      }
      if (!text.empty()) text += ", ";
      text += roles[i]->Name().value_or("");
    }
    if (roleText) roleText->SetText(text);
    this->AddLoadButton(ScreenName::LWProjectMemberProfile,
                        {Data::Arg(member->DbParent()), Data::Arg(member), Data::Arg(result)});
    co_return true;
  }

 private:
  // The active role of id, or null when there is none.
  static Platform::Task<std::shared_ptr<Client::Tables::DbRoleMaster>> ListedRole(
      std::shared_ptr<Client::KelvoraClient> client, std::int64_t id) {
    try {
      co_return co_await client->template GetRow<Client::Tables::DbRoleMaster>(id, true);
    } catch (const Platform::KeyNotFoundException&) {
    }
    co_return nullptr;
  }
};

}  // namespace Kelvora::App::UI::LW::Base

// PendConnViewScript: the card of one pending connection (a request or a suggestion) in the
// pending-connection lists: the other party's photo (two for a suggestion), a text built from
// the catalogue's PendConnDisplayInfo and the connection's own data, and buttons to accept,
// decline or withdraw, open the other member's profile and read the additional details.
//
//   auto card = BuildPendConnView(list, PendConnViewVariant::Request);
//   co_await card->Initialize(texts, request, /*sentIn*/ true, /*org*/ false);
//
// Initialize refreshes the row, looks the parties up through the member manager and attaches
// the click handlers; its failures (refresh, role or account lookup, sub-sphere texts) end the
// task with the card partly filled. A click's failure goes to the unhandled-failure sink and
// leaves the card. An accepted connection removes the card, except a project invitation, which
// opens the project screen; a confirmed decline removes it and shows "Cancel successful".
// Names and the why-connect text are member-typed: they enter the rich text as literal spans.
//
// Thread rule: main thread only; every wait resumes there. Ownership: a component of its card
// object, which the list owns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/PendConnDisplayInfo.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::Client {
class IDbPendConnection;
}
namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
class DbRequestedConnectionsMaster;
class DbSuggestedConnectionsMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::UI::LC {

class PendConnViewScript final : public Platform::Component {
 public:
  using RolePtr = std::shared_ptr<Client::Tables::DbMemberRoleMaster>;

  PendConnViewScript() = default;
  // A copy (of a template) takes the template parts; its connection and clicks are its own.
  PendConnViewScript(const PendConnViewScript& other)
      : Platform::Component(other),
        photos(other.photos),
        infoText(other.infoText),
        declineButton(other.declineButton),
        acceptButton(other.acceptButton),
        profileButton(other.profileButton),
        detailsButton(other.detailsButton) {}

  // Template parts. Each photo button's target graphic is the image that receives a photo;
  // requests use element 0, suggestions 0 and 1.
  std::vector<std::shared_ptr<Platform::Button>> photos;
  std::shared_ptr<KVText> infoText;
  std::shared_ptr<Platform::Button> declineButton;
  std::shared_ptr<Platform::Button> acceptButton;
  std::shared_ptr<Platform::Button> profileButton;
  std::shared_ptr<Platform::Button> detailsButton;

  // The connection shown, and whether it names a feature (both feature ids set).
  std::shared_ptr<Client::IDbPendConnection> connection;
  bool hasFeature = false;

  // sentIn: received by the signed-in member; org: the list is an organisation's.
  [[nodiscard]] Platform::Task<> Initialize(Data::PendConnDisplayInfo displayInfo,
                                            std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request,
                                            bool sentIn, bool org);
  [[nodiscard]] Platform::Task<> Initialize(Data::PendConnDisplayInfo displayInfo,
                                            std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion,
                                            bool sentIn, bool org);

  // Opens a member's profile as seen by the signed-in role.
  [[nodiscard]] static Platform::Task<> LoadProfile(RolePtr role);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PendConnViewScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(photos, infoText, declineButton, acceptButton, profileButton, detailsButton);
  }

 private:
  bool Initialize(std::shared_ptr<Client::IDbPendConnection> connectionData);
  void InitializeIn(const Data::PendConnDisplayInfo& displayInfo,
                    std::shared_ptr<Client::IDbPendConnection> connectionData, const std::string& senderName);
  void InitializeOut(const Data::PendConnDisplayInfo& displayInfo,
                     std::shared_ptr<Client::IDbPendConnection> connectionData);
  [[nodiscard]] Platform::Task<> BuildText(std::string text, Data::PendConnDisplayInfo displayInfo, RolePtr otherRole,
                                           bool sentIn, bool org);
  void AddFeature(std::string& text, const Data::PendConnDisplayInfo& displayInfo) const;
  [[nodiscard]] Platform::Task<> HandleConnectionAccepted(std::shared_ptr<Client::IDbPendConnection> connectionData);
  [[nodiscard]] Platform::Task<> Decline(std::string title, std::string text);
  [[nodiscard]] Platform::Task<> AcceptRequest(std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request);
  [[nodiscard]] Platform::Task<> AcceptSuggestion(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> suggestion);
  void OnClick(const std::shared_ptr<Platform::Button>& button, std::function<Platform::Task<>()> action);
  void SetPhoto(std::size_t index, const RolePtr& role, bool opensProfile);

  Platform::NotCopied<std::vector<Platform::Subscription>> clicks_;
};

enum class PendConnViewVariant { Request, RequestOrg, Suggestion, SuggestionOrg };

// A card under parent: "PendConnView" with "Photo0" (and "Photo1" for suggestions), each a
// button over its "Image"; "InfoText"; the buttons "Decline", "Accept", "Profile", "Details",
// each with its "Label". The organisation variants have the same parts in a wider text area.
std::shared_ptr<PendConnViewScript> BuildPendConnView(const std::shared_ptr<Platform::GameObject>& parent,
                                                      PendConnViewVariant variant);

}  // namespace Kelvora::App::UI::LC

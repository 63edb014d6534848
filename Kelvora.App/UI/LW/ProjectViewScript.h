// ProjectViewScript: the card of one project in the member's project list: its name, its owner,
// whether the member is only invited, its progress in action items and its first photo. A tap
// opens the project, or for an invitation the pending connections where it can be answered.
//
//   auto card = Platform::GameObject::Instantiate(*cardTemplate->Owner(), content)->GetComponent<ProjectViewScript>();
//   co_await card->Initialize(project, DbStatusMasterKeys::Invited);
//
// A failing owner search fails Initialize (the card keeps what it set and has no tap). The tap
// actions and the photo load run unawaited; a failure there ends that action with a logged
// warning and leaves the card as it was.
// Thread rule: main thread only. Ownership: a component of the card object.
#pragma once

#include <memory>
#include <utility>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI::LW {

class ProjectViewScript final : public Platform::Component {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;

  // The feature of project invitations: a pending connection with it and the project's key
  // invites to that project.
  static constexpr std::int64_t ProjectFeatureID = 158;

  ProjectViewScript() = default;
  ProjectViewScript(std::shared_ptr<KVText> name, std::shared_ptr<KVText> body, std::shared_ptr<Platform::Image> image)
      : nameText(std::move(name)), bodyText(std::move(body)), projectImage(std::move(image)) {}
  ProjectViewScript(const ProjectViewScript&) = default;

  // Fills the card and wires its tap (ArgumentNullException "project").
  [[nodiscard]] Platform::Task<> Initialize(ProjectPtr project, Client::DbStatusMasterKeys memberStatus);
  // Loads the project's first photo in display order into projectImage.
  void SetPhoto(ProjectPtr project);

  // Scene references: the name and body texts, and the photo (its parent object frames it).
  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> bodyText;
  std::shared_ptr<Platform::Image> projectImage;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectViewScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(nameText, bodyText, projectImage);
  }

 private:
  static Platform::Task<> Open(ProjectPtr project);
  static Platform::Task<> OpenInvitation(ProjectPtr project);
  static Platform::Task<> LoadPhoto(std::weak_ptr<ProjectViewScript> self, ProjectPtr project);
  // Runs action unawaited; its failure is logged as a warning.
  static Platform::Task<> Quietly(Platform::Task<> action, std::string what);

  Platform::NotCopied<Platform::Subscription> tapToken_;
};

}  // namespace Kelvora::App::UI::LW

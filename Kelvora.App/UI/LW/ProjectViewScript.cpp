/*
 * Fills a project's card and starts its tap and photo work. Initialize awaits the owner first,
 * then sets the texts, subscribes to the button and either starts the photo load or hides the
 * photo's frame. Tap and photo tasks are not awaited, so they run inside Quietly, which logs their
 * failures; they are static and take what they need as parameters instead of relying on the card
 * staying alive.
 */
#include "Kelvora.App/UI/LW/ProjectViewScript.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ProjectViewScript::Initialize(ProjectPtr project, Client::DbStatusMasterKeys memberStatus) {
  if (!project) throw Platform::ArgumentNullException("project");
  const auto self = std::static_pointer_cast<ProjectViewScript>(shared_from_this());
  // No text is touched until the owner is known, so a failed search leaves the card as it was.
  const auto owner = co_await AppManager::Members()->SearchMember(project->MemberRoleID());
  if (!self->Exists()) co_return;
  const bool invited = memberStatus == Client::DbStatusMasterKeys::Invited;
  if (nameText) nameText->SetText(project->Name().value_or(""));
  // An invited card with 2 of 5 items done gets three lines: the creator, "Invited to join" and
  // "2/5 Action Items Completed".
  std::string body = Platform::Format("Created by {0}", Extensions::GetFullName(owner)) + "\n";
  if (invited) body += "Invited to join\n";
  body += Platform::Format("{0}/{1} Action Items Completed", project->ActionItemDoneQty(),
                           project->ActionItemTotalQty()) +
          "\n";
  if (bodyText) bodyText->SetText(body);

  if (const auto button = GetComponent<Platform::Button>()) {
    // Captures the project and the flag by value and not the card. The tap therefore keeps the
    // status given here, even if the member's status changes later.
    tapToken_ = button->OnClick().Subscribe([project, invited] {
      Platform::Forget(invited ? Quietly(OpenInvitation(project), "The invitation could not be opened")
                               : Quietly(Open(project), "The project could not be opened"));
    });
  }

  if (project->ProjectPhotosList()->ActiveCount() != 0) {
    SetPhoto(project);
  } else if (projectImage) {
    // The image's parent object is its frame; an image without an owner or parent is left alone.
    if (const auto frame = projectImage->Owner() ? projectImage->Owner()->Parent() : nullptr) frame->SetActive(false);
  }
}

void ProjectViewScript::SetPhoto(ProjectPtr project) {
  if (!project) return;
  auto load = LoadPhoto(std::static_pointer_cast<ProjectViewScript>(shared_from_this()), std::move(project));
  Platform::Forget(Quietly(std::move(load), "The project's photo could not be loaded"));
}

Platform::Task<> ProjectViewScript::Open(ProjectPtr project) {
  std::vector<Data::Arg> sendData{project};
  co_await AppManager::Screens()->LoadScreen(ScreenName::LWProject, std::move(sendData));
}

Platform::Task<> ProjectViewScript::OpenInvitation(ProjectPtr project) {
  const auto current = AppManager::Members()->Current();
  // When reached by a tap, this ends in Quietly as a logged warning and no screen is loaded.
  if (!current) throw Platform::InvalidOperationException("No member is signed in.");
  const auto requests = co_await Extensions::GetReqIn(*current);
  const auto key = project->RowID();
  // Feature and key must both match, as a key alone says nothing about which feature it belongs
  // to: for project 12, a request for id 12 under another feature does not count.
  const bool requested = std::any_of(requests.begin(), requests.end(), [key](const auto& request) {
    return request && request->FeatureMasterID() == ProjectFeatureID && request->FeatureID() == key;
  });
  std::vector<Data::Arg> sendData{true, requested};
  co_await AppManager::Screens()->LoadScreen(ScreenName::LCViewPendConn, std::move(sendData));
}

// Takes the card weakly, so the lookups do not keep a removed card alive; it is locked only once
// there is a photo to put into it.
Platform::Task<> ProjectViewScript::LoadPhoto(std::weak_ptr<ProjectViewScript> self, ProjectPtr project) {
  auto active = co_await project->ProjectPhotosList()->TypedGetActive();
  // SetPhoto can be called directly, without the count check in Initialize. On an empty list
  // min_element would return the end, which must not be dereferenced.
  if (active.empty()) co_return;
  // The first in display order; children missing from the order column (-1) come last.
  const auto key = [](const auto& photo) {
    const auto position = photo->DisplayPosition();
    return position < 0 ? std::numeric_limits<std::int32_t>::max() : position;
  };
  // Positions -1, 3, 1 become the keys maximum, 3, 1, so the third photo wins. Among equal keys
  // the earliest in the list is taken.
  const auto first =
      *std::min_element(active.begin(), active.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  const auto role = co_await AppManager::Members()->GetRole(first->MemberRoleID());
  const auto photo = co_await role->MemberPhotosList()->Get(first->MemberPhotoID(), true);
  // The card may have gone during the three awaits above; from here the lock holds it until the
  // image is filled.
  const auto alive = self.lock();
  if (!alive || !alive->Exists() || !alive->projectImage) co_return;
  co_await AppManager::Photos()->GetPhoto(Extensions::GetPath(*photo, Data::PhotoType::Jpg), alive->projectImage);
}

// Both parameters are taken by value, so the coroutine owns the action and its text for as long as
// it runs. Only exceptions derived from std::exception are caught.
Platform::Task<> ProjectViewScript::Quietly(Platform::Task<> action, std::string what) {
  try {
    co_await std::move(action);
  } catch (const std::exception& failure) {
    Platform::Log::Warning(Platform::Format("{0}: {1}", what, failure.what()));
  }
}

}  // namespace Kelvora::App::UI::LW

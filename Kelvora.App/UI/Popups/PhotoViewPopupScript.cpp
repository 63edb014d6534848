/*
 * Pages through member photos by index, one place at a time between the ends of the list.
 * SetPhotoIndex raises step_ and starts an unawaited ShowPhoto, which holds the viewer only weakly
 * across its waits. After each wait the load compares its own step with step_, so the counter and
 * the weak pointer together decide whether it may still touch the screen.
 */
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"

#include <utility>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::Popups {

void PhotoViewPopupScript::Initialize(PhotoList displayPhotos, int startIndex) {
  // An empty list is refused for every startIndex, since 0 >= 0 holds. The check comes before any
  // member changes, so a refused call leaves the viewer as it was.
  if (startIndex < 0 || static_cast<std::size_t>(startIndex) >= displayPhotos.size())
    throw Platform::ArgumentOutOfRangeException("startIndex");
  // Must be read before SetPhotoIndex, whose load may replace this sprite.
  if (profileImage) defaultProfileSprite = profileImage->GetSprite();
  photos_ = std::move(displayPhotos);
  PopupScript::Initialize("");
  SetPhotoIndex(startIndex);
  ShowButtons();
}

void PhotoViewPopupScript::ShowButtons() {
  // With three photos last is 2: index 0 shows only next, 1 shows both, 2 only previous. A single
  // photo shows neither.
  const int last = static_cast<int>(photos_.size()) - 1;
  if (nextButton && nextButton->Owner()) nextButton->Owner()->SetActive(currentIndex_ < last);
  if (previousButton && previousButton->Owner()) previousButton->Owner()->SetActive(currentIndex_ != 0);
}

void PhotoViewPopupScript::OnNextClicked() {
  if (currentIndex_ + 1 >= static_cast<int>(photos_.size())) return;
  SetPhotoIndex(currentIndex_ + 1);
  ShowButtons();
}

void PhotoViewPopupScript::OnPreviousClicked() {
  if (currentIndex_ <= 0) return;
  SetPhotoIndex(currentIndex_ - 1);
  ShowButtons();
}

void PhotoViewPopupScript::SetPhotoIndex(int index) {
  currentIndex_ = index;
  // Going from 0 to 1 and back gives photo 0 a new step, so its first load stays stale although
  // the index matches again.
  Platform::Forget(ShowPhoto(std::static_pointer_cast<PhotoViewPopupScript>(shared_from_this()), ++step_,
                             photos_.at(static_cast<std::size_t>(index))));
}

Platform::Task<> PhotoViewPopupScript::ShowPhoto(std::weak_ptr<PhotoViewPopupScript> self, std::int64_t step,
                                                 std::shared_ptr<Client::Tables::DbMemberPhotos> photo) {
  const auto wanted = [&self, step] {
    auto viewer = self.lock();
    const auto object = viewer ? viewer->Owner() : nullptr;
    return object && !object->IsDestroyRequested() && viewer->step_ == step ? viewer : nullptr;
  };
  const auto owner = co_await AppManager::Members()->GetRole(photo->ParentID());
  // This strong pointer ends with the branch, so the download below does not keep a closed viewer
  // alive.
  if (auto viewer = wanted()) {
    viewer->SetTitle(KVText::Literal(Extensions::GetFullName(*owner)));
    if (viewer->profileImage) {
      if (owner->MemberPhotoID())
        Extensions::GetPhoto(owner, viewer->profileImage);
      else
        viewer->profileImage->SetSprite(viewer->defaultProfileSprite);
    }
  } else {
    co_return;
  }
  const auto sprite = co_await AppManager::Photos()->GetPhoto(Extensions::GetPath(*photo, Data::PhotoType::Jpg));
  // An abandoned download (null) leaves the picture as it was.
  if (const auto viewer = wanted(); viewer && viewer->image && sprite) viewer->image->SetSprite(sprite);
}

}  // namespace Kelvora::App::UI::Popups

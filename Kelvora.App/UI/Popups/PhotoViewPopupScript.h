// PhotoViewPopupScript: the titled popup that pages through a list of member photos, each shown
// with its owner role's full name as the title and the owner's profile picture.
//
//   auto viewer = AppManager::Popups()->Show<PhotoViewPopupScript>();
//   viewer->Initialize(photos, 2);       // starts at the third photo
//
// The previous button shows exactly when the index is above 0, the next button exactly when it
// is below the last; the buttons never leave the list. An owner without a profile photo shows
// the template's picture (defaultProfileSprite). Each step starts one load of the photo; a load
// that finishes after the viewer moved to another index, or after it closed, is dropped, so the
// image always ends on the current photo. A photo that cannot be loaded leaves the picture as it
// was, and the failure reaches the unhandled-failure sink. The owner's name enters the title as
// literal text (KVText::Literal), so no tag a member typed styles or hides it.
// Thread rule: main thread only. Ownership: a component; it shares the photo rows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI::Popups {

class PhotoViewPopupScript final : public PopupScript {
 public:
  using PhotoList = std::vector<std::shared_ptr<Client::Tables::DbMemberPhotos>>;

  PhotoViewPopupScript() = default;
  PhotoViewPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<Platform::Image> photo,
                       std::shared_ptr<Platform::Image> profile, std::shared_ptr<Platform::Button> previous,
                       std::shared_ptr<Platform::Button> next)
      : PopupScript(std::move(titleText)),
        image(std::move(photo)),
        profileImage(std::move(profile)),
        previousButton(std::move(previous)),
        nextButton(std::move(next)) {}
  PhotoViewPopupScript(const PhotoViewPopupScript& other)
      : PopupScript(other),
        image(other.image),
        profileImage(other.profileImage),
        previousButton(other.previousButton),
        nextButton(other.nextButton) {}

  std::shared_ptr<Platform::Image> image;
  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<Platform::Button> previousButton;
  std::shared_ptr<Platform::Button> nextButton;
  // The picture profileImage showed before Initialize.
  std::shared_ptr<Platform::Sprite> defaultProfileSprite;

  // startIndex must lie in the list (ArgumentOutOfRangeException "startIndex" otherwise).
  void Initialize(PhotoList displayPhotos, int startIndex);
  // Shows photo index: title and profile picture before it returns, then the photo's load.
  void SetPhotoIndex(int index);
  void OnNextClicked();
  void OnPreviousClicked();

  [[nodiscard]] int CurrentIndex() const noexcept { return currentIndex_; }
  [[nodiscard]] const PhotoList& Photos() const noexcept { return photos_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PhotoViewPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(image, profileImage, previousButton, nextButton);
  }

 private:
  static Platform::Task<> ShowPhoto(std::weak_ptr<PhotoViewPopupScript> self, std::int64_t step,
                                    std::shared_ptr<Client::Tables::DbMemberPhotos> photo);
  void ShowButtons();

  PhotoList photos_;
  int currentIndex_ = 0;
  // Counts the steps, so a load can tell whether it is still the one wanted.
  std::int64_t step_ = 0;
};

}  // namespace Kelvora::App::UI::Popups

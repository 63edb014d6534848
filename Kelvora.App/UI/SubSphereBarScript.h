// SubSphereBarScript: the sphere bar of a sub-sphere; its content holds the tiles of the members
// connected in that sub-sphere, which the view loads at the first opening. A spinner turns from
// the first opening until the tiles arrive.
//
//   sub->Initialize(sphere);
//   sub->OnFirstOpen().Subscribe([](auto bar) { Forget(LoadMembers(bar)); });
//   co_await sub->SetMembers(results, [](auto tile) { tile->AddConnectionListener(); });
//
// The sub-bar is the first subscriber of its own first opening: the spinner has started before
// the view's handler runs. Tiles are made spread over frames and stop once the content is gone;
// a failing init action fails SetMembers with the tiles made before it kept.
// Thread rule: main thread only. Ownership: a component of the bar's object; the tiles are
// children of viewWindowContent.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.App/UI/SphereBarScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI {

class SubSphereBarScript final : public SphereBarScript {
 public:
  using SubPtr = std::shared_ptr<SubSphereBarScript>;
  using ResultList = std::vector<std::shared_ptr<Data::ResultWithConnection>>;
  using TilePtr = std::shared_ptr<PersonIcons::MemberIconScript>;

  SubSphereBarScript() = default;
  SubSphereBarScript(const SubSphereBarScript&) = default;

  // Template parts.
  std::shared_ptr<Platform::RectTransform> viewWindowContent;
  std::shared_ptr<PersonIcons::MemberIconScript> profileViewTemplate;
  std::shared_ptr<Platform::Image> loadingImage;
  float loadImageSpinSpeed = 180;  // degrees per second

  void Initialize(SpherePtr sphere) override;
  // Raised once, at the first opening, with the sub-bar (after its spinner has started).
  [[nodiscard]] Platform::ControlEvent<SubPtr>& OnFirstOpen() noexcept { return onSubFirstOpen_; }

  // Removes the spinner, then one tile per result, each passed to initAction.
  [[nodiscard]] Platform::Task<> SetMembers(ResultList memberResults, std::function<void(TilePtr)> initAction);
  // Turns the spinner each frame while it exists.
  Platform::Routine LoadingImageRoutine();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<SubSphereBarScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    SphereBarScript::RemapReferences(map);
    map.Remap(viewWindowContent, profileViewTemplate, loadingImage, onSubFirstOpen_);
  }

 private:
  Platform::ControlEvent<SubPtr> onSubFirstOpen_;
  Platform::NotCopied<Platform::Subscription> firstOpenToken_;
};

}  // namespace Kelvora::App::UI

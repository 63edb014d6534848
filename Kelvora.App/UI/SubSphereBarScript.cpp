/*
 * Shows a loading state on a sub-sphere's bar and later replaces it with member tiles. The first
 * opening starts a per-frame spinner routine and then raises the bar's own event, while SetMembers
 * ends the loading state and builds the tiles. The two meet in loadingImage: the routine runs as
 * long as it is set and exists, and SetMembers destroys its object and clears it.
 */
#include "Kelvora.App/UI/SubSphereBarScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace Kelvora::App::UI {

void SubSphereBarScript::Initialize(SpherePtr sphere) {
  SphereBarScript::Initialize(std::move(sphere));
  // The handler is held by an event of this same bar, so it captures the bar weakly and does
  // nothing once the bar is gone.
  const std::weak_ptr<SubSphereBarScript> weak = std::static_pointer_cast<SubSphereBarScript>(shared_from_this());
  *firstOpenToken_ = OpenableBarScript::OnFirstOpen().Subscribe([weak](const BarPtr&) {
    const auto self = weak.lock();
    if (!self) return;
    self->StartRoutine(self->LoadingImageRoutine());
    self->onSubFirstOpen_.Raise(self);
  });
}

Platform::Routine SubSphereBarScript::LoadingImageRoutine() {
  while (loadingImage && loadingImage->Exists()) {
    // Scaling by the frame time keeps the speed independent of the frame rate: at 180 degrees per
    // second, a frame of 0.02 seconds turns the image by 3.6 degrees.
    if (const auto turn = loadingImage->GetComponent<Platform::Transform>())
      turn->Rotate({0, 0, loadImageSpinSpeed * static_cast<float>(Platform::Time::DeltaTime())});
    co_await Platform::NextFrame{};
  }
}

Platform::Task<> SubSphereBarScript::SetMembers(ResultList memberResults, std::function<void(TilePtr)> initAction) {
  const auto self = shared_from_this();
  if (loadingImage) {
    if (const auto spinner = loadingImage->Owner()) Platform::Destroy(spinner);
    loadingImage = nullptr;
  }
  // The spinner is already removed at this point, so it does not keep turning when this check
  // fails.
  if (!viewWindowContent || !viewWindowContent->Owner())
    throw Platform::InvalidOperationException("The sub-sphere bar has no content to hold member tiles.");
  const auto content = viewWindowContent->Owner();
  const auto tileTemplate = profileViewTemplate;
  auto addTile = [content, tileTemplate, initAction = std::move(initAction)](
                     const std::shared_ptr<Data::ResultWithConnection>& result) {
    auto tile = CloneTemplate(tileTemplate, content);
    tile->Initialize(tileTemplate, result);
    if (initAction) initAction(tile);
  };
  co_await Extensions::DelayedForEach(memberResults, content, std::move(addTile));
}

}  // namespace Kelvora::App::UI

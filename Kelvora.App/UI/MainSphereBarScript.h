// MainSphereBarScript: the sphere bar of a primary sphere; its content holds one sub-bar per
// child sphere, made when the view that holds it populates it (normally at the first opening).
//
//   main->Initialize(sphere);
//   main->OnFirstOpen().Subscribe([](auto bar) { bar->Populate(); });
//   auto subBars = co_await main->Populate(hasMembers);      // only children that pass the test
//
// Children come in the sphere manager's order (by category, then by name); the test runs on
// one child after another. A failing test fails the task with the sub-bars made before it kept.
// Thread rule: main thread only. Ownership: a component of the bar's object; the sub-bars are
// children of its content.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/SphereBarScript.h"
#include "Kelvora.App/UI/SubSphereBarScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Kelvora::App::UI {

class MainSphereBarScript final : public SphereBarScript {
 public:
  using MainPtr = std::shared_ptr<MainSphereBarScript>;
  using SubList = std::vector<std::shared_ptr<SubSphereBarScript>>;
  using SphereTest = std::function<Platform::Task<bool>(SpherePtr)>;

  MainSphereBarScript() = default;
  MainSphereBarScript(const MainSphereBarScript&) = default;

  // Template part: the sub-bar copied for each child sphere.
  std::shared_ptr<SubSphereBarScript> subSphereBarTemplate;

  void Initialize(SpherePtr sphere) override;
  // Raised once, at the first opening, with the main bar.
  [[nodiscard]] Platform::ControlEvent<MainPtr>& OnFirstOpen() noexcept { return onMainFirstOpen_; }

  SubList Populate();
  [[nodiscard]] Platform::Task<SubList> Populate(SphereTest showSphereTest);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<MainSphereBarScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    SphereBarScript::RemapReferences(map);
    map.Remap(subSphereBarTemplate, onMainFirstOpen_);
  }

 private:
  std::shared_ptr<SubSphereBarScript> AddSubBar(const SpherePtr& child);

  Platform::ControlEvent<MainPtr> onMainFirstOpen_;
  Platform::NotCopied<Platform::Subscription> firstOpenToken_;
};

}  // namespace Kelvora::App::UI

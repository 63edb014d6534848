// SpheresViewScript: a scrolling list of sphere bars, one main bar per primary sphere that the
// subclass chooses, each opening to the bars of its sub-spheres. The view keeps the bars in step:
// when one bar's interest change also selects parent spheres or deselects child spheres, every
// bar of those spheres gets its toggle set the ordinary way, whose own change carries the
// cascade on; a toggle that already holds the value ends it.
//
//   class MySpheres : public SpheresViewScript { ... SetupSphereBar, ShowPrimarySphere ... };
//   co_await view->CreateBars();   // one primary sphere after another, each set up before the next
//
// A failing test or set-up fails CreateBars with the bars made before it kept. Bars stay filed
// for the life of the view.
// Thread rule: main thread only. Ownership: a component; the bars are objects under
// contentTransform (main bars) or inside main bars (sub-bars).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/MainSphereBarScript.h"
#include "Kelvora.App/UI/SphereBarScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI {

class SpheresViewScript : public Platform::Component {
 public:
  using SpherePtr = SphereBarScript::SpherePtr;
  using BarList = std::vector<std::shared_ptr<SphereBarScript>>;

  // Template parts.
  std::shared_ptr<Platform::RectTransform> contentTransform;
  std::shared_ptr<MainSphereBarScript> sphereBarTemplate;

  // The bars of each sphere, main and sub; a sphere may have several (a sub-sphere under two
  // primary spheres).
  [[nodiscard]] const std::map<std::int64_t, BarList>& Bars() const noexcept { return *bars_; }

 protected:
  SpheresViewScript() = default;
  SpheresViewScript(const SpheresViewScript& other)
      : Platform::Component(other), contentTransform(other.contentTransform), sphereBarTemplate(other.sphereBarTemplate) {}

  [[nodiscard]] virtual Platform::Task<> SetupSphereBar(std::shared_ptr<MainSphereBarScript> mainSphereBar) = 0;
  [[nodiscard]] virtual Platform::Task<bool> ShowPrimarySphere(SpherePtr sphere) = 0;

  [[nodiscard]] Platform::Task<> CreateBars();
  // Files the bar under its sphere and keeps the other bars in step with its interest changes.
  void AddBar(const std::shared_ptr<SphereBarScript>& bar);

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(contentTransform, sphereBarTemplate);
  }

 private:
  void KeepInStep(std::int64_t sphereID, bool interested);

  Platform::NotCopied<std::map<std::int64_t, BarList>> bars_;
  Platform::NotCopied<std::vector<Platform::Subscription>> barTokens_;
};

}  // namespace Kelvora::App::UI

// LCExpandSpheresScreenScript: every primary sphere of the graph as a bar (scene
// LCExpandSpheres); the bars' interest toggles show which spheres the signed-in role has
// selected, and a sub-sphere's bar lists the active members in that sub-sphere. No arguments, no
// return data.
//
//   LoadScreen(ScreenName::LCExpandSpheres);
//
// Showing the screen writes nothing: each toggle is set from the role's sphere rows without the
// interest change, so only the member's own changes select or deselect spheres (and their
// parents or children). A main bar makes its sub-bars at its first opening; a sub-bar searches
// its members at its own first opening, once. A tile of a member not yet connected opens a
// request preset to the main sphere and the sub-sphere. Failures while opening reach the
// unhandled-failure sink with what was made kept.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/SpheresViewScript.h"
#include "Kelvora.App/UI/SubSphereBarScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::Screens::LC {

class LCExpandSpheresScreenScript final : public UI::SpheresViewScript, public IScreenLoadedHandler {
 public:
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Whether the signed-in role has an Active sphere row for the sphere.
  [[nodiscard]] static Platform::Task<bool> GetSphereSelected(std::int64_t sphereID);

 protected:
  [[nodiscard]] Platform::Task<> SetupSphereBar(std::shared_ptr<UI::MainSphereBarScript> mainSphereBar) override;
  [[nodiscard]] Platform::Task<bool> ShowPrimarySphere(SpherePtr sphere) override;

  void OnDestroy() override { openTokens_->clear(); }

 private:
  [[nodiscard]] Platform::Task<> OnFirstOpenMainBar(std::shared_ptr<UI::MainSphereBarScript> mainBar);
  [[nodiscard]] static Platform::Task<> LoadMembers(std::shared_ptr<UI::SubSphereBarScript> subBar,
                                                    std::int64_t mainSphereID);

  Platform::NotCopied<std::vector<Platform::Subscription>> openTokens_;
};

}  // namespace Kelvora::App::Screens::LC

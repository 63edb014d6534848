// LCTwoProfileScreenScript: one found member's profile on the way to a suggestion (scene
// LCTwoProfile), with the suggestion's spheres: changing them here changes the suggestion that
// LCTwo gets back. Its button hands the member's role id to LCTwo, for the next free slot, and
// goes back.
//
//   Arguments: 0: ResultWithConnection; 1: DbSuggestedConnectionsMaster, the unsent suggestion
//              (appended by LCTwo's invitation panel when LCTwo is left for this step).
//   Return data: the two.
//
// Leaving for any screen but LCTwo forgets the temporary ids of invited contacts.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/ConnectionProfileScreenScript.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoViewScript.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"

namespace Kelvora::App::Screens::LC {

class LCTwoProfileScreenScript final
    : public ConnectionProfileScreenScript<Client::Tables::DbSuggestedConnectionsMaster>,
      public IScreenCleanupHandler {
 public:
  // Scene objects.
  std::shared_ptr<UI::ProfileInfo::ProfileInfoViewScript> profileInfo;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Default; }
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // Hands the member's role id to LCTwo and goes back.
  void OnConnectButtonClicked();

 private:
  [[nodiscard]] std::weak_ptr<LCTwoProfileScreenScript> Self() {
    return std::static_pointer_cast<LCTwoProfileScreenScript>(shared_from_this());
  }
};

}  // namespace Kelvora::App::Screens::LC

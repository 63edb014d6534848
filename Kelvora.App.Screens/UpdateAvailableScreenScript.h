// UpdateAvailableScreenScript: the update screen (scene UpdateAvailable), opened when the running
// version is below the minimum: it states the running and the latest version and opens the
// store page of this platform. Without a store page the button opens nothing and logs a warning.
// Takes no arguments and has no way onward.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class UpdateAvailableScreenScript final : public Platform::Component {
 public:
  std::shared_ptr<UI::KVText> updateMessage;
  std::shared_ptr<Platform::Button> downloadButton;

  static constexpr const char* Message =
      "This application is version {0}. The latest version is version {1}. Please update to the latest version.";

 protected:
  void Start() override;
  void OnDestroy() override { token_ = {}; }

 private:
  Platform::Subscription token_;
};

}  // namespace Kelvora::App::Screens

// ReturnDataScript: a screen's component that hands navigation the data the screen needs to be
// rebuilt when the user comes back: when the screen is left forward (not on Back), it adds a
// ScreenReturnData with the getter's result to the next load's arguments. It never vetoes.
//
//   returnData->SetReturnData([this] { return Data::Arg(project_); });
//   returnData->SetReturnData([this] { return std::vector<Data::Arg>{project_, tab_}; });
//
// Thread rule: main thread only. Ownership: a component of its screen's scene.
#pragma once

#include <functional>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Platform/Engine/Component.h"

namespace Kelvora::App::UI {

class ReturnDataScript final : public Platform::Component, public IScreenCleanupHandler {
 public:
  // A getter of one item, computed when the screen is left.
  void SetReturnData(std::function<Data::Arg()> getter);
  // A getter of the whole sequence.
  void SetReturnData(std::function<std::vector<Data::Arg>()> getter);

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Default; }
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;

 private:
  std::function<std::vector<Data::Arg>()> getter_;
};

}  // namespace Kelvora::App::UI

/*
 * Keeps one getter, which either setter replaces, and calls it only when the screen is left
 * forward, so the data reflects the state at that moment.
 */
#include "Kelvora.App/UI/ReturnDataScript.h"

#include <memory>
#include <utility>

#include "Kelvora.App/Data/ScreenReturnData.h"
#include "Kelvora.App/Shell/AppManager.h"

namespace Kelvora::App::UI {

void ReturnDataScript::SetReturnData(std::function<Data::Arg()> getter) {
  // Wrapping an empty function would give a getter_ that tests as set and throws when called.
  if (!getter) {
    getter_ = nullptr;
    return;
  }
  getter_ = [getter = std::move(getter)] { return std::vector<Data::Arg>{getter()}; };
}

void ReturnDataScript::SetReturnData(std::function<std::vector<Data::Arg>()> getter) { getter_ = std::move(getter); }

Platform::Task<bool> ReturnDataScript::OnScreenCleanup(ScreenName /*nextScreen*/, bool onGoBack) {
  if (!onGoBack && getter_)
    AppManager::Screens()->AddScreenLoadSendData({std::make_shared<Data::ScreenReturnData>(getter_())});
  return Platform::Task<bool>::FromResult(true);
}

}  // namespace Kelvora::App::UI

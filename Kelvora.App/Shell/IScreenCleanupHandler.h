// IScreenCleanupHandler and CleanupLayer: what is asked before the current screen is left, in
// layer order (lowest first); answering false cancels the move.
// Thread rule: called on the main thread.
#pragma once

#include <cstdint>

#include "Kelvora.App/Shell/ScreenName.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::App {

// Open popups answer at Popup; screens at Default; the database manager at DbUpdate; the member
// manager at BotUpdate.
enum class CleanupLayer : std::int32_t {
  Popup = 0,
  Window = 1,
  EditArea = 2,
  Default = 3,
  DbUpdate = 4,
  BotUpdate = 5
};
PLATFORM_ENUM_NAMES(CleanupLayer, Popup, Window, EditArea, Default, DbUpdate, BotUpdate)

class IScreenCleanupHandler {
 public:
  virtual ~IScreenCleanupHandler() = default;
  [[nodiscard]] virtual CleanupLayer Layer() const = 0;
  // Whether the screen may be left towards `nextScreen` (`onGoBack`: the move is a Back).
  [[nodiscard]] virtual Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) = 0;
};

}  // namespace Kelvora::App

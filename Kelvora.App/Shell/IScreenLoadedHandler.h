// IScreenLoadedHandler: a screen, widget or manager that takes part in every screen load: after
// the scene loaded it gets the screen's positional arguments.
// Thread rule: called on the main thread.
#pragma once

#include "Kelvora.App/Data/Args.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App {

class IScreenLoadedHandler {
 public:
  virtual ~IScreenLoadedHandler() = default;
  [[nodiscard]] virtual Platform::Task<> OnScreenLoaded(const Data::Args& data) = 0;
};

}  // namespace Kelvora::App

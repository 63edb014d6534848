// PopupTest: the shell fixture with the general popups' templates registered, and popups
// opened from them as the popup manager will.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Platform/Engine/Templates.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::UI::Popups::Testing {

class PopupTest : public App::Testing::ShellTest {
 protected:
  PopupTest() { RegisterGeneralPopupTemplates(); }

  // A popup instantiated from "Popups/<name>", not yet initialised.
  template <typename T>
  std::shared_ptr<T> Open(const std::string& name) {
    return Platform::Templates::Instantiate("Popups/" + name)->GetComponent<T>();
  }
};

}  // namespace Kelvora::App::UI::Popups::Testing

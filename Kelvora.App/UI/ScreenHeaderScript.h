// ScreenHeaderScript: the header bar of every screen's scene. Navigation finds it after each
// load, copies HasBackButton into the application object's BackButtonAvailable and awaits
// Initialize(CanGoBack) before the screen's load handlers run.
//
//   auto header = BuildScreenHeader(canvas, "Projects");   // "Header", "Header/Back", "Header/Title"
//   co_await header->Initialize(true);                     // Back now clickable, it goes back
//   header->SetTitleText("My Projects");
//
// Thread rule: main thread only. Ownership: a component of its scene; lives as long as it.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI {

class ScreenHeaderScript final : public Platform::Component {
 public:
  // Editor fields.
  std::shared_ptr<Platform::Button> backButton;
  std::shared_ptr<KVText> titleText;
  // The catalogue row of the title (null: the header has none).
  std::shared_ptr<Client::Tables::DbFieldMaster> Field;

  // Whether the screen offers Back at all: the back button's object is active.
  [[nodiscard]] bool HasBackButton() const;
  // Back is clickable exactly when canGoBack; a click then goes back. A Field row gives the
  // title its Value1.
  [[nodiscard]] Platform::Task<> Initialize(bool canGoBack);
  void SetTitleText(const std::string& value);
  [[nodiscard]] const std::string& Title() const noexcept { return title_; }

 private:
  std::string title_;
  Platform::Subscription backClick_;
};

// A header under parent (a scene root when null): "Header" with its script, a button "Back" and
// the text "Title" showing title.
std::shared_ptr<ScreenHeaderScript> BuildScreenHeader(const std::shared_ptr<Platform::GameObject>& parent,
                                                      const std::string& title);

}  // namespace Kelvora::App::UI

// ScreenHeaderScript: the header bar of every screen's scene. Navigation finds it after each
// load, copies HasBackButton into the application object's BackButtonAvailable and awaits
// Initialize(CanGoBack) before the screen's load handlers run.
//
//   auto header = BuildScreenHeader(canvas, "Projects");   // "Header", "Header/Back", "Header/Title", ...
//   co_await header->Initialize(true);                     // Back now clickable, it goes back
//   header->SetTitleText("My Projects");
//
// Initialize hides the activity button; takes the title from the field row of a FieldScript on
// the header's object (without one, or without a database manager, the title the scene shows
// stays and Field stays unset; a failing row read fails Initialize); makes Back clickable
// exactly when canGoBack; lets the info button open the help of the screen's feature (without a
// database manager the button is not clickable, as no data manager may be used then); shows the
// update button only while an update is available; and, for a signed-in member on a screen with
// a footer, loads the member's photo (a click opens the main menu) and, once the screen's own
// loading is over, shows the running activity's duration, refreshed every minute (a click opens
// the activity). Otherwise the member objects are hidden and nothing of the member is read.
// Failures of the clicks and of the activity display go to the log and the unhandled-failure
// sink.
//
// Thread rule: main thread only. Ownership: a component of its scene; lives as long as it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

class ScreenHeaderScript final : public Platform::Component {
 public:
  // Editor fields.
  std::shared_ptr<Platform::Button> backButton;
  std::shared_ptr<Platform::Button> infoButton;
  std::shared_ptr<Platform::Button> updateButton;
  // Its duration text is the first KVText at or below its object.
  std::shared_ptr<Platform::Button> activityButton;
  std::shared_ptr<KVText> titleText;
  // The member's photo; its object carries the button that opens the main menu.
  std::shared_ptr<Platform::Image> profileImage;
  // Shown only to a signed-in member on a screen with a footer.
  std::vector<std::shared_ptr<Platform::GameObject>> menuObjects;
  // The catalogue row of the title (null: the header has none).
  std::shared_ptr<Client::Tables::DbFieldMaster> Field;

  // Whether the screen offers Back at all: the back button's object is active.
  [[nodiscard]] bool HasBackButton() const;
  [[nodiscard]] Platform::Task<> Initialize(bool canGoBack);
  void SetTitleText(const std::string& value);
  [[nodiscard]] const std::string& Title() const noexcept { return title_; }

 private:
  static Platform::Task<> ShowFeatureHelp(std::string title);
  Platform::Routine ActivityRoutine();

  std::string title_;
  Platform::Subscription backClick_;
  Platform::Subscription infoClick_;
  Platform::Subscription updateClick_;
  Platform::Subscription profileClick_;
  Platform::Subscription activityClick_;
};

// A header under parent (a scene root when null): "Header" with its script, the button "Back",
// the text "Title" showing title, the buttons "Info" and "Update", the button "Activity" with
// its text "Duration", and "Profile" (image and button), the one member object. Each button is
// drawn as a coloured box (its own Image, which takes the tap where it is drawn) with a dark
// "Label" ("Back", "?", "Update") that lets taps through to it. Taps reach the header only
// through a root canvas with a GraphicRaycaster above it, which the screen provides.
std::shared_ptr<ScreenHeaderScript> BuildScreenHeader(const std::shared_ptr<Platform::GameObject>& parent,
                                                      const std::string& title);

}  // namespace Kelvora::App::UI

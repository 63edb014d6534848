// WidgetScenes: the named widget scenes of the WidgetTestScene program. Each widget family
// registers its scenes from a file of its own ("...Scenes.cpp" beside this one); the program
// builds the one named on its command line on a 480 x 800 screen, with the shell's fakes in the
// manager slots, and serves it to the browser test.
//
//   const WidgetSceneRegistrar fields("fields", [](WidgetScene& scene) {
//     scene.Row("Name", {{"minCharacters", 3}});
//     scene.Show("name", UI::BuildInputField("Name", scene.canvas, {0, 0.9f}, {1, 1})->Owner());
//   });
//
// After the scene's first frame the program prints "RECTS {json}" (the screen rectangle of every
// object passed to Show, by its key) and "ADDRESS url"; a scene prints its own events with
// Platform::Testing::Say.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {

// The shell's fakes fill the manager slots (Install).
struct WidgetScene : FakeManagers {
  // The screen's canvas, 480 x 800, on the app's light background.
  std::shared_ptr<Platform::GameObject> canvas{};
  // The objects whose rectangles RECTS reports, by key.
  std::map<std::string, std::shared_ptr<Platform::GameObject>> shown{};

  // The field row named name on the current screen, answered at once; rowID, name and a
  // maximum of 40 unless columns say otherwise.
  void Row(const std::string& name, nlohmann::json columns = nlohmann::json::object());
  void Show(const std::string& key, std::shared_ptr<Platform::GameObject> object) { shown[key] = std::move(object); }
  // Keeps a subscription of the scene's until the program ends its scene.
  void Keep(Platform::Subscription subscription) { subscriptions.push_back(std::move(subscription)); }

  std::vector<Platform::Subscription> subscriptions{};
};

using WidgetSceneBuilder = std::function<void(WidgetScene&)>;

// Registers a scene under name at static initialisation (a second one of a name is refused).
struct WidgetSceneRegistrar {
  WidgetSceneRegistrar(const std::string& name, WidgetSceneBuilder build);
};

// The registered scenes, by name.
const std::map<std::string, WidgetSceneBuilder>& WidgetScenes();

}  // namespace Kelvora::App::Testing

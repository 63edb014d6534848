// The widget scenes' program: `WidgetTestScene NAME` builds the scene registered as NAME (see
// WidgetScenes.h) on a 480 x 800 screen served by the web front end, prints "RECTS {json}" and
// "ADDRESS url" after its first frame, then serves the page until its standard input closes.
// An unknown name lists the known ones and exits with 2.
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Web/WebFrontEnd.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {

namespace {
std::map<std::string, WidgetSceneBuilder>& Registry() {
  static std::map<std::string, WidgetSceneBuilder> scenes;
  return scenes;
}
}  // namespace

WidgetSceneRegistrar::WidgetSceneRegistrar(const std::string& name, WidgetSceneBuilder build) {
  if (!Registry().emplace(name, std::move(build)).second) throw std::logic_error("two widget scenes named " + name);
}

const std::map<std::string, WidgetSceneBuilder>& WidgetScenes() { return Registry(); }

void WidgetScene::Row(const std::string& name, nlohmann::json columns) {
  database->PutField(Platform::ToString(AppManager::Screens()->CurrentScreen()), name, std::move(columns));
}

}  // namespace Kelvora::App::Testing

int main(int argc, char** argv) {
  using namespace Kelvora::App;
  using Testing::WidgetScenes;
  const auto found = argc == 2 ? WidgetScenes().find(argv[1]) : WidgetScenes().end();
  if (found == WidgetScenes().end()) {
    std::cerr << "usage: WidgetTestScene NAME; the scenes:";
    for (const auto& [name, build] : WidgetScenes()) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }

  auto& engine = Platform::Engine::Instance();  // records this thread as the main thread
  Platform::Log::SetEcho(false);
  Platform::FakeServices services;
  services.display->SetSize(480, 800);
  UI::Popups::RegisterPopupTemplates();
  UI::RegisterFieldTemplates();

  Testing::WidgetScene scene;
  AppManager::SetScreens(std::make_shared<AppManager>());
  AppManager::SetPopups(std::make_shared<AppManager::PopupManager>());
  scene.Install();

  scene.canvas = UI::AnchoredChild("Canvas", nullptr, {0, 0}, {1, 1});
  scene.canvas->AddComponent<Platform::Canvas>();
  scene.canvas->AddComponent<Platform::GraphicRaycaster>();
  scene.canvas->AddComponent<Platform::Image>()->SetColor({0.96F, 0.97F, 0.98F, 1.0F});
  found->second(scene);

  Platform::WebFrontEnd web;
  web.Start();
  const double frame = 1.0 / 60;
  engine.Tick(frame);
  web.AfterFrame();
  nlohmann::json rects = nlohmann::json::object();
  for (const auto& [key, object] : scene.shown)
    rects[key] = Platform::Testing::Json(object->GetComponent<Platform::RectTransform>()->ScreenRect());
  Platform::Testing::Say("RECTS " + rects.dump());
  Platform::Testing::Say("ADDRESS " + web.Address());

  Platform::Testing::ServeUntilInputCloses(web, engine, frame);
  scene.subscriptions.clear();
  AppManager::Reset();
  Platform::Engine::Reset();
  return 0;
}

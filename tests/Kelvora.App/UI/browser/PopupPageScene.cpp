// The scene the popup browser test drives: a screen (the app's light background with a button
// over its middle) and, over it, the message popup as the app shows it when the service cannot
// be reached, on the app's 1080 x 1920 screen served by the web front end. It prints "RECTS {json}" (the
// screen rectangles of the popup's Close button and message and of the screen's button) and
// "ADDRESS url", then one line per tap the engine routed: "SCREEN_TAP" (the screen's button),
// "POPUP_TAP" (the popup, beside its buttons) and "CLOSED" (the popup's close action), and runs
// until its standard input closes.
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/EventHandlers.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Services/Fakes/FakeServices.h"
#include "Platform/Web/WebFrontEnd.h"
#include "tests/Platform/Web/ScenePage.h"

namespace {

using namespace Kelvora::App;
using Platform::Testing::Json;
using Platform::Testing::Say;
using UI::AnchoredChild;

// Says which taps reached the popup's root: those on the popup that no control of it took.
class TapProbe final : public Platform::Component, public Platform::IPointerClickHandler {
 public:
  void OnPointerClick(const Platform::PointerEventData&) override { Say("POPUP_TAP"); }
};

}  // namespace

int main() {
  auto& engine = Platform::Engine::Instance();  // records this thread as the main thread
  Platform::Log::SetEcho(false);
  Platform::FakeServices services;
  services.display->SetSize(1080, 1920);
  UI::Popups::RegisterPopupTemplates();
  AppManager::SetScreens(std::make_shared<AppManager>());
  AppManager::SetPopups(std::make_shared<AppManager::PopupManager>());

  auto canvas = AnchoredChild("Canvas", nullptr, {0, 0}, {1, 1});
  canvas->AddComponent<Platform::Canvas>();
  canvas->AddComponent<Platform::GraphicRaycaster>();
  canvas->AddComponent<Platform::Image>()->SetColor({0.96F, 0.97F, 0.98F, 1.0F});
  auto beneath = AnchoredChild("Beneath", canvas, {0.1F, 0.3F}, {0.9F, 0.7F});
  beneath->AddComponent<Platform::Image>()->SetColor(UI::Palette::Accent);
  auto label = AnchoredChild("Label", beneath, {0, 0}, {1, 1})->AddComponent<UI::KVText>();
  label->SetColor(UI::Palette::Ink);
  label->SetText("Screen button");
  label->SetRaycastTarget(false);
  auto tapped = beneath->AddComponent<Platform::Button>()->OnClick().Subscribe([] { Say("SCREEN_TAP"); });

  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  popup->Initialize("Service Unavailable",
                    "The Kelvora service cannot be reached right now. Close this message to try again.",
                    [] { Say("CLOSED"); });
  popup->Owner()->AddComponent<TapProbe>();

  Platform::WebFrontEnd web;
  web.Start();
  const double frame = 1.0 / 60;
  engine.Tick(frame);
  web.AfterFrame();
  const auto rectOf = [](const std::shared_ptr<Platform::GameObject>& object) {
    return Json(object->GetComponent<Platform::RectTransform>()->ScreenRect());
  };
  Say("RECTS " + nlohmann::json{{"close", rectOf(popup->Owner()->FindChild("Close"))},
                                {"message", rectOf(popup->Owner()->FindChild("Message"))},
                                {"beneath", rectOf(beneath)}}
                     .dump());
  Say("ADDRESS " + web.Address());

  Platform::Testing::ServeUntilInputCloses(web, engine, frame);
  tapped.Reset();
  AppManager::Reset();
  Platform::Engine::Reset();
  return 0;
}

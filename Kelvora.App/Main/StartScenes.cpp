#include "Kelvora.App/Main/StartScenes.h"

#include <functional>
#include <memory>
#include <string>

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Services/ServiceLocator.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Main {
namespace {

using UI::AnchoredChild;

constexpr Platform::Color kBackground{0.96F, 0.97F, 0.98F, 1.0F};
constexpr Platform::Color kInk{0.1F, 0.12F, 0.16F, 1.0F};

// The start-up sequence of the intro screen.
class IntroScript final : public Platform::Component {
 protected:
  void Awake() override {
    // Subscribed before the scene-loaded event, so no delivery is missed.
    delivered_ = Platform::ServiceLocator::GetRemoteSettings()->Completed().Subscribe([this](bool fromService) {
      if (fromService) {
        fromService_.TrySetResult();
      } else {
        Settings::Update();
      }
    });
  }
  void Start() override { Platform::Forget(Run(fromService_.GetTask())); }

 private:
  // Static: the intro's objects go when Main loads, while this still runs.
  static Platform::Task<> Run(Platform::Task<> settingsFromService) {
    try {
      co_await settingsFromService;
      co_await AppManager::Initialize();
      // No co_await inside a condition or beside a temporary: this compiler mishandles both.
      const auto screens = AppManager::Screens();
      const bool stop = co_await screens->CheckForUpdateOrMaintenance();
      if (stop) co_return;
      // The remembered member is signed in; an outage shows the message and tries again.
      bool signedIn = false;
      std::function<Platform::Task<>()> autoSignIn = [&signedIn]() -> Platform::Task<> {
        auto signingIn = AppManager::Members()->AutoSignIn();
        signedIn = co_await std::move(signingIn);
      };
      auto step = AppManager::RunStartStep(std::move(autoSignIn));
      co_await std::move(step);
      if (signedIn) co_return;
      co_await screens->LoadScreen(ScreenName::Main);
    } catch (...) {
      Platform::Log::Exception(std::current_exception(), "Intro (start-up)");
    }
  }

  Platform::TaskCompletionSource<void> fromService_;
  Platform::Subscription delivered_;
};

// A full-screen canvas with a plain background.
std::shared_ptr<Platform::GameObject> ScreenCanvas() {
  auto canvas = AnchoredChild("Canvas", nullptr, {0, 0}, {1, 1});
  canvas->AddComponent<Platform::Canvas>();
  canvas->AddComponent<Platform::GraphicRaycaster>();
  canvas->AddComponent<Platform::Image>()->SetColor(kBackground);
  return canvas;
}

std::shared_ptr<UI::KVText> Label(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                  const std::string& text, float fontSize) {
  auto label = AnchoredChild(name, parent, {0.1F, 0.4F}, {0.9F, 0.6F})->AddComponent<UI::KVText>();
  label->SetFontSize(fontSize);
  label->SetColor(kInk);
  label->SetText(text);
  return label;
}

// A placeholder screen: the header titled with the screen's name, and the name in the middle.
void BuildPlaceholder(const std::string& title) {
  auto canvas = ScreenCanvas();
  auto header = UI::BuildScreenHeader(canvas, title);
  header->infoButton->Owner()->SetActive(false);  // no feature help without the catalogue
  header->Owner()->AddComponent<Platform::Image>()->SetColor(Settings::DefaultColor);
  header->titleText->SetFontSize(64);
  header->titleText->SetColor(Platform::Color{1, 1, 1, 1});
  Label("Body", canvas, title, 64);
}

}  // namespace

void RegisterStartScenes() {
  Platform::SceneManager::Register(std::string(IntroScene), [](Platform::Scene&) {
    auto canvas = ScreenCanvas();
    Label("Title", canvas, "Kelvora", 96);
    canvas->AddComponent<IntroScript>();
  });
  for (const auto screen : {ScreenName::Main, ScreenName::UpdateAvailable}) {
    Platform::SceneManager::Register(Platform::ToString(screen), [screen](Platform::Scene&) {
      BuildPlaceholder(TovixTools::Utils::ToStringSpaced(screen));
    });
  }
}

}  // namespace Kelvora::App::Main

// The content popups' and selection controls' scenes. "menu" and "menu-update": a screen label
// under the main menu, without and with an update available ("screen": the label); "date": a
// date-and-time field showing 2026-12-25 15:04 ("date"); "desc-readonly": a description popup
// opened with administrator rights by a member outside administrator mode ("short": its short
// field).
#include <memory>
#include <string>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Services/Fakes/FakeRemoteSettings.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"

namespace Kelvora::App::Testing {
namespace {

using UI::AnchoredChild;

// A described row with fixed texts.
class Described final : public Client::IDescribed {
 public:
  // Returns a reference to the member itself, so it shows a later SetShortDesc and is valid only
  // while this object lives. LongDesc works the same way.
  [[nodiscard]] const std::optional<std::string>& ShortDesc() const override { return short_; }
  void SetShortDesc(std::optional<std::string> value) override { short_ = std::move(value); }
  [[nodiscard]] const std::optional<std::string>& LongDesc() const override { return long_; }
  void SetLongDesc(std::optional<std::string> value) override { long_ = std::move(value); }

 private:
  std::optional<std::string> short_ = "Fixed text";
  std::optional<std::string> long_ = "More about it";
};

// Builds both menu scenes, which differ only in the two version numbers. The order matters: the
// remote values are set and delivered, the settings read them, and only then is the menu opened
// over the label.
void MenuOver(WidgetScene& scene, const char* latestVersion, const char* minVersion) {
  // Requires the registered remote settings to be the fake: for another implementation the cast
  // gives null, and the next line uses the result directly.
  const auto remote = std::dynamic_pointer_cast<Platform::FakeRemoteSettings>(Platform::ServiceLocator::GetRemoteSettings());
  remote->SetServiceValues({{"LatestVersion-Android", std::string(latestVersion)},
                            {"MinVersion-Android", std::string(minVersion)}});
  remote->Deliver(true);
  Settings::SetValues();
  // Runs the work queued for the main thread now instead of in a later frame, so it is done before
  // the menu is initialized.
  Platform::MainThreadQueue::Instance().Drain();
  const auto label = AnchoredChild("Label", scene.canvas, {0.1F, 0.02F}, {0.9F, 0.08F})->AddComponent<UI::KVText>();
  label->SetText("Screen beneath");
  label->SetColor({0.1F, 0.1F, 0.1F, 1});
  AppManager::Popups()->Show<UI::Popups::MenuPopupScript>()->Initialize();
  scene.Show("screen", label->Owner());
}

const WidgetSceneRegistrar menu("menu", [](WidgetScene& scene) { MenuOver(scene, "1.0", "1.0"); });
// The latest version is 2.0 while the minimum stays at 0.5, which makes an update available
// without raising the lowest accepted version. The scene above gives 1.0 for both.
const WidgetSceneRegistrar menuUpdate("menu-update", [](WidgetScene& scene) { MenuOver(scene, "2.0", "0.5"); });

const WidgetSceneRegistrar date("date", [](WidgetScene& scene) {
  const auto object = AnchoredChild("MeetingTime", scene.canvas, {0.05F, 0.8F}, {0.95F, 0.88F});
  // The object stays inactive while its parts are put together and is switched on only after the
  // field script is added. The script therefore first becomes active with the Text, Value and Pick
  // children, the input and the button in place.
  object->SetActive(false);
  const auto textObject = AnchoredChild("Text", object, {0, 0}, {0.8F, 1});
  textObject->AddComponent<Platform::Image>()->SetColor({1, 1, 1, 1});
  const auto input = textObject->AddComponent<Platform::InputField>();
  const auto shown = AnchoredChild("Value", textObject, {0, 0}, {1, 1})->AddComponent<UI::KVText>();
  shown->SetColor({0.1F, 0.1F, 0.1F, 1});
  shown->SetFontSize(22);
  // The input draws its text through this separate child, so the dark colour and the size of 22
  // set on it apply to the displayed date.
  input->SetTextComponent(shown);
  const auto pick = AnchoredChild("Pick", object, {0.82F, 0}, {1, 1});
  const auto button = pick->AddComponent<Platform::Button>();
  button->SetTargetGraphic(pick->AddComponent<Platform::Image>());
  const auto field = object->AddComponent<UI::DateAndTimeFieldScript>();
  object->SetActive(true);
  // Set after activation, when the field is complete. The zero offset makes this 15:04 UTC, and
  // the seconds are 0.
  field->SetValue(Platform::DateTimeOffset(Platform::DateTime(2026, 12, 25, 15, 4, 0), Platform::TimeSpan::Zero()));
  scene.Show("date", textObject);
});

const WidgetSceneRegistrar descReadOnly("desc-readonly", [](WidgetScene& scene) {
  // Administrator mode is switched off before the popup opens, while the popup below asks for
  // Admin edit rights. This mismatch is what makes the description read-only; with the mode on,
  // the scene would no longer show that case.
  scene.members->adminMode = false;
  const auto popup = AppManager::Popups()->Show<UI::Popups::DescPopupScript>();
  popup->Initialize("Help", "FieldID: 1, HelpID: 2", std::make_shared<Described>(), UI::Popups::EditRights::Admin);
  scene.Show("short", popup->shortDescField->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing

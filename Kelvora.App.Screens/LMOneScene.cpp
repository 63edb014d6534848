#include "Kelvora.App.Screens/LM/LMOneScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"

namespace Kelvora::App::Screens {

namespace {

constexpr Platform::Color kNoPhoto{0.78F, 0.8F, 0.84F, 1.0F};

// A date-and-time field: the shown text (not typed into) and the button that opens the pickers.
std::shared_ptr<UI::DateAndTimeFieldScript> BuildDateAndTimeField(const std::shared_ptr<Platform::GameObject>& parent,
                                                                  Platform::Vector2 min, Platform::Vector2 max) {
  const auto object = UI::AnchoredChild("dateTimeField", parent, min, max);
  object->SetActive(false);  // woken once its parts are there
  object->AddComponent<Platform::Image>()->SetColor(UI::Palette::Paper);
  const auto textObject = UI::AnchoredChild("Text", object, {0.03F, 0}, {0.75F, 1});
  const auto input = textObject->AddComponent<Platform::InputField>();
  const auto shown = textObject->AddComponent<UI::KVText>();
  shown->SetFontSize(26);
  shown->SetRaycastTarget(false);
  input->SetTextComponent(shown);
  BuildButton("Pick", object, {0.77F, 0.1F}, {0.98F, 0.9F}, "Pick");
  const auto field = object->AddComponent<UI::DateAndTimeFieldScript>();
  object->SetActive(true);
  return field;
}

}  // namespace

// LMOne
//   Canvas
//     Header                      its row's text is the title's format (the short name)
//     profileImage, nameText
//     taglineField                the invited role's tagline (read-only)
//     options                     the meeting's spheres
//     dateTimeField (Text, Pick)  date and time, picked in the device's pickers
//     timeZoneText                "Time zone: … (Currently …)"
//     locationField               the place
//     sendButton                  sends the proposal (shown while it is complete)
//     fieldsIncomplete            the hint shown instead
//     sendDisplayInfoField        the sent message's texts (its row's JSON value)
void BuildLMOneScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LMOne);
  auto script = screen.root->AddComponent<LM::LMOneScreenScript>();
  const auto& canvas = screen.canvas;

  const auto photo = UI::AnchoredChild("profileImage", canvas, {0.05F, 0.78F}, {0.27F, 0.88F});
  script->profileImage = photo->AddComponent<Platform::Image>();
  script->profileImage->SetColor(kNoPhoto);
  script->nameText = BuildLabel("nameText", canvas, {0.3F, 0.8F}, {0.95F, 0.88F}, "", 32);
  const auto tagline = UI::BuildInputField("taglineField", canvas, {0.05F, 0.71F}, {0.95F, 0.77F}, {.readOnly = true});
  script->taglineField =
      UI::AddMemInfoField<UI::MemInfoFieldScript>(tagline, {}, &UI::MemInfoFieldScript::DisplayTagLine, nullptr);
  script->options = UI::BuildSpheresPicker(canvas, {0.05F, 0.55F}, {0.95F, 0.69F});
  script->options->Owner()->SetName("options");

  script->dateTimeField = BuildDateAndTimeField(canvas, {0.05F, 0.45F}, {0.95F, 0.53F});
  script->timeZoneText = BuildLabel("timeZoneText", canvas, {0.05F, 0.39F}, {0.95F, 0.44F}, "", 24);
  script->locationField = UI::BuildInputField("locationField", canvas, {0.05F, 0.3F}, {0.95F, 0.37F});

  script->sendButton = BuildButton("sendButton", canvas, {0.05F, 0.18F}, {0.95F, 0.26F}, "Send");
  script->sendButton->Owner()->SetActive(false);
  script->fieldsIncomplete = BuildLabel("fieldsIncomplete", canvas, {0.05F, 0.18F}, {0.95F, 0.26F},
                                        "Choose the spheres, a date and a place.", 26)
                                 ->Owner();

  script->sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens

// ScreenParts: the pieces every screen's scene builder shares: the screen's root with its
// canvas and the header, labels, buttons and toggles, and the placeholder of a screen not yet
// built.
//
//   auto screen = BuildScreenRoot(ScreenName::SignIn);           // "SignIn/Canvas", "SignIn/Canvas/Header"
//   auto send = BuildButton("SendEmailButton", screen.canvas, {0.1F, 0.2F}, {0.9F, 0.28F}, "Send");
//   send->OnClick().AddListener(script, &RecoverPasswordScreenScript::OnSendEmailButtonClicked);
//
// The root is named after the screen and carries the screen's script; the header's title row
// carries a FieldScript, so the feature's title shows once the catalogue has it.
// Thread rule: main thread only (scene builders). Ownership: the trees belong to the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::Screens {

struct ScreenRoot {
  std::shared_ptr<Platform::GameObject> root;    // named after the screen
  std::shared_ptr<Platform::GameObject> canvas;  // "Canvas", full screen, with the background
  std::shared_ptr<UI::ScreenHeaderScript> header;
};

// The root, its canvas and the header titled with the screen's spaced name. With
// `titleFromCatalogue` the header's object carries a FieldScript, so its title row ("Header") of
// the screen's fields replaces that name (the screen then needs that row: the header's
// initialisation fails without it).
ScreenRoot BuildScreenRoot(ScreenName screen, bool titleFromCatalogue = true);
// The root and canvas without a header (the intro).
ScreenRoot BuildBareRoot(const std::string& name);

std::shared_ptr<UI::KVText> BuildLabel(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                       Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                       const std::string& text, float fontSize = 32);
// A coloured box with its label that takes the tap.
std::shared_ptr<Platform::Button> BuildButton(const std::string& name,
                                              const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const std::string& label);
// A check box with its label at its right ("<name>/Checkmark", "<name>/Label").
std::shared_ptr<Platform::Toggle> BuildToggle(const std::string& name,
                                              const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const std::string& label);

// Makes `view` scroll `content` up and down: the content hangs from the view's top, as tall as
// what it holds (a column of rows), and is clipped to the view, so rows past its bottom are
// reached by dragging or the wheel. Paths below the view stay as they were.
void MakeVerticalScroll(const std::shared_ptr<Platform::GameObject>& view,
                        const std::shared_ptr<Platform::GameObject>& content);

// Whether every field's row has arrived: then the tests that the row and the screen deferred are
// in, and the fields' validity may be judged again (a test joins without a verdict).
[[nodiscard]] bool FieldRowsArrived(const std::vector<std::shared_ptr<UI::KVInputField>>& fields);

}  // namespace Kelvora::App::Screens

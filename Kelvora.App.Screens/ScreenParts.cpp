/*
 * Assembles the common object tree of a screen and the widgets placed on it. BuildScreenRoot
 * extends BuildBareRoot with a header, and BuildButton and BuildToggle both get their text from
 * BuildLabel, so a change to the label's colour or hit handling reaches them as well. Positions
 * are anchor pairs, given as fractions of the parent's size with y counted from the bottom.
 * MakeVerticalScroll and FieldRowsArrived work on objects the caller has already built.
 */
#include "Kelvora.App.Screens/ScreenParts.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVToggle.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Screens {

using UI::AnchoredChild;

namespace {

constexpr Platform::Color kBackground{0.96F, 0.97F, 0.98F, 1.0F};

}  // namespace

// Leaves `header` null, so a caller that uses this directly must not dereference it. The canvas
// anchors (0,0) to (1,1) make it span the whole root.
ScreenRoot BuildBareRoot(const std::string& name) {
  ScreenRoot screen;
  screen.root = Platform::GameObject::Create(name);
  screen.canvas = AnchoredChild("Canvas", screen.root, {0, 0}, {1, 1});
  screen.canvas->AddComponent<Platform::Canvas>();
  screen.canvas->AddComponent<Platform::GraphicRaycaster>();
  screen.canvas->AddComponent<Platform::Image>()->SetColor(kBackground);
  return screen;
}

// One enum value gives two texts: the plain name becomes the root object's name, the spaced one
// the header's first title.
ScreenRoot BuildScreenRoot(ScreenName screenName, bool titleFromCatalogue) {
  auto screen = BuildBareRoot(Platform::ToString(screenName));
  screen.header = UI::BuildScreenHeader(screen.canvas, TovixTools::Utils::ToStringSpaced(screenName));
  // The script goes on the header's own object, the same one that carries the header component.
  if (titleFromCatalogue) screen.header->Owner()->AddComponent<UI::FieldScript>();
  screen.header->Owner()->AddComponent<Platform::Image>()->SetColor(Settings::DefaultColor);
  screen.header->titleText->SetFontSize(48);
  screen.header->titleText->SetColor(Platform::Color{1, 1, 1, 1});
  return screen;
}

std::shared_ptr<UI::KVText> BuildLabel(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                       Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                       const std::string& text, float fontSize) {
  auto label = AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<UI::KVText>();
  label->SetFontSize(fontSize);
  label->SetColor(UI::Palette::Ink);
  label->SetText(text);
  // A label lets pointer hits pass. On a button it covers the whole box, so the hit is left to the
  // box's image, which is the button's target graphic.
  label->SetRaycastTarget(false);
  return label;
}

std::shared_ptr<Platform::Button> BuildButton(const std::string& name,
                                              const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const std::string& label) {
  auto box = AnchoredChild(name, parent, anchorMin, anchorMax);
  auto image = box->AddComponent<Platform::Image>();
  image->SetColor(UI::Palette::Accent);
  BuildLabel("Label", box, {0, 0}, {1, 1}, label);
  auto button = box->AddComponent<Platform::Button>();
  button->SetTargetGraphic(image);
  return button;
}

// The toggle component sits on the row, with the box and the label as the row's children. The box
// ends at 0.12 of the row's width and the label starts at 0.15, which leaves a gap of 0.03.
std::shared_ptr<Platform::Toggle> BuildToggle(const std::string& name,
                                              const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const std::string& label) {
  auto row = AnchoredChild(name, parent, anchorMin, anchorMax);
  auto box = AnchoredChild("Box", row, {0, 0.1F}, {0.12F, 0.9F})->AddComponent<Platform::Image>();
  box->SetColor({0.8F, 0.8F, 0.8F, 1});
  // Anchored inside the box, not the row: 0.2 to 0.8 is 60% of the box, so about 0.072 of the
  // row's width (0.6 x 0.12).
  auto check = AnchoredChild("Checkmark", box->Owner(), {0.2F, 0.2F}, {0.8F, 0.8F})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  check->SetRaycastTarget(false);
  BuildLabel("Label", row, {0.15F, 0}, {1, 1}, label, 28);
  auto toggle = row->AddComponent<UI::KVToggle>();
  toggle->SetTargetGraphic(box);
  toggle->SetCheckGraphic(check);
  // Sets the starting state to off without telling listeners, after both graphics are in place.
  toggle->SetIsOnWithoutNotify(false);
  return toggle;
}

// One notch of the wheel moves a scrolled list by about one row.
constexpr float kScrollStep = 72;

// `content` must already have a RectTransform, since the result is used without a null check. Both
// y anchors and the pivot lie at the top edge, so when the content's height changes its top stays
// put and it grows downwards. For example, content 720 tall in a view 500 tall leaves 220 to
// scroll, just over three wheel notches of 72.
void MakeVerticalScroll(const std::shared_ptr<Platform::GameObject>& view,
                        const std::shared_ptr<Platform::GameObject>& content) {
  const auto rect = content->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5F, 1});
  rect->SetAnchoredPosition({0, 0});
  // With x anchors 0 and 1, a zero delta means exactly the view's width; the height starts at zero
  // and is left to the fitter below.
  rect->SetSizeDelta({0, 0});
  content->AddComponent<Platform::ContentSizeFitter>()->SetVerticalFit(Platform::FitMode::PreferredSize);
  const auto scroll = view->AddComponent<Platform::ScrollRect>();
  scroll->SetHorizontal(false);
  scroll->SetScrollSensitivity(kScrollStep);
  scroll->SetContent(rect);
}

// Null fields and fields without an owner are skipped, so they cannot hold the answer at false; an
// empty list gives true. One live field without its row is enough for false.
bool FieldRowsArrived(const std::vector<std::shared_ptr<UI::KVInputField>>& fields) {
  for (const auto& field : fields)
    if (field && field->Owner() && !field->DbField()) return false;
  return true;
}

}  // namespace Kelvora::App::Screens

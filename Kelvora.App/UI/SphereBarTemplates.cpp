/*
 * Builds the bars' object trees in code, in layers. BuildBar makes the row and content common to
 * all of them, BuildSphereBar adds the sphere controls, and the public builders fill the content
 * area for their kind of bar. BuildSphereBarTemplates works from the inside out, because each bar
 * stores a pointer to the template it will copy: member icon, then sub-bar, then main bar. Nothing
 * here calls Initialize, so a bar or its copy still has to be set up before use.
 */
#include "Kelvora.App/UI/SphereBarTemplates.h"

#include <utility>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"

namespace Kelvora::App::UI {

namespace {

// The preferred height that each bar's content area starts with, next to kBarHeight (64) for the
// row itself.
constexpr float kContentHeight = 160;
// Also the colour of a sphere bar without interest: SphereBarScript::Initialize reads it back from
// the image.
constexpr Platform::Color kBarColor{0.85f, 0.87f, 0.9f, 1};

// Each call makes its own texture and sprite, so the indicator's first sprite and openSprite are
// separate objects.
std::shared_ptr<Platform::Sprite> PlainSprite() {
  return Platform::Sprite::Create(std::make_shared<Platform::Texture>(2, 2));
}

// The bar object with its background, button, name and open indicator, and its content child.
template <typename TScript>
std::shared_ptr<TScript> BuildBar(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                  float nameLeft) {
  // The anchors share out the row's width from 0 to 1. On a sphere bar the symbol takes 0.02 to
  // 0.1, the name 0.12 to 0.7, the info button 0.72 to 0.78, the toggle 0.8 to 0.9 and the open
  // indicator 0.92 to 0.98. Widening one part means moving its neighbours.
  const auto bar = Platform::GameObject::Create(name, parent);
  bar->AddComponent<Platform::RectTransform>()->SetSizeDelta({0, kBarHeight});
  // The height is given twice: as the rectangle's own size and as the preferred height that a
  // parent layout group reads.
  bar->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kBarHeight);
  const auto background = bar->AddComponent<Platform::Image>();
  background->SetColor(kBarColor);
  bar->AddComponent<Platform::Button>()->SetTargetGraphic(background);
  const auto script = bar->AddComponent<TScript>();
  // Decided at compile time: a script type without a nameText field gets no text here and ignores
  // nameLeft. BuildOpenableBar adds its own.
  if constexpr (requires { script->nameText; }) {
    script->nameText = AnchoredChild("Name", bar, {nameLeft, 0}, {0.7f, 1})->template AddComponent<KVText>();
    script->nameText->SetFontSize(24);
    script->nameText->SetColor(Palette::Ink);
  }
  script->openImage = AnchoredChild("OpenImage", bar, {0.92f, 0.25f}, {0.98f, 0.75f})->template AddComponent<Platform::Image>();
  script->openImage->SetSprite(PlainSprite());
  script->openImage->SetColor(Palette::Ink);
  script->openSprite = PlainSprite();
  const auto content = Platform::GameObject::Create("ViewWindow", bar);
  script->viewWindow = content->template AddComponent<Platform::RectTransform>();
  content->template AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kContentHeight);
  return script;
}

template <typename TScript>
std::shared_ptr<TScript> BuildSphereBar(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent) {
  const auto script = BuildBar<TScript>(name, parent, 0.12f);
  // The type is spelled out because auto would make it depend on TScript, and the AddComponent
  // calls below would then need the template keyword.
  const std::shared_ptr<Platform::GameObject> bar = script->Owner();
  script->symbols.push_back(AnchoredChild("Symbol", bar, {0.02f, 0.1f}, {0.1f, 0.9f})->AddComponent<Platform::Image>());
  const std::shared_ptr<Platform::GameObject> info = AnchoredChild("Info", bar, {0.72f, 0.25f}, {0.78f, 0.75f});
  const auto infoImage = info->AddComponent<Platform::Image>();
  infoImage->SetColor(Palette::Accent);
  const auto infoButton = info->AddComponent<Platform::Button>();
  infoButton->SetTargetGraphic(infoImage);
  // Cast to the class that declares OnInfoClicked, so that the target and the member pointer name
  // the same type.
  infoButton->OnClick().AddListener(std::static_pointer_cast<SphereBarScript>(script), &SphereBarScript::OnInfoClicked);
  const std::shared_ptr<Platform::GameObject> toggleObject = AnchoredChild("Interested", bar, {0.8f, 0.2f}, {0.9f, 0.8f});
  // Both graphics fill the toggle's rectangle; ShowLook later leaves just one of them active.
  const auto off = AnchoredChild("Off", toggleObject, {0, 0}, {1, 1})->AddComponent<Platform::Image>();
  off->SetColor(Palette::Paper);
  const auto on = AnchoredChild("On", toggleObject, {0, 0}, {1, 1})->AddComponent<Platform::Image>();
  on->SetColor(Palette::Accent);
  script->interestedToggle = toggleObject->AddComponent<Platform::Toggle>();
  // SphereBarScript::Initialize takes the target graphic for the other look and the check graphic
  // for the interested one, so swapping these two would invert the display.
  script->interestedToggle->SetTargetGraphic(off);
  script->interestedToggle->SetCheckGraphic(on);
  return script;
}

}  // namespace

std::shared_ptr<OpenableBarScript> BuildOpenableBar(const std::string& name,
                                                    const std::shared_ptr<Platform::GameObject>& parent,
                                                    const std::string& label) {
  const auto script = BuildBar<OpenableBarScript>(name, parent, 0.04f);
  // With no info button or toggle in the row, the text may run to 0.9, just short of the indicator
  // at 0.92. The script keeps no pointer to it, so the label is set here.
  const auto text = AnchoredChild("Name", script->Owner(), {0.04f, 0}, {0.9f, 1})->AddComponent<KVText>();
  text->SetFontSize(24);
  text->SetColor(Palette::Ink);
  text->SetText(label);
  return script;
}

std::shared_ptr<SubSphereBarScript> BuildSubSphereBar(const std::shared_ptr<Platform::GameObject>& parent,
                                                      std::shared_ptr<PersonIcons::MemberIconScript> memberTemplate) {
  const auto script = BuildSphereBar<SubSphereBarScript>("SubSphereBar", parent);
  const auto content = script->viewWindow->Owner();
  const auto tiles = AnchoredChild("Content", content, {0, 0}, {1, 1});
  script->viewWindowContent = tiles->GetComponent<Platform::RectTransform>();
  const auto row = tiles->AddComponent<Platform::HorizontalLayoutGroup>();
  row->SetSpacing(8);
  // Without forced expansion a few tiles stay together instead of being spread over the full
  // width.
  row->SetChildForceExpandWidth(false);
  // A sibling of the tile row, not a child, so the layout group does not place the spinner among
  // the tiles.
  script->loadingImage = AnchoredChild("Loading", content, {0.45f, 0.35f}, {0.55f, 0.65f})->AddComponent<Platform::Image>();
  script->loadingImage->SetColor(Palette::Accent);
  script->profileViewTemplate = std::move(memberTemplate);
  return script;
}

std::shared_ptr<MainSphereBarScript> BuildMainSphereBar(const std::shared_ptr<Platform::GameObject>& parent,
                                                        std::shared_ptr<SubSphereBarScript> subTemplate) {
  const auto script = BuildSphereBar<MainSphereBarScript>("MainSphereBar", parent);
  const auto column = script->viewWindow->Owner()->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  // A closed sub-bar keeps its preferred height of 64 rather than taking a share of the spare
  // space.
  column->SetChildForceExpandHeight(false);
  script->subSphereBarTemplate = std::move(subTemplate);
  return script;
}

SphereBarTemplates BuildSphereBarTemplates(const std::shared_ptr<Platform::GameObject>& parent) {
  SphereBarTemplates templates;
  templates.holder = Platform::GameObject::Create("SphereBarTemplates", parent);
  templates.holder->AddComponent<Platform::RectTransform>();
  templates.memberIcon = PersonIcons::BuildMemberIcon(templates.holder);
  templates.subBar = BuildSubSphereBar(templates.holder, templates.memberIcon);
  templates.mainBar = BuildMainSphereBar(templates.holder, templates.subBar);
  // Hides the templates through their parent; the bars' own active flags are left alone.
  templates.holder->SetActive(false);
  return templates;
}

}  // namespace Kelvora::App::UI

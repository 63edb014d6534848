#include "Kelvora.App.Screens/LC/LCViewPendConnScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/RectTransform.h"

#include <string>

namespace Kelvora::App::Screens {

namespace {

constexpr float kCardHeight = 180;

// A card template named for its kind, so the list tells its cards apart.
std::shared_ptr<UI::LC::PendConnViewScript> CardTemplate(const std::shared_ptr<Platform::GameObject>& holder,
                                                         const std::string& name, UI::LC::PendConnViewVariant variant,
                                                         float height) {
  auto card = UI::LC::BuildPendConnView(holder, variant);
  const auto object = card->Owner();
  object->SetName(name);
  if (!object->GetComponent<Platform::RectTransform>()) object->AddComponent<Platform::RectTransform>();
  object->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(height);
  return card;
}

}  // namespace

// LCViewPendConn
//   Canvas
//     Header                      titled with the list's title
//     Body/contentTransform       the cards, in list order, each named as its template (Body
//                                 scrolls them)
//     noneMessage                 shown when the list is empty
//     screenField                 the titles and card texts (catalogue JSON)
//     cardTemplates/              the card templates (hidden): RequestCard, SuggestionCard,
//                                 OrgRequestCard, OrgSuggestionCard
void BuildLCViewPendConnScene(Platform::Scene&) {
  using UI::LC::PendConnViewVariant;
  auto screen = BuildScreenRoot(ScreenName::LCViewPendConn);
  auto script = screen.root->AddComponent<LC::LCViewPendConnScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  script->contentTransform = UI::LW::Base::BuildListPanel("contentTransform", body);
  MakeVerticalScroll(body, script->contentTransform);
  script->noneMessage =
      BuildLabel("noneMessage", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.6F}, "Nothing is pending.")->Owner();
  script->noneMessage->SetActive(false);
  script->screenField = UI::AnchoredChild("screenField", screen.canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
  const auto templates = UI::AnchoredChild("cardTemplates", screen.canvas, {0, 0}, {1, 0.2F});
  script->requestTemplate = CardTemplate(templates, "RequestCard", PendConnViewVariant::Request, kCardHeight);
  script->suggestionTemplate = CardTemplate(templates, "SuggestionCard", PendConnViewVariant::Suggestion, kCardHeight);
  script->orgRequestTemplate = CardTemplate(templates, "OrgRequestCard", PendConnViewVariant::RequestOrg,
                                           kCardHeight * 0.8F);
  script->orgSuggestionTemplate = CardTemplate(templates, "OrgSuggestionCard", PendConnViewVariant::SuggestionOrg,
                                              kCardHeight * 0.8F);
  templates->SetActive(false);
}

}  // namespace Kelvora::App::Screens

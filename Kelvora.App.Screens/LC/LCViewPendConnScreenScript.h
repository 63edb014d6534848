// LCViewPendConnScreenScript: the signed-in role's pending requests or suggestions, received or
// sent, one card each (scene LCViewPendConn). Arguments: [sentIn, requested], both bool and
// required; the return data is the same pair, so going back rebuilds the same list.
//
//   LoadScreen(ScreenName::LCViewPendConn, {true, true});    // the requests received
//
// A member's list holds one kind, in the order of the role's index rows; an organisation's
// list holds its requests and suggestions of that direction together, newest first (requested
// is ignored). The titles and card texts come from screenField's catalogue JSON
// (PendConnDisplayInfo). Cards are made one after another, each initialised before the next
// is copied; a failure ends the load with the cards made so far kept, and then neither the
// none message nor the title is set. The cards act on their own; the screen does not rebuild
// the list after an action.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LC/PendConnViewScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LC {

class LCViewPendConnScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::FieldScript> screenField;
  std::shared_ptr<Platform::GameObject> contentTransform;
  std::shared_ptr<Platform::GameObject> noneMessage;
  std::shared_ptr<UI::LC::PendConnViewScript> requestTemplate;
  std::shared_ptr<UI::LC::PendConnViewScript> suggestionTemplate;
  std::shared_ptr<UI::LC::PendConnViewScript> orgRequestTemplate;
  std::shared_ptr<UI::LC::PendConnViewScript> orgSuggestionTemplate;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  void OnDestroy() override {
    screenField.reset();
    contentTransform.reset();
    noneMessage.reset();
    requestTemplate.reset();
    suggestionTemplate.reset();
    orgRequestTemplate.reset();
    orgSuggestionTemplate.reset();
  }
};

}  // namespace Kelvora::App::Screens::LC

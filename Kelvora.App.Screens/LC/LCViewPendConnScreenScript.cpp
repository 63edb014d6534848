/*
 * Loads the pending connections into the scene: it reads the two arguments and the text catalogue,
 * fetches the rows of the chosen direction, copies one card per row from a template, then sets the
 * none message and the title. The signed-in role's membership picks the branch: an organisation
 * mixes both kinds by date, a member gets the one kind asked for. The coroutine can outlive its
 * screen, so it keeps a weak pointer, which NewCard checks again before each copy.
 */
#include "Kelvora.App.Screens/LC/LCViewPendConnScreenScript.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/PendConnDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::App::Screens::LC {

namespace {

using CardPtr = std::shared_ptr<UI::LC::PendConnViewScript>;
using Screen = LCViewPendConnScreenScript;

// A new card copied from the template into the list, or null when the screen has gone.
CardPtr NewCard(const std::weak_ptr<Screen>& self, CardPtr Screen::*templateField) {
  // The lock lasts for this call alone, so the caller holds no strong pointer to the screen while
  // it awaits a card. The member pointer lets one helper serve all four templates.
  const auto screen = self.lock();
  if (!screen || !screen->Exists() || !screen->contentTransform) return nullptr;
  return UI::CloneTemplate((*screen).*templateField, screen->contentTransform);
}

}  // namespace

Platform::Task<> LCViewPendConnScreenScript::OnScreenLoaded(const Data::Args& data) {
  // Both flags are taken before the first co_await: the coroutine frame keeps this parameter as a
  // reference, and the caller's Args may be gone after a suspension.
  const bool sentIn = Extensions::Extract<bool>(data, 0);
  const bool requested = Extensions::Extract<bool>(data, 1);
  const std::weak_ptr<Screen> self = std::static_pointer_cast<Screen>(shared_from_this());

  auto reading = screenField->GetField();
  const auto field = co_await std::move(reading);
  // Owner() below goes through this, which is valid after the wait only if the screen still lives.
  if (self.expired()) co_return;
  const auto texts = field->GetJsonValue<Data::PendConnDisplayInfo>();
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
      [sentIn, requested]() -> std::vector<Data::Arg> { return {sentIn, requested}; });

  const auto members = AppManager::Members();
  const auto role = members->Current();
  const auto membership = Extensions::GetMembership(*members->CurrentData());
  // A role with no membership is handled as a member, not as an organisation.
  const bool org = membership && membership->IsOrg();
  std::optional<std::string> title;
  bool empty = true;

  if (org) {
    title = sentIn ? texts.TitleOrgIn : texts.TitleOrgOut;
    auto readingRequests = sentIn ? Extensions::GetReqIn(*role) : Extensions::GetReqOut(*role);
    const auto requests = co_await std::move(readingRequests);
    auto readingSuggestions = sentIn ? Extensions::GetSugIn(*role) : Extensions::GetSugOut(*role);
    const auto suggestions = co_await std::move(readingSuggestions);
    // Dates are kept beside the cards because the loops append all requests before the
    // suggestions, so creation order is not date order.
    std::vector<std::pair<Platform::DateTime, CardPtr>> made;
    for (const auto& request : requests) {
      const auto card = NewCard(self, &Screen::orgRequestTemplate);
      if (!card) co_return;
      auto init = card->Initialize(texts, request, sentIn, true);
      co_await std::move(init);
      made.emplace_back(request->DateSent(), card);
    }
    for (const auto& suggestion : suggestions) {
      const auto card = NewCard(self, &Screen::orgSuggestionTemplate);
      if (!card) co_return;
      auto init = card->Initialize(texts, suggestion, sentIn, true);
      co_await std::move(init);
      made.emplace_back(suggestion->DateSent(), card);
    }
    if (self.expired()) co_return;
    // Oldest first, each moved to the top: the newest ends first.
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Requests dated 3 and 7 and a suggestion dated 5 are sorted to 3, 5, 7; moving each to index
    // 0 in turn leaves 7, 5, 3 from the top. On equal dates the stable sort keeps the request
    // first, so the suggestion ends above it.
    for (const auto& [date, card] : made) {
      if (card->Exists()) card->Owner()->SetSiblingIndex(0);
    }
    empty = made.empty();
  } else if (requested) {
    title = sentIn ? texts.TitleReqIn : texts.TitleReqOut;
    auto readingRequests = sentIn ? Extensions::GetReqIn(*role) : Extensions::GetReqOut(*role);
    const auto requests = co_await std::move(readingRequests);
    for (const auto& request : requests) {
      const auto card = NewCard(self, &Screen::requestTemplate);
      if (!card) co_return;
      auto init = card->Initialize(texts, request, sentIn, false);
      co_await std::move(init);
    }
    empty = requests.empty();
  } else {
    title = sentIn ? texts.TitleSugIn : texts.TitleSugOut;
    auto readingSuggestions = sentIn ? Extensions::GetSugIn(*role) : Extensions::GetSugOut(*role);
    const auto suggestions = co_await std::move(readingSuggestions);
    for (const auto& suggestion : suggestions) {
      const auto card = NewCard(self, &Screen::suggestionTemplate);
      if (!card) co_return;
      auto init = card->Initialize(texts, suggestion, sentIn, false);
      co_await std::move(init);
    }
    empty = suggestions.empty();
  }

  // The title is set through the shared screen manager, so a screen that left during the last wait
  // must stop here or it would overwrite another screen's title.
  const auto screen = self.lock();
  if (!screen || !screen->Exists()) co_return;
  if (screen->noneMessage) screen->noneMessage->SetActive(empty);
  AppManager::Screens()->SetScreenTitle(title.value_or(""), true);
}

}  // namespace Kelvora::App::Screens::LC

/*
 * Fills seven counters once, when the screen loads, and turns button taps into screen loads. The
 * numbers come from the lists of the current role through ActiveCount, so the load never has to
 * wait, and nothing here refreshes them until the screen is loaded again. The button handlers
 * share no state with the counters: they pass a screen name, and for pending connections two
 * flags, to one helper that starts the load.
 */
#include "Kelvora.App.Screens/LC/LCHomeScreenScript.h"

#include <string>
#include <vector>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

namespace {

// A text the scene leaves unset is skipped, so one missing counter does not stop the others.
void Show(const std::shared_ptr<UI::KVText>& text, std::int32_t count) {
  if (text) text->SetText(std::to_string(count));
}

// Starts the load and returns at once, because the click handlers are plain functions that cannot
// await it.
void Load(ScreenName screen, std::vector<Data::Arg> args = {}) {
  Platform::Forget(AppManager::Screens()->LoadScreen(screen, std::move(args)));
}

}  // namespace

Platform::Task<> LCHomeScreenScript::OnScreenLoaded(const Data::Args&) {
  const auto role = AppManager::Members()->Current();
  const auto requestsIn = role->MemRequestedConnectionInList()->ActiveCount();
  const auto suggestionsIn = role->MemSuggestedConnectionInList()->ActiveCount();
  Show(requestedInNumberText, requestsIn);
  Show(requestedOutNumberText, role->MemRequestedConnectionOutList()->ActiveCount());
  Show(suggestedInNumberText, suggestionsIn);
  Show(suggestedOutNumberText, role->MemSuggestedConnectionOutList()->ActiveCount());
  // Sums the two counts read above: 3 requests and 2 suggestions show as 5.
  Show(joinRequestNumberText, requestsIn + suggestionsIn);
  Show(sphereNumberText, role->MemberSpheresList()->ActiveCount());
  Show(affiliateNumberText, role->MemberConnectionsList()->ActiveCount());
  co_return;
}

void LCHomeScreenScript::OnSomeoneClicked() { Load(ScreenName::LCSomeone); }
void LCHomeScreenScript::OnTwoPeopleClicked() { Load(ScreenName::LCTwo); }
void LCHomeScreenScript::OnFindOrgsClicked() { Load(ScreenName::LCFindOrgs); }
// The first flag picks incoming over outgoing, the second requests over suggestions, so the four
// combinations match the four pending counters.
void LCHomeScreenScript::OnRequestedInClicked() { Load(ScreenName::LCViewPendConn, {true, true}); }
void LCHomeScreenScript::OnRequestedOutClicked() { Load(ScreenName::LCViewPendConn, {false, true}); }
void LCHomeScreenScript::OnSuggestedInClicked() { Load(ScreenName::LCViewPendConn, {true, false}); }
void LCHomeScreenScript::OnSuggestedOutClicked() { Load(ScreenName::LCViewPendConn, {false, false}); }
void LCHomeScreenScript::OnJoinRequestsClicked() { Load(ScreenName::LCViewPendConn, {true, true}); }
void LCHomeScreenScript::OnExpandSpheresClicked() { Load(ScreenName::LCExpandSpheres); }
void LCHomeScreenScript::OnManageAffiliatesClicked() { Load(ScreenName::LCManageAffiliates); }

}  // namespace Kelvora::App::Screens::LC

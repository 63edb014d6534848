/*
 * Builds the home menu: a column of ten buttons, seven of them with a count beside them. A table
 * pairs each button with its handler and, where there is one, the script field for its count; a
 * single loop then lays out the rows and wires them. The scene creates the count labels at "0" and
 * stores them in the script's fields.
 */
#include "Kelvora.App.Screens/LC/LCHomeScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"

namespace Kelvora::App::Screens {

namespace {

// The handler and counter are pointers to members, so the table names no object; the loop applies
// them to the one script built for the scene.
struct Task {
  const char* button;
  const char* label;
  void (LC::LCHomeScreenScript::*handler)();
  std::shared_ptr<UI::KVText> LC::LCHomeScreenScript::*counter;  // null: no counter beside it
};

}  // namespace

// LCHome
//   Canvas
//     Header
//     <task>Button (Label) and, beside the counted ones, <counter> (a KVText):
//       someoneButton, twoPeopleButton, findOrgsButton,
//       requestedInButton/requestedInNumberText, requestedOutButton/requestedOutNumberText,
//       suggestedInButton/suggestedInNumberText, suggestedOutButton/suggestedOutNumberText,
//       joinRequestsButton/joinRequestNumberText, expandSpheresButton/sphereNumberText,
//       manageAffiliatesButton/affiliateNumberText
void BuildLCHomeScene(Platform::Scene&) {
  using S = LC::LCHomeScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LCHome);
  auto script = screen.root->AddComponent<S>();
  const Task tasks[] = {
      {"someoneButton", "Connect With Someone", &S::OnSomeoneClicked, nullptr},
      {"twoPeopleButton", "Connect Two People", &S::OnTwoPeopleClicked, nullptr},
      {"findOrgsButton", "Find Organisations", &S::OnFindOrgsClicked, nullptr},
      {"requestedInButton", "Requests Received", &S::OnRequestedInClicked, &S::requestedInNumberText},
      {"requestedOutButton", "Requests Sent", &S::OnRequestedOutClicked, &S::requestedOutNumberText},
      {"suggestedInButton", "Suggestions Received", &S::OnSuggestedInClicked, &S::suggestedInNumberText},
      {"suggestedOutButton", "Suggestions Sent", &S::OnSuggestedOutClicked, &S::suggestedOutNumberText},
      {"joinRequestsButton", "Join Requests", &S::OnJoinRequestsClicked, &S::joinRequestNumberText},
      {"expandSpheresButton", "Expand Spheres", &S::OnExpandSpheresClicked, &S::sphereNumberText},
      {"manageAffiliatesButton", "Manage Affiliates", &S::OnManageAffiliatesClicked, &S::affiliateNumberText},
  };
  // Matched to tasks by position, so both arrays must keep the same order and length. The first
  // three are null because those tasks have no counter and the loop does not read their names.
  const char* counterNames[] = {nullptr, nullptr, nullptr, "requestedInNumberText", "requestedOutNumberText",
                                "suggestedInNumberText", "suggestedOutNumberText", "joinRequestNumberText",
                                "sphereNumberText", "affiliateNumberText"};
  constexpr float top = 0.86F;
  constexpr float step = 0.078F;
  // The bound is written apart from the arrays, so a new row needs it raised as well as an entry
  // in both.
  for (int i = 0; i < 10; ++i) {
    const float high = top - static_cast<float>(i) * step;
    // Each button is 0.068 high with a gap of 0.01 below. Row 0 spans 0.792 to 0.86 and row 9
    // spans 0.09 to 0.158; an eleventh row would still fit, from 0.012 to 0.08, but a twelfth
    // would run below the canvas.
    const float low = high - step + 0.01F;
    auto button = BuildButton(tasks[i].button, screen.canvas, {0.05F, low}, {0.78F, high}, tasks[i].label);
    button->OnClick().AddListener(script, tasks[i].handler);
    if (tasks[i].counter) {
      (*script).*(tasks[i].counter) = BuildLabel(counterNames[i], screen.canvas, {0.8F, low}, {0.95F, high}, "0");
    }
  }
}

}  // namespace Kelvora::App::Screens

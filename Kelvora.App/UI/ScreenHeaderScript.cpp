/*
 * Runs the bar across the top of a screen: title, back, help, update, running activity and profile
 * menu. BuildScreenHeader makes a default bar whose back and profile buttons are still disabled;
 * Initialize then wires the controls from app-wide state reached through AppManager and Settings,
 * and ends by starting a routine that reveals the activity button if there is an activity to show.
 * The click subscriptions live in members, so a repeated Initialize replaces a handler instead of
 * adding a second one. The title is kept in title_ as well as in the text, because the help popup
 * uses it as its heading.
 */
#include "Kelvora.App/UI/ScreenHeaderScript.h"

#include <algorithm>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI {
namespace {

// A null component, or one without an owner, is skipped, so callers can pass scene references that
// were left unset.
void SetShown(const std::shared_ptr<Platform::Component>& component, bool shown) {
  if (const auto owner = component ? component->Owner() : nullptr) owner->SetActive(shown);
}

// Asks for the state in the hierarchy: a button that is active itself but sits under an inactive
// parent counts as hidden, as does a null one.
bool IsShown(const std::shared_ptr<Platform::Component>& component) {
  const auto owner = component ? component->Owner() : nullptr;
  return owner && owner->ActiveInHierarchy();
}

}  // namespace

// Tells whether the button can be seen, not whether it works: after Initialize(false) a visible
// but disabled button still gives true.
bool ScreenHeaderScript::HasBackButton() const { return IsShown(backButton); }

Platform::Task<> ScreenHeaderScript::Initialize(bool canGoBack) {
  // Held across the wait for the title's row: the screen may be left meanwhile, and then the
  // header is destroyed and nothing of it is touched.
  const auto self = std::static_pointer_cast<ScreenHeaderScript>(shared_from_this());
  // Hidden before the first wait, so it cannot be seen while the title loads; ActivityRoutine
  // shows it again.
  SetShown(activityButton, false);

  // Without a database manager (start-up stopped) the scene's own title stays.
  const auto fieldScript = GetComponent<FieldScript>();
  if (fieldScript && AppManager::HasDatabase()) {
    auto row = fieldScript->GetField();
    auto field = co_await std::move(row);
    // self keeps the memory alive but not the scene object, so this test has to come before the
    // first write to a member.
    if (!self->Exists()) co_return;
    Field = std::move(field);
    // A missing row or value gives an empty title, which also replaces the text set in the scene.
    SetTitleText(Field ? Field->Value1().value_or("") : std::string());
  } else if (titleText) {
    // Copied because a header with a database but no FieldScript still offers help, and the popup
    // needs a heading.
    title_ = titleText->GetText();
  }

  if (backButton) {
    backButton->SetInteractable(canGoBack);
    // Reset even when going back is not allowed, so a handler from an earlier call does not
    // survive.
    backClick_.Reset();
    if (canGoBack)
      backClick_ = backButton->OnClick().Subscribe([] { Platform::Forget(AppManager::Screens()->GoBack()); });
  }

  // The feature help reads the catalogue: without a database manager (start-up stopped) the
  // button stays but does nothing.
  infoClick_.Reset();
  if (IsShown(infoButton)) {
    const bool hasHelp = AppManager::HasDatabase();
    infoButton->SetInteractable(hasHelp);
    // title_ is read at the tap, so a title changed later through SetTitleText is the one shown.
    if (hasHelp) infoClick_ = infoButton->OnClick().Subscribe([this] { Platform::Forget(ShowFeatureHelp(title_)); });
  }

  updateClick_.Reset();
  if (Settings::UpdateNeed() == UpdateNeed::Available) {
    if (updateButton)
      updateClick_ = updateButton->OnClick().Subscribe(
          [] { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::UpdateAvailable)); });
  } else {
    SetShown(updateButton, false);
  }

  const auto screen = AppManager::Screens()->CurrentScreen();
  const bool noFooter = std::ranges::find(Settings::NoFooterScreens, screen) != Settings::NoFooterScreens.end();
  // On these screens, or with nobody signed in, setup ends here: the profile is not wired, and the
  // activity button stays hidden because its routine is not started.
  if (noFooter || !AppManager::Members()->SignedIn()) {
    for (const auto& item : menuObjects)
      if (item) item->SetActive(false);
    co_return;
  }
  if (profileImage) {
    Extensions::GetPhoto(AppManager::Members()->Current(), profileImage);
    profileClick_.Reset();
    if (const auto profileButton = profileImage->GetComponent<Platform::Button>()) {
      profileClick_ = profileButton->OnClick().Subscribe(
          [] { AppManager::Popups()->Show<Popups::MenuPopupScript>()->Initialize(); });
      // Taps count from here: before, the button had nothing to open.
      profileButton->SetInteractable(true);
    }
  }
  // Not awaited: Initialize completes while the routine is still waiting for loading to end.
  StartRoutine(ActivityRoutine());
}

// Two reads in sequence, since the feature of the current screen supplies the code of the help
// row. The title is taken by value so that it outlasts both waits. A feature 12 named Roles with
// help code 40 gives "FeatureID: 12 (Roles), HelpID: 40"; without a name the brackets are empty.
Platform::Task<> ScreenHeaderScript::ShowFeatureHelp(std::string title) {
  const auto database = AppManager::Database();
  const auto feature = co_await database->GetFeature(AppManager::Screens()->CurrentScreen());
  const auto help = co_await database->Client()->GetRow<Client::Tables::DbHelpMaster>(feature->HelpCode(), true);
  AppManager::Popups()->Show<Popups::DescPopupScript>()->Initialize(
      title,
      Platform::Format("FeatureID: {0} ({1}), HelpID: {2}", feature->ID(), feature->Name().value_or(""),
                       feature->HelpCode()),
      help, Popups::EditRights::Admin);
}

Platform::Routine ScreenHeaderScript::ActivityRoutine() {
  // Gives the load handlers a frame to raise the loading indicator; tested at once, it could still
  // be down and the wait below would end too early.
  co_await Platform::NextFrame{};
  // The screen's own load handlers run under the loading indicator.
  co_await Platform::WaitUntil([] { return !AppManager::Popups()->IsLoading(); });
  const auto projects = AppManager::Projects();
  // Leaves before ShowLoading, so no indicator appears when there is no current task.
  if (!projects->CurrentActivityTask()) co_return;
  const auto activity = co_await AppManager::Popups()->ShowLoading(projects->GetCurrentActivity(), true);
  // A task whose activity was posted or cancelled names none until the next refresh.
  if (!activity || !activityButton) co_return;
  SetShown(activityButton, true);
  if (const auto duration = activityButton->GetComponentInChildren<KVText>(true)) {
    // The update holds the text weakly, so it does not keep the text alive and does nothing once
    // the text is gone.
    AppManager::AddOnMinuteUpdate(duration, [text = std::weak_ptr<KVText>(duration), activity] {
      if (const auto shown = text.lock()) shown->SetText(Extensions::GetDurationString(*activity));
    });
  }
  activityClick_ = activityButton->OnClick().Subscribe([activity] {
    Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWEnterActivity, {activity->DbParent(), activity}));
  });
}

// title_ is set even when the header has no text object.
void ScreenHeaderScript::SetTitleText(const std::string& value) {
  title_ = value;
  if (titleText) titleText->SetText(value);
}

namespace {

// A header button drawn as a coloured box with a text; the box takes the tap.
std::shared_ptr<Platform::Button> HeaderButton(const std::string& name,
                                               const std::shared_ptr<Platform::GameObject>& header, float from,
                                               float to, const std::string& textName, const std::string& label) {
  const auto box = AnchoredChild(name, header, {from, 0.1f}, {to, 0.9f});
  box->AddComponent<Platform::Image>()->SetColor(Palette::Accent);
  const auto text = AnchoredChild(textName, box, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetColor(Palette::Ink);
  text->SetFontSize(28);
  text->SetText(label);
  text->SetRaycastTarget(false);
  return box->AddComponent<Platform::Button>();
}

}  // namespace

// Initialize must still be called on the result. The header takes the top tenth of the parent: in
// one 1000 high it is 100 high, and its buttons, anchored from 0.1 to 0.9, are 80 high.
std::shared_ptr<ScreenHeaderScript> BuildScreenHeader(const std::shared_ptr<Platform::GameObject>& parent,
                                                      const std::string& title) {
  auto header = AnchoredChild("Header", parent, {0, 0.9f}, {1, 1});
  auto script = header->AddComponent<ScreenHeaderScript>();
  script->backButton = HeaderButton("Back", header, 0.01f, 0.11f, "Label", "Back");
  script->backButton->SetInteractable(false);  // Initialize decides, once Back is wired
  script->titleText = AnchoredChild("Title", header, {0.12f, 0}, {0.5f, 1})->AddComponent<KVText>();
  // Written straight to the text, so title_ stays empty until Initialize copies it or loads
  // another title.
  script->titleText->SetText(title);
  script->infoButton = HeaderButton("Info", header, 0.51f, 0.59f, "Label", "?");
  script->updateButton = HeaderButton("Update", header, 0.6f, 0.69f, "Label", "Update");
  // The label starts empty; ActivityRoutine finds this text among the button's children and has it
  // filled with the duration.
  script->activityButton = HeaderButton("Activity", header, 0.7f, 0.87f, "Duration", "");
  const auto profile = AnchoredChild("Profile", header, {0.88f, 0}, {1, 1});
  script->profileImage = profile->AddComponent<Platform::Image>();
  // Takes taps once Initialize has wired the menu to it.
  profile->AddComponent<Platform::Button>()->SetInteractable(false);
  script->menuObjects = {profile};
  return script;
}

}  // namespace Kelvora::App::UI

/*
 * Edits a pending connection: the why text and an optional reason go straight into the row held in
 * connection_, beside the inherited sphere pickers. When an edit of the text ends, the field is
 * validated again; its hashtag test collects the spheres the text names, and ApplyWhySpheres
 * presets and locks the dropdowns to match. BuildConnectionDataForm has to create the controls
 * before Initialize subscribes to them. Callbacks and coroutines hold the form weakly and check
 * that it still exists before using it.
 */
#include "Kelvora.App/UI/ConnectionDataScript.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

namespace {

using Client::Tables::DbSphereCategories;
using Client::Tables::DbSphereMaster;

bool IsPrimary(const DbSphereMaster& sphere) {
  return sphere.SphereCategory() == static_cast<std::int32_t>(DbSphereCategories::Keys::Primary);
}

// Duplicates are judged by RowID, and the first one met keeps its place. That order matters:
// ApplyWhySpheres selects the first primary sphere in the list.
void AddOnce(std::vector<std::shared_ptr<DbSphereMaster>>& spheres, std::shared_ptr<DbSphereMaster> sphere) {
  const auto id = sphere->RowID();
  if (std::none_of(spheres.begin(), spheres.end(), [id](const auto& held) { return held->RowID() == id; }))
    spheres.push_back(std::move(sphere));
}

// The placeholder becomes option 0, so options added later start at 1 and value 0 means that
// nothing has been chosen.
std::shared_ptr<KVDropdown> BuildPlaceholderDropdown(const std::string& name,
                                                     const std::shared_ptr<Platform::GameObject>& parent,
                                                     Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                                     const std::string& placeholder) {
  const auto object = AnchoredChild(name, parent, anchorMin, anchorMax);
  const auto background = object->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = AnchoredChild("Caption", object, {0.03f, 0}, {0.97f, 1})->AddComponent<KVText>();
  caption->SetColor({0.1f, 0.1f, 0.1f, 1});
  caption->SetRaycastTarget(false);
  const auto dropdown = object->AddComponent<KVDropdown>();
  dropdown->SetTargetGraphic(background);
  dropdown->SetCaptionText(caption);
  dropdown->AddOptions({placeholder});
  dropdown->RefreshShownValue();
  return dropdown;
}

}  // namespace

void ConnectionDataScript::Initialize(DataPtr data) {
  // A null row fails this cast too, and the throw comes before any member changes. connection_ is
  // then stored ahead of the base Initialize, because UpdateFieldsFromData dereferences it.
  auto connection = std::dynamic_pointer_cast<Client::IDbPendConnection>(data);
  if (!connection)
    throw Platform::InvalidCastException("The connection data form is bound to a row that is not a pending connection.");
  connection_ = std::move(connection);
  SpheresPickerScript::Initialize(std::move(data));

  // The form's own fields and tokens keep these handlers, so capturing a shared_ptr would form a
  // cycle that keeps the form alive. With a weak_ptr, a call arriving after the form is gone does
  // nothing.
  std::weak_ptr<ConnectionDataScript> self = std::static_pointer_cast<ConnectionDataScript>(shared_from_this());
  // The why field's own limits are known only once its row has arrived.
  whyConnectField->CallWhenLimitsSet([self] {
    const auto form = self.lock();
    if (!form) return;
    auto& limits = Settings::PendConnectionLimits();
    limits.ShortMinChars = form->whyConnectField->MinCharacters();
    limits.ShortMaxChars = form->whyConnectField->CharacterLimit();
  });

  tokens_->push_back(whyConnectField->OnValidityChanged().Subscribe([self](bool) {
    if (const auto form = self.lock()) form->UpdateOnChange();
  }));
  tokens_->push_back(whyConnectField->OnChangedPostVal().Subscribe([self](const std::string& text) {
    if (const auto form = self.lock()) form->connection_->SetWhyConnect(text);
  }));
  tokens_->push_back(whyConnectField->OnEndEdit().Subscribe([self](const std::string&) {
    if (const auto form = self.lock()) form->Revalidate();
  }));
  TovixTools::Widgets::AsyncValidityTest hashtags = [self](const std::string& text) { return HashtagTest(self, text); };
  whyConnectField->AddAlertedManualValidityTest(std::move(hashtags), KVInputField::DbKey::InvalidAlert);

  if (reasonDropdown) {
    reasonDropdown->AddOptions(Settings::ReasonOptions());
    reasonDropdown->RefreshShownValue();
    reasonDropdown->InvalidateOnDefault([self](int value) {
      const auto form = self.lock();
      if (!form) return;
      // The value indexes Reasons directly, so position 0, the placeholder, stores Reasons[0]. A
      // value outside the list leaves the stored reason alone, though UpdateOnChange still runs.
      if (value >= 0 && static_cast<std::size_t>(value) < Settings::Reasons.size())
        form->connection_->SetReason(static_cast<std::int32_t>(Settings::Reasons[static_cast<std::size_t>(value)]));
      form->UpdateOnChange();
    });
  }

  if (additionalDetailsButton) {
    tokens_->push_back(additionalDetailsButton->OnClick().Subscribe([self] { Platform::Forget(ShowAdditionalDetails(self)); }));
  }

  UpdateOnChange();
}

void ConnectionDataScript::UpdateFieldsFromData() {
  whyConnectField->SetText(connection_->WhyConnect().value_or(""));
  if (reasonDropdown) {
    const auto reason = connection_->Reason();
    // A reason equal to Reasons[2] gives position 2. An unlisted one gives Reasons.size(), which
    // is no entry, and falls back to 0.
    const auto found = std::find_if(Settings::Reasons.begin(), Settings::Reasons.end(),
                                    [reason](auto key) { return static_cast<std::int32_t>(key) == reason; });
    int position = static_cast<int>(found - Settings::Reasons.begin());
    if (found == Settings::Reasons.end()) {
      // Stored here too: the placeholder may be shown already, and then no change is raised.
      connection_->SetReason(static_cast<std::int32_t>(Settings::Reasons[0]));
      position = 0;
    }
    reasonDropdown->SetValue(position);
  }
  SpheresPickerScript::UpdateFieldsFromData();
}

// A form built without a reason dropdown counts that part as valid; otherwise it could never be
// complete.
bool ConnectionDataScript::GetIsComplete() {
  return SpheresPickerScript::GetIsComplete() && whyConnectField->IsValid() &&
         (!reasonDropdown || reasonDropdown->IsValid());
}

void ConnectionDataScript::Revalidate() { Platform::Forget(whyConnectField->UpdateValidity()); }

// Static, with both parameters by value: the coroutine frame owns its copies across the awaits and
// does not depend on the form or the caller's string staying alive.
Platform::Task<bool> ConnectionDataScript::HashtagTest(std::weak_ptr<ConnectionDataScript> self, std::string text) {
  std::uint64_t run = 0;
  if (const auto form = self.lock())
    run = ++form->hashtagRuns_;
  else
    co_return false;
  // Tells whether this run may still touch the form. If text A takes run 1 and text B takes run 2
  // while A waits, A resumes to find hashtagRuns_ at 2 and stops, so its older spheres cannot
  // replace B's.
  const auto overtaken = [&self, run] {
    const auto form = self.lock();
    return !form || form->hashtagRuns_ != run || !form->Owner() || form->Owner()->IsDestroyRequested();
  };

  std::vector<SpherePtr> found;
  for (const auto& hashtag : Utilities::GetHashtags(text)) {
    auto lookup = AppManager::Database()->GetHashtagOrDefault(hashtag);
    const auto row = co_await std::move(lookup);
    // A newer text is being tested: its run decides; this one's verdict is dropped by the field.
    if (overtaken()) co_return false;
    // An unknown hashtag is ignored rather than making the text invalid.
    if (!row) continue;
    const auto spheres = AppManager::Spheres();
    for (const auto id : row->SphereList()->Snapshot()) {
      SpherePtr sphere;
      try {
        sphere = spheres->Item(id);
      } catch (const Platform::KeyNotFoundException&) {
        Platform::Log::Warning(Platform::Format("The hashtag {0} names the sphere {1}, which the sphere graph lacks; it is skipped.",
                                                hashtag, id));
        continue;
      }
      // Parents go in as well, so a hashtag naming only a sub-sphere also brings the main sphere
      // it belongs under. Two sub-spheres with the same parent add that parent once.
      for (auto& parent : spheres->GetParentSpheres(id)) AddOnce(found, std::move(parent));
      AddOnce(found, std::move(sphere));
    }
  }
  // A text without hashtags never reaches the check inside the loop. The lock below is used
  // without a null test because no await separates it from this one.
  if (overtaken()) co_return false;
  const auto form = self.lock();
  form->whySpheres = std::move(found);
  co_return form->ApplyWhySpheres();
}

// Presets the dropdowns from whySpheres. With one primary at index 2 and one sub-sphere, the main
// dropdown is locked at 1 + 2 = 3, past its placeholder, and the sub-sphere is ticked. Two
// primaries select the first and return false, which fails the hashtag test.
bool ConnectionDataScript::ApplyWhySpheres() {
  std::vector<SpherePtr> primaries;
  std::set<std::string> others;
  for (const auto& sphere : whySpheres) {
    if (IsPrimary(*sphere))
      primaries.push_back(sphere);
    else
      others.insert(sphere->Name().value_or(""));
  }

  sphereDropdown->SetInteractable(primaries.empty());
  // A changed value runs OnSphereDropdownChanged: the main sphere stored, its children loaded.
  if (!primaries.empty()) sphereDropdown->SetValue(1 + AppManager::Spheres()->IndexOf(primaries.front()->RowID()));
  // This follows the main dropdown's change because it reads the new value: users may pick
  // sub-spheres only when the text names none and a main sphere is chosen.
  subSphereDropdown->SetInteractable(others.empty() && sphereDropdown->Value() != 0);
  // Options the text does not name are unticked too. When it names none, the current ticks stay.
  if (!others.empty()) {
    // Each tick that changes an option stores the selection, as a user's would.
    for (const auto& option : subSphereDropdown->GetOptions()) option->SetSelected(others.contains(option->Text()));
  }
  return primaries.size() < 2;
}

Platform::Task<> ConnectionDataScript::ShowAdditionalDetails(std::weak_ptr<ConnectionDataScript> self) {
  auto form = self.lock();
  if (!form) co_return;
  // The row is kept after the first successful load, so later clicks go straight to the popup.
  if (!form->additionalDetailsField) {
    const auto fieldScript = form->additionalDetailsButton->GetComponent<FieldScript>();
    if (!fieldScript)
      throw Platform::InvalidOperationException(Platform::Format(
          "The button {0} has no FieldScript on its object.", form->additionalDetailsButton->Owner()->Path()));
    auto load = fieldScript->GetField();
    // Released so that a slow load does not keep a closed form alive; it is locked and checked
    // again afterwards.
    form.reset();
    auto row = co_await std::move(load);
    form = self.lock();
    if (!form || !form->Owner() || form->Owner()->IsDestroyRequested()) co_return;
    auto& limits = Settings::PendConnectionLimits();
    if (row && row->MaxCharacters()) {
      limits.LongMaxChars = row->GetMaxCharacters();
    } else {
      // Without a maximum the additional details are not limited; the popup still opens.
      limits.LongMaxChars.reset();
      Platform::Log::Warning("The additional-details field row has no maximum length; the details are not limited.");
    }
    form->additionalDetailsField = std::move(row);
  }

  const auto popup = AppManager::Popups()->Show<Popups::DescPopupScript>();
  const auto title = form->additionalDetailsField ? form->additionalDetailsField->Value2().value_or("") : std::string();
  popup->Initialize(title, Extensions::GetDescriptions(form->connection_), Popups::EditRights::All);
  // The popup may have changed WhyConnect: the field shows it again and tests it again.
  form->tokens_->push_back(popup->OnClose().Subscribe([self] {
    const auto closed = self.lock();
    if (!closed || !closed->Owner() || closed->Owner()->IsDestroyRequested()) return;
    closed->whyConnectField->SetText(closed->connection_->WhyConnect().value_or(""));
    closed->Revalidate();
  }));
}

// Builds the controls only; Initialize still has to bind a row. Parts left out stay null, which
// the other methods test for, and their strips remain blank because the anchors are fixed.
std::shared_ptr<ConnectionDataScript> BuildConnectionDataForm(const std::shared_ptr<Platform::GameObject>& parent,
                                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                                              ConnectionFormParts parts) {
  const auto object = AnchoredChild("ConnectionData", parent, anchorMin, anchorMax);
  const auto form = object->AddComponent<ConnectionDataScript>();
  if (parts == ConnectionFormParts::WithReason || parts == ConnectionFormParts::All)
    form->reasonDropdown = BuildPlaceholderDropdown("Reason", object, {0, 0.86f}, {1, 1}, "Choose a reason");
  form->whyConnectField = BuildInputField("WhyConnect", object, {0, 0.64f}, {1, 0.84f});
  if (parts == ConnectionFormParts::WithDetails || parts == ConnectionFormParts::All) {
    const auto details = AnchoredChild("AdditionalDetails", object, {0, 0.52f}, {1, 0.62f});
    const auto background = details->AddComponent<Platform::Image>();
    background->SetColor(Settings::DefaultColor);
    const auto label = AnchoredChild("Label", details, {0.03f, 0}, {0.97f, 1})->AddComponent<KVText>();
    label->SetText("Additional details");
    label->SetColor({0.1f, 0.1f, 0.1f, 1});
    label->SetRaycastTarget(false);
    // Has to sit on the button's own object, where ShowAdditionalDetails looks for it and throws
    // if it is absent.
    details->AddComponent<FieldScript>();
    form->additionalDetailsButton = details->AddComponent<Platform::Button>();
    form->additionalDetailsButton->SetTargetGraphic(background);
  }
  const auto spheres = AnchoredChild("Spheres", object, {0, 0}, {1, 0.5f});
  internal::BuildSpheresPickerControls(*form, spheres);
  return form;
}

}  // namespace Kelvora::App::UI

/*
 * Fills the popup from a described row and, if editing is allowed, writes valid edits back to it.
 * Initialize first looks for an open popup on the same row, then shows the texts, then either
 * locks the fields or sets their limits and subscribes to them.
 */
#include "Kelvora.App/UI/Popups/DescPopupScript.h"

#include <optional>
#include <utility>

#include "Kelvora.App/Data/DescLimits.h"
#include "Kelvora.App/Data/IDescribedValidated.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"

namespace Kelvora::App::UI::Popups {
namespace {

// A limit without a value leaves the field's own in force.
void ApplyLimits(KVInputField& field, std::optional<std::int32_t> minChars, std::optional<std::int32_t> maxChars) {
  // Deferred, so they land after the field's own row limits and are not overwritten by them.
  if (minChars) field.SetMinCharacters(*minChars);
  if (maxChars) field.SetMaxCharacters(*maxChars);
}

}  // namespace

bool DescPopupScript::Initialize(const std::string& title, const std::string& extraInfo,
                                 std::shared_ptr<Client::IDescribed> descObj, EditRights edit) {
  const bool editable = Initialize(title, std::move(descObj), edit);
  // Set afterwards, because the call above blanks this text.
  if (editable && extraInfoText) extraInfoText->SetText(extraInfo);
  return editable;
}

bool DescPopupScript::Initialize(const std::string& title, std::shared_ptr<Client::IDescribed> descObj,
                                 EditRights edit) {
  edit_ = edit;
  for (const auto& popup : CurrentPopups()) {
    const auto open = std::dynamic_pointer_cast<DescPopupScript>(popup);
    // Rows are compared by pointer, so two objects with equal contents each get a popup.
    if (!open || open.get() == this || open->shownObject_ != descObj) continue;
    open->MoveToFront();
    Close();
    return false;
  }

  // Stored only once no duplicate was found; later calls match against it.
  shownObject_ = descObj;
  PopupScript::Initialize(title);
  if (extraInfoText) extraInfoText->SetText("");
  if (descObj) {
    if (shortDescField) shortDescField->SetText(descObj->ShortDesc().value_or(""));
    if (longDescField) longDescField->SetText(descObj->LongDesc().value_or(""));
  }

  const bool editable = edit == EditRights::All || (edit == EditRights::Admin && AppManager::Members()->AdminMode());
  // A null row is read-only even with EditRights::All, as there is nothing to write to.
  if (!editable || !descObj) {
    if (shortDescField) shortDescField->SetReadOnly(true);
    if (longDescField) longDescField->SetReadOnly(true);
    return false;
  }

  Data::DescLimits limits;
  if (const auto validated = std::dynamic_pointer_cast<Data::IDescribedValidated>(descObj)) limits = validated->Limits();
  // The handlers hold the row weakly; shownObject_ keeps it alive while the popup exists.
  std::weak_ptr<Client::IDescribed> row = descObj;
  if (shortDescField) {
    ApplyLimits(*shortDescField, limits.ShortMinChars, limits.ShortMaxChars);
    // The token is kept in tokens_ so that the subscription lasts beyond this call.
    tokens_->push_back(shortDescField->OnEndValidEdit().Subscribe([row](const std::string& text) {
      if (const auto described = row.lock()) described->SetShortDesc(text);
    }));
  }
  if (longDescField) {
    ApplyLimits(*longDescField, limits.LongMinChars, limits.LongMaxChars);
    tokens_->push_back(longDescField->OnEndValidEdit().Subscribe([row](const std::string& text) {
      if (const auto described = row.lock()) described->SetLongDesc(text);
    }));
  }
  return true;
}

}  // namespace Kelvora::App::UI::Popups

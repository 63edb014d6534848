/*
 * Locks chosen categories in the ticked state and builds the caption from the options' own texts,
 * so no row is read for it.
 */
#include "Kelvora.App/UI/MultiRelRepCatDropdown.h"

#include <string>

namespace Kelvora::App::UI {

void MultiRelRepCatDropdown::ForceSelectPKey(std::int32_t pKey) {
  const auto option = FindRow(pKey);
  if (!option) return;
  option->SetSelected(true);
  if (const auto& toggle = option->GetToggle()) toggle->SetInteractable(false);
}

void MultiRelRepCatDropdown::RefreshDisplay(const std::vector<std::shared_ptr<Option>>& selected) {
  const auto& text = CaptionText();
  if (!text) return;
  std::string caption;
  // Options "A" and "B" give "A, B"; an empty selection gives an empty caption.
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (i > 0) caption += ", ";
    caption += selected[i]->Text();
  }
  text->SetText(caption);
}

}  // namespace Kelvora::App::UI

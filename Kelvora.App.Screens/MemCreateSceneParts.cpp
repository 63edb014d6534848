/*
 * Lays out member-creation forms in canvas fractions, with field rows stacked downwards above a
 * fixed message and confirm button.
 */
#include "Kelvora.App.Screens/MemCreateSceneParts.h"

#include "Kelvora.App.Screens/ScreenParts.h"

namespace Kelvora::App::Screens {

std::pair<Platform::Vector2, Platform::Vector2> FormRow(int index) {
  // Index 2 spans 0.60 to 0.67; index 7 ends at 0.175, just above the message's 0.16, and index 8
  // would overlap it.
  const float top = 0.84F - 0.085F * static_cast<float>(index);
  return {{0.1F, top - 0.07F}, {0.9F, top}};
}

void BuildFormEnd(MemCreateScript& form, const std::shared_ptr<Platform::GameObject>& canvas,
                  const std::string& notFinishedText, const std::string& confirmLabel) {
  form.notFinishedMessage = BuildLabel("notFinishedMessage", canvas, {0.1F, 0.1F}, {0.9F, 0.16F}, notFinishedText, 26)
                                ->Owner();
  form.confirmButton = BuildButton("confirmButton", canvas, {0.1F, 0.03F}, {0.9F, 0.09F}, confirmLabel);
}

}  // namespace Kelvora::App::Screens

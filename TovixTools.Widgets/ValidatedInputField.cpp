/*
 * Both updates refresh the stored manual results through RunManualValidity, then pass the combined
 * verdict to SetIsValid.
 */
#include "TovixTools.Widgets/ValidatedInputField.h"

namespace TovixTools::Widgets {

bool ValidatedInputField::UpdateValidity() {
  // Kept in a local so that a failed auto test does not short-circuit the manual run.
  bool autoResult = RunAutoValidity();
  bool manualResult = RunManualValidity();
  SetIsValid(autoResult && manualResult);
  return IsValid();
}

bool ValidatedInputField::UpdateManualValidity() {
  if (manualValidityTests_.empty()) return IsValid();
  bool manualResult = RunManualValidity();
  SetIsValid(manualResult && AllTrue(autoTestResults_));
  return IsValid();
}

bool ValidatedInputField::RunManualValidity() {
  const std::string text = Text();
  SetLastManualValue(text);
  bool result = true;
  for (std::size_t i = 0; i < manualValidityTests_.size(); ++i) {
    // Copied because a test that adds another may reallocate the vector during its own call.
    auto test = manualValidityTests_[i];
    bool outcome = test(text);
    if (i < manualTestResults_.size()) manualTestResults_[i] = outcome;
    result = result && outcome;
  }
  return result;
}

}  // namespace TovixTools::Widgets

#include "TovixTools.Widgets/AsyncValidatedInputField.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace TovixTools::Widgets {

void AsyncValidatedInputField::AddManualValidityTest(std::function<bool(const std::string&)> test) {
  if (!test) throw Platform::ArgumentNullException("test");
  manualValidityTests_.push_back(
      [test = std::move(test)](const std::string& text) { return Platform::Task<bool>::FromResult(test(text)); });
  manualTestResults_.push_back(true);
}

Platform::Task<bool> AsyncValidatedInputField::UpdateValidity() { return Validate(true); }

Platform::Task<bool> AsyncValidatedInputField::UpdateManualValidity() {
  if (manualValidityTests_.empty()) return Platform::Task<bool>::FromResult(IsValid());
  return Validate(false);
}

Platform::Task<bool> AsyncValidatedInputField::Validate(bool runAuto) {
  // Taken before the first await: after it, `this` is used only while the handle answers.
  Platform::ObjectHandle<Platform::Object> self(shared_from_this());
  const bool autoResult = runAuto ? RunAutoValidity() : true;
  const std::string tested = Text();
  // The stored verdicts were for another text: they must not count for this one while its own
  // are pending (no verdict yet counts as passed).
  if (LastManualValue() != tested) std::fill(manualTestResults_.begin(), manualTestResults_.end(), true);
  SetLastManualValue(tested);
  const std::uint64_t run = ++manualRun_;
  bool verdict = true;
  for (std::size_t i = 0; i < manualValidityTests_.size(); ++i) {
    auto test = manualValidityTests_[i];
    bool outcome = co_await test(tested);
    auto alive = self.Get();
    if (!alive) co_return false;
    // A newer run owns LastManualValue and the result slots now.
    if (run != manualRun_) co_return IsValid();
    if (i < manualTestResults_.size()) manualTestResults_[i] = outcome;
    verdict = verdict && outcome;
  }
  if (Text() == tested) SetIsValid(verdict && (runAuto ? autoResult : AllTrue(autoTestResults_)));
  co_return IsValid();
}

}  // namespace TovixTools::Widgets

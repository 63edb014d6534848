// AsyncValidatedInputField: a validated input field whose manual tests are asynchronous
// predicates (for example "is this e-mail address free?" asked of the server), awaited one
// after another on the caller's context.
//
//   field->AddManualValidityTest([&](const std::string& t) -> Task<bool> { co_return co_await IsFree(t); });
//   field->AddManualValidityTest([](const std::string& t) { return t.find('@') != std::string::npos; });
//   bool ok = co_await field->UpdateValidity();    // auto tests at once, then the manual ones
//
// One manual run tests one text: the text in the field when the run starts, recorded as
// LastManualValue; the verdicts stored for another text are cleared then, so they never count
// for this one while its own are pending. Its verdict is shown only while it is still the newest run and the field
// still holds that text; a run overtaken by a newer one stores nothing and changes nothing, and
// a verdict for a text the user has since changed is not shown. Either way the task yields the
// field's validity at that moment. When the field is destroyed while a test is pending, the
// run ends without touching it and yields false.
// A test that throws, or whose task fails, fails the returned task; IsValid keeps its value.
//
// Thread rule: main thread only (the awaits resume on the main thread when started there).
// Ownership: a component of its object; the pending run holds only a weak handle to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "TovixTools.Widgets/ValidatedInputFieldBase.h"

namespace TovixTools::Widgets {

using AsyncValidityTest = std::function<Platform::Task<bool>(const std::string&)>;

class AsyncValidatedInputField : public ValidatedInputFieldBase<AsyncValidityTest> {
 public:
  AsyncValidatedInputField() = default;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<AsyncValidatedInputField>(*this);
  }

  using ValidatedInputFieldBase<AsyncValidityTest>::AddManualValidityTest;
  // A synchronous predicate as a manual test: answered at once by an already completed task.
  virtual void AddManualValidityTest(std::function<bool(const std::string&)> test);

  // The auto tests run at once (before anything is awaited), then the manual tests are awaited;
  // IsValid = both (see above for when the verdict is shown). Yields IsValid.
  [[nodiscard]] Platform::Task<bool> UpdateValidity();
  // Without manual tests yields IsValid at once; otherwise awaits the manual tests and sets
  // IsValid = their verdict AND the stored auto results (see above). Yields IsValid.
  [[nodiscard]] Platform::Task<bool> UpdateManualValidity();

 private:
  // runAuto: run the auto tests first; otherwise combine with the stored auto results.
  Platform::Task<bool> Validate(bool runAuto);

  std::uint64_t manualRun_ = 0;
};

}  // namespace TovixTools::Widgets

// ValidatedInputField: a validated input field whose manual tests are synchronous predicates.
//
//   auto field = go->AddComponent<ValidatedInputField>();
//   field->AddValidityTest([](const std::string& t) { return t.size() >= 3; });
//   field->AddManualValidityTest([&](const std::string& t) { return !registered.contains(t); });
//   bool ok = field->UpdateValidity();         // auto tests, then manual tests
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TovixTools.Widgets/ValidatedInputFieldBase.h"

namespace TovixTools::Widgets {

class ValidatedInputField final : public ValidatedInputFieldBase<std::function<bool(const std::string&)>> {
 public:
  ValidatedInputField() = default;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<ValidatedInputField>(*this);
  }

  // IsValid = the auto tests AND the manual tests, both run now.
  bool UpdateValidity();
  // With manual tests: IsValid = the manual tests (run now) AND the stored auto results.
  // Without manual tests nothing changes.
  bool UpdateManualValidity();

 private:
  // Records the text as LastManualValue and runs every manual test on it.
  bool RunManualValidity();
};

}  // namespace TovixTools::Widgets

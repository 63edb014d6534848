// MemCreateScript: the base of the forms on which a new member datum is entered before it exists
// on the server (sign-up, a new role, the invited member's first profile). The confirm button is
// shown only while every shown field is valid, the not-finished object otherwise; confirm runs
// every field's full validation, in order, and hands over to OnConfirm once all passed.
//
//   class SignUpScreenScript : public MemCreateScript, public IScreenLoadedHandler {
//     Task<> OnScreenLoaded(const Data::Args& args) override {
//       for (auto& f : fields) f->SetMember(data, role);   // or co_await PopulateFields(data, role)
//       Initialize();                                       // once, after the fields have their rows
//     }
//     Task<> OnConfirm() override { ... }
//   };
//
// A field's validity change counts only while its object is active (own flag); CheckValidity
// requires those fields and counts the others as valid; confirm validates only the
// fields active in the scene (own flag and every parent's). The validity is judged one frame
// after each change, so every change of that frame has landed, and again once the fields' rows
// have arrived (their tests join without a verdict).
// Thread rule: main thread only. Ownership: a component of the screen's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/MemInfoBaseScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class MemCreateScript : public UI::MemInfoBaseScript {
 public:
  // Template parts.
  std::shared_ptr<Platform::Button> confirmButton;
  std::shared_ptr<Platform::GameObject> notFinishedMessage;

  // Starts the validity routine; a subclass calls it with true when one of its own controls changes.
  void UpdateValidity(bool fieldValue);
  // Every field active in the scene fully validated in order; OnConfirm once all passed.
  [[nodiscard]] Platform::Task<> OnConfirmClicked();

 protected:
  MemCreateScript() = default;

  // Wires the form: the watched fields, confirm under the loading indicator, a first judgement.
  virtual void Initialize();
  // Whether the form is complete: false for a false fieldValue; otherwise every field whose
  // object has its own flag set is valid.
  [[nodiscard]] virtual bool CheckValidity(bool fieldValue);
  [[nodiscard]] virtual Platform::Task<> OnConfirm() = 0;
  // Completes once every field's row has put its limits and tests on the field, so a validation
  // judges the text by all of them.
  [[nodiscard]] Platform::Task<> FieldRowsArrived() const;

  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    UI::MemInfoBaseScript::RemapReferences(map);
    map.Remap(confirmButton);
    map.Remap(notFinishedMessage);
  }

 private:
  Platform::Routine ValidityRoutine(bool fieldValue);
  Platform::Routine JudgeWhenRowsArrived();
  [[nodiscard]] Platform::Task<> ConfirmUnderLoading();

  std::vector<Platform::Subscription> tokens_;
  bool confirming_ = false;
};

}  // namespace Kelvora::App::Screens

// FieldScript: the component of a UI object that shows a catalogue text. It finds the object's
// field row among the fields of the screen shown, by the object's name spaced at its inner
// word breaks ("PageTitle" -> "Page Title"), and hands every reader the same row.
//
//   auto field = co_await title->GetComponent<FieldScript>()->GetField();   // loaded once
//   text->SetText(field->Value1().value_or(""));
//
// The row is asked for at most once per component: the first GetField starts LoadField and
// every later call answers the same task, also when it failed. A name the screen's fields do
// not hold throws from LoadField at once; then nothing is kept and the next call tries again.
// The screen is the one shown when the row is first asked for.
//
// Every time the component is enabled it decides its object's visibility from the row: a
// non-empty membership list shows the object exactly for a signed-in member of a listed type;
// otherwise an organisation-only flag shows it exactly for organisations (true) or persons
// (false), and is left alone while nobody is signed in; otherwise nothing changes. Without a
// database manager (start-up stopped) nothing is decided.
// ShowHelp opens the row's help text in the description popup, editable in administrator mode.
// Both run unawaited: a failure reaches the app's unhandled-failure sink and changes nothing.
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>
#include <optional>

#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class FieldScript : public Platform::Component {
 public:
  using FieldTask = Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>>;

  FieldScript() = default;
  // A copy asks for its own row.
  FieldScript(const FieldScript& other) : Platform::Component(other) {}

  [[nodiscard]] FieldTask GetField();
  // Opens the help popup of the row (asynchronous; a missing help row opens nothing).
  void ShowHelp();

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<FieldScript>(*this);
  }

 protected:
  void OnEnable() override;

  // The screen-field lookup of the database manager: the current screen, the spaced name.
  [[nodiscard]] virtual FieldTask LoadField();

 private:
  Platform::Task<> UpdateVisibility();
  Platform::Task<> ShowHelpAsync();

  std::optional<FieldTask> fieldTask_;
};

}  // namespace Kelvora::App::UI

// MemCreateSceneParts: the pieces of the member-creation scenes: a member-data field added to
// the form's `fields`, and the form's end (the not-finished message and the confirm button).
//
//   auto first = AddFormField<UI::MemInfoFieldScript>(*script, "firstNameField", screen.canvas, row(0),
//                                                     {.required = true}, &MemInfoFieldScript::DisplayFirstName,
//                                                     &MemInfoFieldScript::StoreFirstName);
//   BuildFormEnd(*script, screen.canvas, "Confirm");
//
// Rows are laid out top down from 0.84 in steps of 0.085 (FormRow).
// Thread rule: main thread only (scene builders).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Kelvora.App.Screens/MemCreateScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::Screens {

// The anchors of row index of a form.
[[nodiscard]] std::pair<Platform::Vector2, Platform::Vector2> FormRow(int index);

template <typename T>
std::shared_ptr<T> AddFormField(MemCreateScript& form, const std::string& name,
                                const std::shared_ptr<Platform::GameObject>& parent, int row,
                                UI::MemInfoFieldOptions options, void (T::*display)(), void (T::*store)(),
                                const std::function<void(T&)>& configure = {},
                                const UI::InputFieldOptions& input = {}) {
  const auto [min, max] = FormRow(row);
  auto field = UI::BuildInputField(name, parent, min, max, input);
  auto script = UI::AddMemInfoField<T>(field, options, display, store, configure);
  form.fields.push_back(script);
  return script;
}

// The names, optionally the e-mail address, and the password typed twice of a new member.
void BuildMemberFormFields(MemCreateScript& form, const std::shared_ptr<Platform::GameObject>& canvas,
                           bool withEmail);

// "notFinishedMessage" (a label with text) and "confirmButton" below the fields.
void BuildFormEnd(MemCreateScript& form, const std::shared_ptr<Platform::GameObject>& canvas,
                  const std::string& notFinishedText, const std::string& confirmLabel);

}  // namespace Kelvora::App::Screens

// FieldTemplates: the shared templates of the validated text field ("InputFieldMessage", the
// alert bubble; "FieldEditButton"; "VisibilityToggle", the password toggle, tagged
// "KeepInputAlive" so a tap on it keeps the edit going) and the builder of one field's tree.
//
//   RegisterFieldTemplates();                                   // once per engine world
//   auto field = BuildInputField("FirstName", form, {0, 0.8f}, {1, 0.9f});
//   field->SetMinCharacters(2);
//
// BuildInputField makes the object named after its field row with a background image (the
// target graphic), a FieldScript, a text viewport inset in it holding the text and a KVText
// placeholder, and the KVInputField over them; the options are applied before the field wakes.
//
// Thread rule: main thread only. Ownership: the tree belongs to parent (or the active scene).
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVInputField.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/InputField.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::UI {

struct InputFieldOptions {
  Platform::ContentType contentType = Platform::ContentType::Standard;
  Platform::LineType lineType = Platform::LineType::SingleLine;
  bool readOnly = false;
  bool addEditButton = false;
  bool addRichTextControls = false;
  bool richText = false;
  // The row is one of the app-wide fields (AppFieldScript) rather than one of the screen's.
  bool appField = false;
  float fontSize = 28;
};

// Registers the three templates with Platform::Templates (those already registered are kept).
void RegisterFieldTemplates();

std::shared_ptr<KVInputField> BuildInputField(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const InputFieldOptions& options = {});

}  // namespace Kelvora::App::UI

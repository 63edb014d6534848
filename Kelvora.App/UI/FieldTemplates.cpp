/*
 * Builds the object trees of the text field and its attachments in code. RegisterFieldTemplates
 * hands three builder functions to the template registry, which keeps them under their setting
 * names, while BuildInputField makes a complete field directly under a given parent. That tree is
 * assembled inactive, its parts are wired to the input field and the options applied, and only
 * then is it activated, so waking components find everything in place.
 */
#include "Kelvora.App/UI/FieldTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/AppFieldScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {
namespace {

// A control at the right edge of the field, as wide as given, as high as the field.
std::shared_ptr<Platform::GameObject> RightControl(const std::string& name, float width) {
  auto object = Platform::GameObject::Create(name);
  auto rect = object->AddComponent<Platform::RectTransform>();
  // Both anchors lie on the parent's right edge, so the size delta's x is the width itself, and
  // the pivot on the right side makes the control reach inwards: 60 covers the last 60 units of
  // the field. Vertically the anchors span the parent, so a y of 0 means full height.
  rect->SetAnchorMin({1, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({1, 0.5f});
  rect->SetSizeDelta({width, 0});
  return object;
}

std::shared_ptr<Platform::GameObject> BuildMessage() {
  // Hung below the field's bottom edge, over whatever is drawn there.
  auto bubble = Platform::GameObject::Create(std::string(Settings::InputFieldMessageTemplate));
  auto rect = bubble->AddComponent<Platform::RectTransform>();
  // The anchors follow the field's bottom edge over its full width; with the pivot at the bubble's
  // top, its 44 units of height extend downwards from there.
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 0});
  rect->SetPivot({0.5f, 1});
  rect->SetSizeDelta({0, 44});
  bubble->AddComponent<Platform::Canvas>();
  // Starts invisible; InputFieldMessageScript raises this alpha when there is something to show.
  bubble->AddComponent<Platform::CanvasGroup>()->SetAlpha(0);
  bubble->AddComponent<Platform::Image>()->SetColor({1, 0.95f, 0.85f, 1});
  // InputFieldMessageScript looks for this button on its own object and opens the help from its
  // click.
  bubble->AddComponent<Platform::Button>();
  auto info = AnchoredChild("Info", bubble, {0, 0}, {0, 1});
  // Both horizontal anchors are at the left, so this puts the icon's right edge 40 units in from
  // the bubble's left side.
  info->GetComponent<Platform::RectTransform>()->SetOffsetMax({40, 0});
  info->AddComponent<Platform::Image>()->SetColor(Settings::DefaultColor);
  auto text = AnchoredChild("Text", bubble, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetFontSize(22);
  text->SetColor({0.6f, 0.1f, 0.1f, 1});
  auto script = bubble->AddComponent<InputFieldMessageScript>();
  // The script finds the components on its own object by itself, but text and icon sit on children
  // and have to be given to it. Both must lie inside the bubble, so that copying the template can
  // remap them to the copy's own children.
  script->text = text;
  script->infoImage = info;
  return bubble;
}

std::shared_ptr<Platform::GameObject> BuildEditButton() {
  auto button = RightControl(std::string(Settings::FieldEditButtonTemplate), 60);
  button->AddComponent<Platform::Image>()->SetColor(Settings::DefaultColor);
  button->AddComponent<Platform::Button>();
  return button;
}

std::shared_ptr<Platform::GameObject> BuildVisibilityToggle() {
  auto toggle = RightControl(std::string(Settings::VisibilityToggleTemplate), 60);
  // The tag is what marks a tap on this toggle as part of the edit; it has to be on the object
  // that carries the Toggle.
  toggle->SetTag(std::string(Settings::KeepInputAliveTag));
  toggle->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  // The anchors from a quarter to three quarters centre the mark at half the toggle's width and
  // height, leaving a grey border around it.
  auto check = AnchoredChild("Shown", toggle, {0.25f, 0.25f}, {0.75f, 0.75f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto control = toggle->AddComponent<Platform::Toggle>();
  control->SetCheckGraphic(check);
  // Sets the starting state without raising a change, as nothing has been switched by the user
  // yet.
  control->SetIsOnWithoutNotify(false);
  return toggle;
}

// The first registration of a path wins, so calling RegisterFieldTemplates again, or registering
// another builder beforehand, replaces nothing.
void RegisterOnce(std::string_view path, Platform::Templates::Builder builder) {
  if (!Platform::Templates::Contains(path)) Platform::Templates::Register(std::string(path), std::move(builder));
}

}  // namespace

// Each path is the same setting its builder names the root object with; change both together or
// template path and object name drift apart.
void RegisterFieldTemplates() {
  RegisterOnce(Settings::InputFieldMessageTemplate, BuildMessage);
  RegisterOnce(Settings::FieldEditButtonTemplate, BuildEditButton);
  RegisterOnce(Settings::VisibilityToggleTemplate, BuildVisibilityToggle);
}

std::shared_ptr<KVInputField> BuildInputField(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const InputFieldOptions& options) {
  auto object = AnchoredChild(name, parent, anchorMin, anchorMax);
  // Woken once it is complete and configured.
  object->SetActive(false);
  auto background = object->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  auto viewportObject = AnchoredChild("TextArea", object, {0, 0}, {1, 1});
  auto viewport = viewportObject->GetComponent<Platform::RectTransform>();
  // Insets the viewport by 10 at the sides and 6 at top and bottom. Its size delta thereby becomes
  // -12 in height, which InputSizeFitter subtracts from the text's height to get the height of the
  // whole field.
  viewport->SetOffsetMin({10, 6});
  viewport->SetOffsetMax({-10, -6});
  auto placeholder = AnchoredChild("Placeholder", viewportObject, {0, 0}, {1, 1})->AddComponent<KVText>();
  placeholder->SetFontSize(options.fontSize);
  placeholder->SetColor({0.5f, 0.5f, 0.5f, 1});
  auto text = AnchoredChild("Text", viewportObject, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetFontSize(options.fontSize);
  text->SetColor({0.1f, 0.1f, 0.1f, 1});
  auto field = object->AddComponent<KVInputField>();
  field->SetTargetGraphic(background);
  field->SetTextViewport(viewport);
  field->SetTextComponent(text);
  field->SetPlaceholder(placeholder);
  field->SetContentType(options.contentType);
  field->SetLineType(options.lineType);
  field->SetRichText(options.richText);
  // The qualified call runs the InputField version of the setter, even if KVInputField has one of
  // its own.
  field->InputField::SetReadOnly(options.readOnly);
  field->addEditButton = options.addEditButton;
  field->addRichTextControls = options.addRichTextControls;
  // After the field, so a display field has removed it before it could hide the object.
  if (options.appField)
    object->AddComponent<AppFieldScript>();
  else
    object->AddComponent<FieldScript>();
  // Anything the field reads on waking must be set above this line.
  object->SetActive(true);
  return field;
}

}  // namespace Kelvora::App::UI

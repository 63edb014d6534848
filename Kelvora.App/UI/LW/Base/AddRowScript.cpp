/*
 * Ties the row's visibility to the Add flag, and checks before each use that the field is set and
 * its object still exists.
 */
#include "Kelvora.App/UI/LW/Base/AddRowScript.h"

#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW::Base {

void AddRowScript::Select() {
  if (field && field->Platform::Object::Exists()) field->Select();
}

void AddRowScript::SetPermissions(Client::PermissionsFlags flags) {
  if (const auto owner = Owner()) owner->SetActive(Client::HasFlag(flags, Client::PermissionsFlags::Add));
}

void AddRowScript::OnEnable() {
  Platform::Component::OnEnable();
  // Drops text left from an earlier showing.
  if (field && field->Platform::Object::Exists()) field->SetText("");
}

}  // namespace Kelvora::App::UI::LW::Base

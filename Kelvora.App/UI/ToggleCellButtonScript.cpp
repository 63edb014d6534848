/*
 * Ties a table cell's click to a toggle in its tree.
 */
#include "Kelvora.App/UI/ToggleCellButtonScript.h"

#include <utility>

#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

Platform::Task<> ToggleCellButtonScript::Initialize(Action onClick) {
  // Passing true includes inactive objects in the search.
  if (const auto owner = Owner()) toggle_ = owner->GetComponentInChildren<Platform::Toggle>(true);
  auto initializing = CellButtonScript::Initialize(std::move(onClick));
  co_await std::move(initializing);
}

void ToggleCellButtonScript::Click() {
  // Clicking only ever turns the toggle on, so repeated clicks leave it on.
  if (CurrentAction() == ClickKind::Action) SetIsOn(true);
  CellButtonScript::Click();
}

}  // namespace Kelvora::App::UI

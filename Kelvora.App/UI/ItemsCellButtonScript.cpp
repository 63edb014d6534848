/*
 * Connects an add button to a toggle cell and shows or hides that button by the Add right, leaving
 * the main button to the base classes.
 */
#include "Kelvora.App/UI/ItemsCellButtonScript.h"

#include <utility>

#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

Platform::Task<> ItemsCellButtonScript::Initialize(Action onClick, Action onClickAdd) {
  // Stored in the cell because the listener reads it at click time; with an empty action a click
  // does nothing.
  onClickAdd_ = std::move(onClickAdd);
  if (addButton)
    addButton->OnClick().AddListener(std::static_pointer_cast<ItemsCellButtonScript>(shared_from_this()),
                                     [](ItemsCellButtonScript& cell) {
                                       if (cell.onClickAdd_) cell.onClickAdd_();
                                     });
  auto initializing = ToggleCellButtonScript::Initialize(std::move(onClick));
  co_await std::move(initializing);
}

void ItemsCellButtonScript::SetPermissions(Client::PermissionsFlags permissions) {
  CellButtonScript::SetPermissions(permissions);
  if (addButton && addButton->Owner())
    addButton->Owner()->SetActive(Client::HasFlag(permissions, Client::PermissionsFlags::Add));
}

}  // namespace Kelvora::App::UI

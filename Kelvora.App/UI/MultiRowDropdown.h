// MultiRowDropdown<TPKey,TRow>: a multi-select drop-down whose every option stands for a table
// row. Keys tick options and read the choice back; a required drop-down colours itself invalid
// while nothing is ticked; it takes part in the UI permission scheme.
//
//   spheres->SetOptions(rows);                   // one option per row, the row's name as its text
//   spheres->SelectPKey(rows[1]->RowID());       // ticks the second option
//   std::vector<std::int64_t> keys = spheres->GetSelected();
//   spheres->SetPermissions(flags);              // hidden without View, locked without Edit
//
// Rows()[i] belongs to Options()[i]. A key no row has selects nothing and logs a warning.
// SetOptionsDelayed spreads the additions over frames and stops when the drop-down's object
// is destroyed. Permissions only ever hide or lock: a later wider right undoes nothing.
// Thread rule: main thread only. Ownership: a component; the rows are shared with the caller.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Image.h"
#include "TovixTools.Widgets/MultiSelectDropdown.h"

namespace Kelvora::App::UI {

template <typename TPKey, typename TRow>
class MultiRowDropdown : public TovixTools::Widgets::MultiSelectDropdown, public IPermissionedUI {
 public:
  using RowPtr = std::shared_ptr<TRow>;
  using Option = TovixTools::Widgets::MultiSelectDropdown::MsdOption;

  bool required = false;

  [[nodiscard]] bool IsValid() const noexcept { return isValid_; }
  // Stores the validity and colours the target graphic, on every call.
  void SetIsValid(bool value) {
    isValid_ = value;
    if (const auto& graphic = TargetGraphic())
      graphic->SetColor(value ? Settings::DefaultColor : Settings::InvalidColor);
  }

  [[nodiscard]] const std::vector<RowPtr>& Rows() const noexcept { return rows_; }

  // The keys of the ticked options, in option order.
  [[nodiscard]] std::vector<TPKey> GetSelected() const {
    std::vector<TPKey> keys;
    const auto& options = Options();
    for (std::size_t i = 0; i < options.size() && i < rows_.size(); ++i)
      if (options[i]->Selected()) keys.push_back(rows_[i]->RowID());
    return keys;
  }

  void SetOptions(const std::vector<RowPtr>& newRows) {
    ClearOptions();
    for (const auto& row : newRows) AddRow(row);
  }

  // As SetOptions, a few rows per frame; ends when all are added or the object is gone.
  [[nodiscard]] Platform::Task<> SetOptionsDelayed(std::vector<RowPtr> newRows) {
    ClearOptions();
    std::weak_ptr<MultiRowDropdown> self = std::static_pointer_cast<MultiRowDropdown>(shared_from_this());
    auto add = [self](const RowPtr& row) {
      if (auto dropdown = self.lock()) dropdown->AddRow(row);
    };
    return Extensions::DelayedForEach(newRows, Owner(), std::move(add));
  }

  // Ticks the option of the key's first row (nothing changes when it is ticked already).
  void SelectPKey(TPKey pKey) {
    if (const auto option = FindRow(pKey)) option->SetSelected(true);
  }

  // The option of the first row with the key; none (and a warning) when no row has it.
  [[nodiscard]] std::shared_ptr<Option> FindRow(TPKey pKey) const {
    const auto& options = Options();
    for (std::size_t i = 0; i < rows_.size() && i < options.size(); ++i)
      if (rows_[i]->RowID() == pKey) return options[i];
    Platform::Log::Warning("The drop-down has no row with the key " + std::to_string(pKey) + ".");
    return nullptr;
  }

  void ClearOptions() override {
    MultiSelectDropdown::ClearOptions();
    rows_.clear();
    if (required) SetIsValid(false);
  }

  // Without View the object is hidden; with View but without Edit it is locked and its images
  // are disabled. Nothing is ever shown, unlocked or enabled again.
  void SetPermissions(Client::PermissionsFlags permissions) override {
    const auto owner = Owner();
    if (!this->ShowForView(owner, permissions, /*showAgain=*/false)) return;
    if (Client::HasFlag(permissions, Client::PermissionsFlags::Edit)) return;
    SetInteractable(false);
    this->EnableImages(*owner, false);
  }

 protected:
  MultiRowDropdown() = default;
  explicit MultiRowDropdown(Fields fields) : MultiSelectDropdown(std::move(fields)) {}
  MultiRowDropdown(const MultiRowDropdown& other)
      : MultiSelectDropdown(other), IPermissionedUI(other), required(other.required), isValid_(other.isValid_),
        rows_(other.rows_) {}

  void OnOptionChanged(int index) override {
    if (required) {
      bool any = false;
      for (const auto& option : Options()) any = any || option->Selected();
      SetIsValid(any);
    }
    MultiSelectDropdown::OnOptionChanged(index);
  }

  // The first row whose name is the text (rows may share a name).
  [[nodiscard]] RowPtr RowNamed(const std::string& text) const {
    for (const auto& row : rows_)
      if (row->Name().value_or("") == text) return row;
    return nullptr;
  }

 private:
  void AddRow(const RowPtr& row) {
    rows_.push_back(row);
    AddOption(row->Name().value_or(""));
  }

  bool isValid_ = true;
  std::vector<RowPtr> rows_;
};

}  // namespace Kelvora::App::UI

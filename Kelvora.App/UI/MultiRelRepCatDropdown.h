// MultiRelRepCatDropdown: a multi-row drop-down over relationship and reputation categories.
// Its caption is the ticked options' texts joined by ", ".
//
//   categories->SetOptions(rows);
//   categories->ForceSelectPKey(ownCategoryID);   // ticked, and the user cannot untick it
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/MultiRowDropdown.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class MultiRelRepCatDropdown final
    : public MultiRowDropdown<std::int32_t, Client::Tables::DbRelationReputationCategories> {
 public:
  MultiRelRepCatDropdown() = default;
  explicit MultiRelRepCatDropdown(Fields fields) : MultiRowDropdown(std::move(fields)) {}
  MultiRelRepCatDropdown(const MultiRelRepCatDropdown& other) : MultiRowDropdown(other) {}

  // Ticks the key's option and locks its tick; a key no row has does nothing but warn.
  void ForceSelectPKey(std::int32_t pKey);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MultiRelRepCatDropdown>(*this);
  }

 protected:
  void RefreshDisplay(const std::vector<std::shared_ptr<Option>>& selected) override;
};

}  // namespace Kelvora::App::UI

// MultiSphereDropdown: a multi-row drop-down over spheres. Its caption shows each ticked
// sphere's hashtag, or its name when it has none, separated by single spaces.
//
//   auto subSpheres = go->GetComponent<MultiSphereDropdown>();
//   subSpheres->SetOptions(childSpheres);
//   subSpheres->SelectPKey(sphereID);           // caption "#design Marketing" once looked up
//
// The caption is looked up asynchronously. When refreshes overlap, only the newest one sets the
// caption, whatever order the look-ups finish in, and none does once the drop-down is gone.
// A failed look-up goes to the unhandled-failure sink and leaves the caption as it was.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/MultiRowDropdown.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class MultiSphereDropdown final : public MultiRowDropdown<std::int64_t, Client::Tables::DbSphereMaster> {
 public:
  MultiSphereDropdown() = default;
  explicit MultiSphereDropdown(Fields fields) : MultiRowDropdown(std::move(fields)) {}
  MultiSphereDropdown(const MultiSphereDropdown& other) : MultiRowDropdown(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MultiSphereDropdown>(*this);
  }

 protected:
  void RefreshDisplay(const std::vector<std::shared_ptr<Option>>& selected) override;

 private:
  static Platform::Task<> RefreshCaption(std::weak_ptr<MultiSphereDropdown> self,
                                         std::vector<std::shared_ptr<Client::Tables::DbSphereMaster>> spheres,
                                         std::uint64_t refresh);

  std::uint64_t refreshes_ = 0;
};

}  // namespace Kelvora::App::UI

// PersonIconData: the snapshot of one person tile in a list of selectable people, from which
// the tile is built again (when a search screen is shown again). The typed data of the person
// icon widgets derive from it.
//
//   auto icon = data->CreateIcon(listContent);   // the tile, under the list's content
//
// Thread rule: main thread (it makes engine objects).
#pragma once

#include <memory>

#include "Kelvora.App/Data/IMemberRole.h"

namespace Platform {
class Transform;
}  // namespace Platform

namespace Kelvora::App::UI::PersonIcons {
class PersonIconScript;
}  // namespace Kelvora::App::UI::PersonIcons

namespace Kelvora::App::Data {

class PersonIconData : public IMemberRole {
 public:
  // Whether the person starts selected.
  [[nodiscard]] bool Selected() const noexcept { return selected_; }
  // Makes the person-icon component of this person under `parent`.
  [[nodiscard]] virtual std::shared_ptr<UI::PersonIcons::PersonIconScript> CreateIcon(
      const std::shared_ptr<Platform::Transform>& parent) = 0;

 protected:
  explicit PersonIconData(bool selected) : selected_(selected) {}

 private:
  bool selected_;
};

}  // namespace Kelvora::App::Data

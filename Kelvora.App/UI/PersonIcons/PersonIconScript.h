// PersonIconScript: the tile that stands for one person on the member and connection screens:
// a photo, a name, an optional selection toggle, and dimming while it shows nobody. The member
// and contact tiles derive from it (through PersonIconScriptOf); list screens keep a snapshot of
// each tile (GetData) to build it again when they are shown again.
//
//   icon->SetInteractable(false);       // alpha 0.5, no input
//   auto token = icon->RegisterOnToggled([](bool on) { ... });   // tiles with a toggle only
//   auto data = icon->GetData();        // later: data->CreateIcon(listContent)
//
// The toggle (the first among the tile's children) and the canvas group (on the tile's own
// object) are found by Initialize; a tile without a toggle reads Selected as false and ignores
// setting it.
// Thread rule: main thread only. Ownership: a component of the tile's object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Data/IMemberRole.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::Data {
class PersonIconData;
}  // namespace Kelvora::App::Data

namespace Kelvora::App::UI::PersonIcons {

class PersonIconScript : public Platform::Component, public Data::IMemberRole {
 public:
  // Template parts: the image that shows the photo and the text that shows the name.
  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<KVText> nameText;

  // The member role id the tile stands for.
  [[nodiscard]] std::int64_t ID() const override = 0;
  // The tile's e-mail address, or none.
  [[nodiscard]] virtual std::optional<std::string> Email() const = 0;
  // A snapshot from which the tile can be built again.
  [[nodiscard]] virtual std::shared_ptr<Data::PersonIconData> GetData() = 0;

  [[nodiscard]] bool Selected() const;
  // Whether the tile has a selection toggle.
  [[nodiscard]] bool HasToggle() const noexcept { return toggle_ != nullptr; }
  void SetSelected(bool value);
  [[nodiscard]] bool Interactable() const;
  // Also sets the canvas group's alpha: 1 when true, 0.5 when false.
  void SetInteractable(bool value);

  // A listener of the toggle's value; InvalidOperationException for a tile without a toggle.
  [[nodiscard]] Platform::Subscription RegisterOnToggled(std::function<void(bool)> listener);

 protected:
  PersonIconScript() = default;
  PersonIconScript(const PersonIconScript&) = default;

  // Finds the toggle and the canvas group.
  void Initialize();
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(profileImage, nameText, toggle_, canvasGroup_);
  }

 private:
  std::shared_ptr<Platform::Toggle> toggle_;
  std::shared_ptr<Platform::CanvasGroup> canvasGroup_;
};

}  // namespace Kelvora::App::UI::PersonIcons

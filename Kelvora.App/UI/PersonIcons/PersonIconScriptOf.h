// PersonIconScriptOf<TItem, TTile>: a person tile that knows the template it was copied from and
// raises a click event with itself, typed as its concrete class TTile. Its snapshot,
// TypedIconData, keeps the template and the click handlers, so a rebuilt tile behaves as the
// snapshotted one did.
//
//   auto tile = CloneTemplate(memberTemplate, list);          // a copy of the template under list
//   tile->Initialize(memberTemplate, result);
//   tile->AddOnClick(&MemberIconScript::LoadProfile);     // the creator's click route
//   auto data = tile->GetData();                          // later: data->CreateIcon(list)
//
// Click handlers are kept as functions (a copy of the tile starts without them): the snapshot
// hands them to the rebuilt tile before it is initialised. The click listener is added to the
// first button among the tile's children and raises OnClick only while there are handlers.
// Thread rule: main thread only. Ownership: a component of the tile's object; the template is
// shared, the tile never owns it.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/PersonIconData.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconScript.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::PersonIcons {

template <typename TItem, typename TTile>
class PersonIconScriptOf : public PersonIconScript {
 public:
  using TilePtr = std::shared_ptr<TTile>;
  using ClickHandler = std::function<void(TilePtr)>;

  // The snapshot of a tile: its selection, its template and its click handlers.
  class TypedIconData : public Data::PersonIconData {
   public:
    explicit TypedIconData(const PersonIconScriptOf& tile)
        : PersonIconData(tile.Selected()), templateTile_(tile.TemplateTile()), onClick_(tile.OnClickHandlers()) {}

    // The rebuilt tile under parent, with the snapshot's selection.
    std::shared_ptr<PersonIconScript> CreateIcon(const std::shared_ptr<Platform::Transform>& parent) override {
      auto tile = Create(parent);
      tile->SetSelected(Selected());
      return tile;
    }
    [[nodiscard]] const TilePtr& TemplateTile() const noexcept { return templateTile_; }
    [[nodiscard]] const std::vector<ClickHandler>& OnClick() const noexcept { return onClick_; }
    // A snapshot outlives the scene of its template (a screen left and come back to): the
    // screen that rebuilds it hands the same template of its new scene.
    [[nodiscard]] bool TemplateGone() const { return !templateTile_ || !templateTile_->Owner(); }
    void SetTemplateTile(TilePtr templateTile) { templateTile_ = std::move(templateTile); }

   protected:
    // A copy of the template under parent holding the snapshot's click handlers, not yet
    // initialised: the typed snapshots initialise it with what they kept.
    virtual TilePtr Create(const std::shared_ptr<Platform::Transform>& parent) {
      if (!parent) throw Platform::ArgumentNullException("parent");
      auto tile = CloneTemplate(templateTile_, parent->Owner());
      for (const auto& handler : onClick_) tile->AddOnClick(handler);
      return tile;
    }

   private:
    TilePtr templateTile_;
    std::vector<ClickHandler> onClick_;
  };

  // The click event: each handler gets the tile.
  void AddOnClick(ClickHandler handler) {
    if (!handler) throw Platform::ArgumentNullException("handler");
    onClick_->push_back(std::move(handler));
  }
  [[nodiscard]] const std::vector<ClickHandler>& OnClickHandlers() const noexcept { return *onClick_; }
  [[nodiscard]] const TilePtr& TemplateTile() const noexcept { return templateTile_; }

  // What the tile shows, and the tile typed as its class.
  [[nodiscard]] virtual TItem Item() const = 0;
  [[nodiscard]] virtual TilePtr AsTileType() = 0;

  // The base set-up, the template kept, and the click listener on the first button found.
  virtual void Initialize(TilePtr templateTile) {
    PersonIconScript::Initialize();
    templateTile_ = std::move(templateTile);
    const auto owner = Owner();
    const auto button = owner ? owner->template GetComponentInChildren<Platform::Button>(true) : nullptr;
    if (!button) return;
    const std::weak_ptr<PersonIconScriptOf> weak = std::static_pointer_cast<PersonIconScriptOf>(shared_from_this());
    *clickToken_ = button->OnClick().Subscribe([weak] {
      if (const auto self = weak.lock()) self->RaiseOnClick();
    });
  }

  // A tile shown in place may be its own template: letting go of the template and the click
  // handlers when the tile goes breaks that cycle (and any handler's hold on its screen).
  void OnDestroy() override {
    templateTile_.reset();
    onClick_->clear();
    PersonIconScript::OnDestroy();
  }

 protected:
  PersonIconScriptOf() = default;
  PersonIconScriptOf(const PersonIconScriptOf&) = default;

  void RaiseOnClick() {
    if (onClick_->empty()) return;
    const auto handlers = *onClick_;  // a handler may add another
    const auto tile = AsTileType();
    for (const auto& handler : handlers) handler(tile);
  }

 private:
  TilePtr templateTile_;
  Platform::NotCopied<std::vector<ClickHandler>> onClick_;
  Platform::NotCopied<Platform::Subscription> clickToken_;
};

}  // namespace Kelvora::App::UI::PersonIcons

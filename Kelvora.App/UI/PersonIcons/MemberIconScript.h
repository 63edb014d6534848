// MemberIconScript: the tile of one member search result (ResultWithConnection): photo, the
// two-line name (full name, then role name), badges for the viewer's connection state, and the
// click routes that open the screen fitting that state.
//
//   auto tile = CloneTemplate(memberTemplate, list);
//   tile->Initialize(memberTemplate, result);     // or Initialize(memberTemplate): cleared
//   tile->AddConnectionListener();                // None: a new request; Pending: the pending
//                                                 // list; otherwise the member's profile
//   tile->AddOnClick(&MemberIconScript::LoadMyProfile);   // a route of the screen's own
//
// Badges: pendingConnectionIcon while Pending, connectionIcon while Connected or Favorite,
// favoriteIcon while Favorite; a badge object the template lacks is skipped. A cleared tile
// (no result) has ID DbMemberRoleMaster::None, no e-mail, no badge, the default sprite and
// alpha 0.5. The photo loads without waiting; without one the default sprite is shown. A click
// route is chosen once, from the result shown when it is added. The click actions and the
// photo load report their failures to the unhandled-failure sink; AddPendingListener on a
// result with nothing pending throws InvalidOperationException and adds nothing.
// Names and role names are member-typed: they enter the rich text as literal spans.
// Thread rule: main thread only. Ownership: a component of the tile's object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconScriptOf.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI::PersonIcons {

class MemberIconScript : public PersonIconScriptOf<std::int64_t, MemberIconScript> {
 public:
  using ResultPtr = std::shared_ptr<Data::ResultWithConnection>;

  // The snapshot of a member tile: its result besides the selection, template and handlers.
  class MemberIconData final : public TypedIconData {
   public:
    explicit MemberIconData(const MemberIconScript& tile) : TypedIconData(tile), result_(tile.Result) {}
    [[nodiscard]] std::int64_t ID() const override;
    [[nodiscard]] const ResultPtr& Result() const noexcept { return result_; }

   protected:
    TilePtr Create(const std::shared_ptr<Platform::Transform>& parent) override;

   private:
    ResultPtr result_;
  };

  MemberIconScript() = default;
  MemberIconScript(const MemberIconScript&) = default;

  // Template parts (each optional).
  std::shared_ptr<Platform::GameObject> pendingConnectionIcon;
  std::shared_ptr<Platform::GameObject> connectionIcon;
  std::shared_ptr<Platform::GameObject> favoriteIcon;
  // The sprite of profileImage at initialisation, shown while there is no photo.
  std::shared_ptr<Platform::Sprite> defaultImage;
  std::optional<std::string> email;
  // The shown result, or null.
  ResultPtr Result;

  [[nodiscard]] std::int64_t ID() const override;
  [[nodiscard]] std::optional<std::string> Email() const override { return email; }
  [[nodiscard]] std::shared_ptr<Data::PersonIconData> GetData() override;
  [[nodiscard]] std::int64_t Item() const override { return ID(); }
  [[nodiscard]] TilePtr AsTileType() override;
  [[nodiscard]] bool HasMember() const noexcept { return Result != nullptr; }

  // The common set-up, then cleared.
  void Initialize(TilePtr templateTile) override;
  // The common set-up, then the result shown.
  void Initialize(TilePtr templateTile, ResultPtr memberResult);
  virtual void SetMember(ResultPtr memberResult);
  virtual void ClearMember();

  // Click routes chosen from the shown result. The second form opens a new request that already
  // names the two spheres. Both throw as AddPendingListener for a pending result without a
  // pending request or suggestion.
  void AddConnectionListener();
  void AddConnectionListener(std::int64_t mainSphereID, std::int64_t subSphereID);
  // The received or sent requests, or the received suggestions; InvalidOperationException when
  // the result has neither a pending request nor a suggestion.
  void AddPendingListener();

  // Click actions a screen adds itself (each loads its screen; failures reach the sink).
  static void LoadMyProfile(TilePtr icon);
  static void LoadProfile(TilePtr icon);
  static void LoadTwoProfile(TilePtr icon);
  static void LoadManage(TilePtr icon);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemberIconScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PersonIconScriptOf::RemapReferences(map);
    map.Remap(pendingConnectionIcon, connectionIcon, favoriteIcon);
  }

 private:
  void DoInitialize(TilePtr templateTile);
  void AddConnectionListener(ClickHandler loadSomeoneProfile);
  void ShowBadges(Data::ConnectionStatus status) const;
  static Platform::Task<> ShowPhoto(std::weak_ptr<MemberIconScript> self, ResultPtr result,
                                    std::shared_ptr<Platform::Image> image);

  static void LoadReqIn(TilePtr icon);
  static void LoadReqOut(TilePtr icon);
  static void LoadSugIn(TilePtr icon);
  static void LoadSomeoneProfile(TilePtr icon);
};

}  // namespace Kelvora::App::UI::PersonIcons

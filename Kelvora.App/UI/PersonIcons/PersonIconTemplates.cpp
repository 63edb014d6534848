/*
 * Assembles the person tiles as object trees. BuildTile makes the part they share, a fixed-width
 * tile with photo, name and optional toggle, and hands back the pieces; a builder then adds a
 * script to that object and points its fields at them. BuildMember does this for both member sizes
 * and adds the badges, while the slot builder puts a contact script on a finished member tile. The
 * scripts are returned without Initialize having been called, which is left to the caller.
 */
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"

namespace Kelvora::App::UI::PersonIcons {

namespace {

// Width of every tile, and the height of all but the large one, which is 1.3 times as high.
constexpr float kTileSize = 120;

struct TileParts {
  std::shared_ptr<Platform::GameObject> tile;
  std::shared_ptr<Platform::Image> photo;
  std::shared_ptr<KVText> name;
};

TileParts BuildTile(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent, float height,
                    bool toggle) {
  TileParts parts;
  parts.tile = Platform::GameObject::Create(name, parent);
  parts.tile->AddComponent<Platform::RectTransform>()->SetSizeDelta({kTileSize, height});
  const auto layout = parts.tile->AddComponent<Platform::LayoutElement>();
  layout->SetPreferredWidth(kTileSize);
  layout->SetPreferredHeight(height);
  parts.tile->AddComponent<Platform::CanvasGroup>();
  const auto background = parts.tile->AddComponent<Platform::Image>();
  background->SetColor(Palette::Paper);
  parts.tile->AddComponent<Platform::Button>()->SetTargetGraphic(background);
  // The photo spans 0.7 of the width, 84 units, so taking 84 units off the height keeps it square:
  // a height of 120 puts its bottom at 0.3, a height of 156 at about 0.46.
  const float photoBottom = 1 - (kTileSize * 0.7f) / height;
  parts.photo = AnchoredChild("Photo", parts.tile, {0.15f, photoBottom}, {0.85f, 1})->AddComponent<Platform::Image>();
  parts.photo->SetSprite(Platform::Sprite::Create(std::make_shared<Platform::Texture>(2, 2)));
  // The name strip is 36 units high at either size: from 0 to 0.3 at height 120, from about 0.23
  // to 0.46 at 156, which leaves the space below free for a tagline.
  parts.name = AnchoredChild("Name", parts.tile, {0, photoBottom - 0.3f * kTileSize / height}, {1, photoBottom})
                   ->AddComponent<KVText>();
  parts.name->SetFontSize(14);
  parts.name->SetColor(Palette::Ink);
  parts.name->SetRichText(true);
  if (toggle) {
    const auto box = AnchoredChild("Select", parts.tile, {0.78f, 0.8f}, {1, 1});
    const auto back = box->AddComponent<Platform::Image>();
    const auto check = AnchoredChild("Check", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
    check->SetColor(Palette::Accent);
    const auto select = box->AddComponent<Platform::Toggle>();
    select->SetTargetGraphic(back);
    select->SetCheckGraphic(check);
  }
  return parts;
}

// A badge takes 0.18 of the width and of the height at the top edge, and starts inactive, so a new
// tile shows no state until something activates it.
std::shared_ptr<Platform::GameObject> Badge(const std::string& name, const std::shared_ptr<Platform::GameObject>& tile,
                                            float left, Platform::Color color) {
  const auto badge = AnchoredChild(name, tile, {left, 0.82f}, {left + 0.18f, 1});
  badge->AddComponent<Platform::Image>()->SetColor(color);
  badge->SetActive(false);
  return badge;
}

// TScript must have the photo, name and three badge fields set here; without badges those three
// are left untouched.
template <typename TScript>
std::shared_ptr<TScript> BuildMember(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                     float height, PersonIconOptions options) {
  const auto parts = BuildTile(name, parent, height, options.toggle);
  const auto script = parts.tile->AddComponent<TScript>();
  script->profileImage = parts.photo;
  script->nameText = parts.name;
  if (options.badges) {
    // Pending and connected sit on the same spot, so they would cover each other if both were
    // active. The favorite starts at 0.2, just past their right edge at 0.18.
    script->pendingConnectionIcon = Badge("PendingBadge", parts.tile, 0, {0.97f, 0.71f, 0.19f, 1});
    script->connectionIcon = Badge("ConnectedBadge", parts.tile, 0, Palette::Accent);
    script->favoriteIcon = Badge("FavoriteBadge", parts.tile, 0.2f, {0.9f, 0.3f, 0.4f, 1});
  }
  return script;
}

}  // namespace

std::shared_ptr<MemberIconScript> BuildMemberIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                  PersonIconOptions options) {
  return BuildMember<MemberIconScript>("MemberIcon", parent, kTileSize, options);
}

std::shared_ptr<LargeMemberIconScript> BuildLargeMemberIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                            PersonIconOptions options) {
  // 156 units: the extra 36 go below the name.
  const float height = kTileSize * 1.3f;
  auto script = BuildMember<LargeMemberIconScript>("LargeMemberIcon", parent, height, options);
  // The top at 0.2 stays under the name strip, whose bottom is at about 0.23 for this height.
  script->taglineText =
      AnchoredChild("Tagline", script->Owner(), {0, 0}, {1, 0.2f})->AddComponent<KVText>();
  script->taglineText->SetFontSize(12);
  script->taglineText->SetColor(Palette::Ink);
  script->taglineText->SetRichText(true);
  return script;
}

std::shared_ptr<ContactIconScript> BuildContactIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                    PersonIconOptions options) {
  // Only the toggle option counts here; badges is ignored.
  const auto parts = BuildTile("ContactIcon", parent, kTileSize, options.toggle);
  const auto script = parts.tile->AddComponent<ContactIconScript>();
  script->profileImage = parts.photo;
  script->nameText = parts.name;
  return script;
}

std::shared_ptr<SelectedForConnectionIconScript> BuildSelectedForConnectionIcon(
    const std::shared_ptr<Platform::GameObject>& parent) {
  // Default options: badges, no toggle.
  auto member = BuildMember<MemberIconScript>("SelectedForConnectionIcon", parent, kTileSize, {});
  const auto object = member->Owner();
  const auto contact = object->AddComponent<ContactIconScript>();
  // Both scripts draw on the same photo and name, so only one of them should hold a person at a
  // time.
  contact->profileImage = member->profileImage;
  contact->nameText = member->nameText;
  return object->AddComponent<SelectedForConnectionIconScript>();
}

}  // namespace Kelvora::App::UI::PersonIcons

// LargeMemberIconScript: the member tile that also shows the member's tagline, as
// - "tagline" (empty when the role has none).
//
//   auto tile = CloneTemplate(largeTemplate, list);
//   tile->Initialize(largeTemplate, result);      // taglineText: - "Builds bridges"
//
// The tagline is member-typed: it enters the rich text as a literal span.
// Thread rule: main thread only. Ownership: a component of the tile's object.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"

namespace Kelvora::App::UI::PersonIcons {

class LargeMemberIconScript final : public MemberIconScript {
 public:
  LargeMemberIconScript() = default;
  LargeMemberIconScript(const LargeMemberIconScript&) = default;

  // Template part.
  std::shared_ptr<KVText> taglineText;

  void SetMember(ResultPtr memberResult) override;
  void ClearMember() override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<LargeMemberIconScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemberIconScript::RemapReferences(map);
    map.Remap(taglineText);
  }
};

}  // namespace Kelvora::App::UI::PersonIcons

// KVText: the app's text component. It is a Platform::Text with nothing of its own, so the
// widget toolkit, the header and the players can name the app's texts by one type.
//
//   auto total = go->AddComponent<KVText>();
//   total->SetText("01:05");
//   title->SetText("Photos of " + KVText::Literal(memberTypedName));   // shown as typed, tags and all
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Text.h"

namespace Kelvora::App::UI {

class KVText : public Platform::Text {
 public:
  KVText() = default;

  // A value someone typed, as rich text that shows it character for character: no tag in it
  // styles the text around it or ends the span early.
  [[nodiscard]] static std::string Literal(std::string_view value) { return Platform::LiteralSpan(value); }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override { return Platform::CopyOf<KVText>(*this); }
};

}  // namespace Kelvora::App::UI

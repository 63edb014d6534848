// KVText: the app's text component. It is a Platform::Text with nothing of its own, so the
// widget toolkit, the header and the players can name the app's texts by one type.
//
//   auto total = go->AddComponent<KVText>();
//   total->SetText("01:05");
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Text.h"

namespace Kelvora::App::UI {

class KVText : public Platform::Text {
 public:
  KVText() = default;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override { return Platform::CopyOf<KVText>(*this); }
};

}  // namespace Kelvora::App::UI

// AppFieldScript: a FieldScript whose row belongs to the app as a whole rather than to one
// screen: it is looked up by the object's spaced name among the app-wide fields.
//
//   auto version = go->AddComponent<AppFieldScript>();     // object "AppVersion" -> "App Version"
//   auto row = co_await version->GetField();
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Kelvora.App/UI/FieldScript.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class AppFieldScript final : public FieldScript {
 public:
  AppFieldScript() = default;
  AppFieldScript(const AppFieldScript& other) : FieldScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<AppFieldScript>(*this);
  }

 protected:
  [[nodiscard]] FieldTask LoadField() override;
};

}  // namespace Kelvora::App::UI

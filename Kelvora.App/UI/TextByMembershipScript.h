// TextByMembershipScript: a static text whose wording follows the signed-in member's membership
// type. When the screen has loaded it reads the field row of the FieldScript on its object and
// shows, in the first KVText on the object or below it, the row's JSON entry for the member's
// membership type ("21": "..."), else Value2 for organisations and Value1 for everyone else.
//
//   go->AddComponent<FieldScript>();
//   go->AddComponent<TextByMembershipScript>();   // text set at every screen load
//
// Nobody signed in fails the screen-load task with the member manager's failure.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class TextByMembershipScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  TextByMembershipScript() = default;
  TextByMembershipScript(const TextByMembershipScript&) = default;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TextByMembershipScript>(*this);
  }
};

}  // namespace Kelvora::App::UI

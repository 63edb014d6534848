// ConnectionDetailsBoxScript: the one-text box of the profile screens that tells the signed-in
// member whether, and in which spheres, they are connected to the member shown.
//
//   auto box = BuildConnectionDetailsBox(profile, {0, 0.7f}, {1, 0.8f});
//   co_await box->Initialize(role, status);      // "You are connected to Ann in:\n#jazz, Music"
//
// The text is the first KVText on the box's object or below it; the button is the one on the
// box's own object. Only an active connection lists its spheres (their hashtags, or names), in
// list order; a sphere id the graph lacks is skipped with a warning. One frame later, a text cut
// at its rectangle makes the button interactable, and a click opens a message popup with the
// whole text. A box initialised again keeps one click handler, the newest. The member's name is
// shown as typed. A failed sphere text fails Initialize.
// Thread rule: main thread only. Ownership: a component of the box's object.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::Client::Tables {
class DbMemberRoleMaster;
}

namespace Kelvora::App::UI {

class ConnectionDetailsBoxScript final : public Platform::Component {
 public:
  ConnectionDetailsBoxScript() = default;
  ConnectionDetailsBoxScript(const ConnectionDetailsBoxScript& other) : Platform::Component(other) {}

  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                            Data::ConnectionStatusData connection);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ConnectionDetailsBoxScript>(*this);
  }

 private:
  static Platform::Task<> Fill(std::weak_ptr<ConnectionDetailsBoxScript> self, std::string shortName,
                               Data::ConnectionStatusData connection);
  // One frame after the text was set: a cut text enables the button and its popup.
  Platform::Routine UpdateLayout(std::shared_ptr<KVText> text, std::string memberName);

  Platform::NotCopied<Platform::Subscription> clickToken_;
};

// A box named "ConnectionDetails" under parent: a button over its background, and "Text" (a
// KVText of one size that truncates) inset in it. The button starts not interactable.
std::shared_ptr<ConnectionDetailsBoxScript> BuildConnectionDetailsBox(const std::shared_ptr<Platform::GameObject>& parent,
                                                                      Platform::Vector2 anchorMin,
                                                                      Platform::Vector2 anchorMax);

}  // namespace Kelvora::App::UI

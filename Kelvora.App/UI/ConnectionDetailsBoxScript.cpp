/*
 * Fills a text box with the state of a member connection and makes the box clickable when the text
 * doesn't fit. Initialize drops the old click subscription and hands a weak reference to Fill, a
 * static coroutine that gathers the sphere texts one await at a time and finds the box again
 * before writing to it. Only the connected text goes on to UpdateLayout, a routine that tests for
 * a cut text and stores the new subscription in clickToken_. The builder creates what these
 * methods look up: a button on the box's own object and a KVText below it.
 */
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

Platform::Task<> ConnectionDetailsBoxScript::Initialize(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                        Data::ConnectionStatusData connection) {
  if (!role) throw Platform::ArgumentNullException("role");
  // The handler of an earlier Initialize goes: only the newest text opens a popup.
  clickToken_->Reset();
  // A weak reference, so that a fill still waiting for its lookups doesn't keep the box alive.
  std::weak_ptr<ConnectionDetailsBoxScript> self =
      std::static_pointer_cast<ConnectionDetailsBoxScript>(shared_from_this());
  return Fill(std::move(self), Extensions::GetShortName(*role), std::move(connection));
}

Platform::Task<> ConnectionDetailsBoxScript::Fill(std::weak_ptr<ConnectionDetailsBoxScript> self,
                                                  std::string shortName, Data::ConnectionStatusData connection) {
  // This reference points into the by-value parameter, which lives in the coroutine's frame, so it
  // stays valid across the awaits below.
  const auto& row = connection.DbConnection;
  if (!row || row->Status() != Client::DbStatusMasterKeys::Active) {
    const auto box = self.lock();
    if (!box) co_return;
    if (const auto text = box->GetComponentInChildren<KVText>())
      text->SetText(Platform::Format("You are not connected to {0} yet", KVText::Literal(shortName)));
    co_return;
  }

  std::string spheres;
  // The body suspends at each lookup, so the loop walks a snapshot and not the list itself, which
  // other code could change in the meantime.
  for (const auto id : row->SphereConnectionList()->Snapshot()) {
    std::shared_ptr<Client::Tables::DbSphereMaster> sphere;
    try {
      sphere = AppManager::Spheres()->Item(id);
    } catch (const Platform::KeyNotFoundException&) {
      Platform::Log::Warning(
          Platform::Format("The connection names the sphere {0}, which the sphere graph lacks; it is skipped.", id));
      continue;
    }
    auto lookup = Extensions::GetHashtagOrName(std::move(sphere));
    auto shown = co_await std::move(lookup);
    // The separator depends on the text so far and not on the position: if the first of three ids
    // is skipped, the other two still give "#jazz, Music" with no leading comma.
    if (!spheres.empty()) spheres += ", ";
    spheres += shown;
  }

  // The box may have gone, or its object may be marked for destruction, while the lookups ran; the
  // gathered text is then dropped.
  const auto box = self.lock();
  if (!box || !box->Owner() || box->Owner()->IsDestroyRequested()) co_return;
  const auto text = box->GetComponentInChildren<KVText>();
  if (!text) co_return;
  text->SetText(Platform::Format("You are connected to {0} in:\n{1}", KVText::Literal(shortName), spheres));
  box->StartRoutine(box->UpdateLayout(text, std::move(shortName)));
}

Platform::Routine ConnectionDetailsBoxScript::UpdateLayout(std::shared_ptr<KVText> text, std::string memberName) {
  co_await Platform::NextFrame{};  // the text's layout is computed by then
  if (!text->IsTruncated()) co_return;
  const auto button = GetComponent<Platform::Button>();
  if (!button) co_return;
  button->SetInteractable(true);
  // The handler holds the text weakly and reads it at the click, so the popup shows what the box
  // holds at that moment, and a click after the text has gone does nothing.
  std::weak_ptr<KVText> shown = text;
  *clickToken_ = button->OnClick().Subscribe([shown, memberName] {
    const auto whole = shown.lock();
    if (!whole) return;
    AppManager::Popups()->Show<Popups::MessagePopupScript>()->Initialize(
        Platform::Format("Spheres Connected with {0}", KVText::Literal(memberName)), whole->GetText());
  });
}

std::shared_ptr<ConnectionDetailsBoxScript> BuildConnectionDetailsBox(const std::shared_ptr<Platform::GameObject>& parent,
                                                                      Platform::Vector2 anchorMin,
                                                                      Platform::Vector2 anchorMax) {
  const auto object = AnchoredChild("ConnectionDetails", parent, anchorMin, anchorMax);
  const auto background = object->AddComponent<Platform::Image>();
  background->SetColor({1, 1, 1, 1});
  const auto button = object->AddComponent<Platform::Button>();
  button->SetTargetGraphic(background);
  button->SetInteractable(false);
  // The anchors leave 3% free at each side and 5% above and below, so the text gets 94% of the
  // width and 90% of the height.
  const auto textObject = AnchoredChild("Text", object, {0.03f, 0.05f}, {0.97f, 0.95f});
  const auto text = textObject->AddComponent<KVText>();
  text->SetColor({0.1f, 0.1f, 0.1f, 1});
  text->SetFontSize(22);
  // Cutting the text at its rectangle is what UpdateLayout's IsTruncated test relies on.
  text->SetOverflow(Platform::TextOverflow::Truncate);
  text->SetRaycastTarget(false);
  return object->AddComponent<ConnectionDetailsBoxScript>();
}

}  // namespace Kelvora::App::UI

// PersonIconTemplates: the object trees of the person tiles, for screens, bars and tests. A tile
// is a square "MemberIcon" (or "LargeMemberIcon", "ContactIcon") with a canvas group and a
// background button; its "Photo" image starts with a plain default sprite, "Name" holds the
// name text, and a member tile has the badges "PendingBadge", "ConnectedBadge" and
// "FavoriteBadge". With `toggle` a "Select" toggle sits in the corner.
//
//   auto memberTemplate = BuildMemberIcon(templates);      // a template: copy it with CloneTemplate
//   memberTemplate->Owner()->SetActive(false);
//   auto slot = BuildSelectedForConnectionIcon(form);       // member and contact tile on one object
//
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"
#include "Kelvora.App/UI/PersonIcons/LargeMemberIconScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.App/UI/PersonIcons/SelectedForConnectionIconScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::PersonIcons {

struct PersonIconOptions {
  bool toggle = false;  // a selection toggle
  bool badges = true;   // the member tile's badge objects
};

std::shared_ptr<MemberIconScript> BuildMemberIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                  PersonIconOptions options = {});
std::shared_ptr<LargeMemberIconScript> BuildLargeMemberIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                            PersonIconOptions options = {});
std::shared_ptr<ContactIconScript> BuildContactIcon(const std::shared_ptr<Platform::GameObject>& parent,
                                                    PersonIconOptions options = {});
// One object with a member tile, a contact tile (sharing photo, name and canvas group) and the
// slot's button; the slot is not initialised yet.
std::shared_ptr<SelectedForConnectionIconScript> BuildSelectedForConnectionIcon(
    const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::PersonIcons

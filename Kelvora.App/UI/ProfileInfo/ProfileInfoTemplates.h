// ProfileInfoTemplates: the object tree of a profile's information view: "TagLine" and the
// sections "BioBar", "ContactBar" and "SpheresBar", each an openable bar whose content
// ("ViewWindow") holds the section. The contact section has one row object per datum
// ("FirstNameRow", "LastNameRow", "NicknameRow" (not for an organisation's further roles),
// "OrgNameRow" (organisations only), "UrlRow", "CityRow") holding the field named after its
// catalogue row, and "BirthdateRow" with the date field. The spheres section holds its bars in
// "Spheres" and shows "NoSpheres" until the first bar.
//
//   auto tree = BuildProfileInfoView(canvas);
//   co_await tree.view->Initialize(account, role);
//
// The fields' rows belong to the screen's feature (KVInputField). Thread rule: main thread only.
// Ownership: the tree belongs to parent.
#pragma once

#include <memory>

#include "Kelvora.App/UI/ProfileInfo/BioBarScript.h"
#include "Kelvora.App/UI/ProfileInfo/ContactInfoBarScript.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoViewScript.h"
#include "Kelvora.App/UI/ProfileInfo/SpheresAndConnectionsBarScript.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::ProfileInfo {

struct ProfileInfoTree {
  std::shared_ptr<ProfileInfoViewScript> view;
  std::shared_ptr<BioBarScript> bio;
  std::shared_ptr<ContactInfoBarScript> contact;
  std::shared_ptr<SpheresAndConnectionsBarScript> spheres;
  SphereBarTemplates sphereTemplates;
};

ProfileInfoTree BuildProfileInfoView(const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::ProfileInfo

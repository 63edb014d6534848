/*
 * Chooses a label's wording from a field row and the member's membership type on each screen load.
 * The row is awaited first and the member data read afterwards, so the choice follows the data
 * current at that moment.
 */
#include "Kelvora.App/UI/TextByMembershipScript.h"

#include <cstdint>
#include <map>
#include <string>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI {

Platform::Task<> TextByMembershipScript::OnScreenLoaded(const Data::Args&) {
  const auto fieldScript = GetComponent<FieldScript>();
  if (!fieldScript)
    throw Platform::InvalidOperationException("TextByMembershipScript needs a FieldScript on its object.");
  const Platform::ObjectHandle<Platform::GameObject> owner(Owner());
  const auto field = co_await fieldScript->GetField();
  const auto data = AppManager::Members()->CurrentData();
  const auto object = owner.Get();
  // The object may be destroyed while the row is awaited; in that case, or without a row, no text
  // is written.
  if (!object || !field) co_return;
  const auto texts = field->GetJsonValue<std::map<std::int32_t, std::string>>();
  std::string text;
  // An exact entry wins over the organisation test: an organisation of type 21 gets the entry for
  // 21 if there is one, not Value2.
  if (const auto entry = texts.find(data->MembershipType()); entry != texts.end()) {
    text = entry->second;
  } else if (Extensions::GetMembership(*data)->IsOrg()) {
    text = field->Value2().value_or("");
  } else {
    text = field->Value1().value_or("");
  }
  if (const auto shown = object->GetComponentInChildren<KVText>()) shown->SetText(text);
}

}  // namespace Kelvora::App::UI

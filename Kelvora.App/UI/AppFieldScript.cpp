/*
 * Supplies FieldScript's row by asking the database manager for the app field whose key is the
 * owner's name passed through CamelSpace.
 */
#include "Kelvora.App/UI/AppFieldScript.h"

#include <string>

#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Engine/GameObject.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI {

FieldScript::FieldTask AppFieldScript::LoadField() {
  const auto owner = Owner();
  return AppManager::Database()->GetAppField(TovixTools::Utils::CamelSpace(owner ? owner->Name() : std::string()));
}

}  // namespace Kelvora::App::UI

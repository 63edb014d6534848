/*
 * Opens the native date picker for the field; the base class awaits the result and stores a
 * successful pick.
 */
#include "Kelvora.App/UI/DateFieldScript.h"

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI {

Platform::Task<Data::TryResult<Platform::DateTime>> DateFieldScript::Pick() {
  return AppManager::Popups()->GetDate(Value().value_or(Platform::Time::Now()));
}

}  // namespace Kelvora::App::UI

#include "Kelvora.App/UI/FieldScript.h"

#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Engine/GameObject.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI {

FieldScript::FieldTask FieldScript::GetField() {
  if (!fieldTask_) fieldTask_ = LoadField();
  return *fieldTask_;
}

FieldScript::FieldTask FieldScript::LoadField() {
  const auto owner = Owner();
  return AppManager::Database()->GetField(AppManager::Screens()->CurrentScreen(),
                                          TovixTools::Utils::CamelSpace(owner ? owner->Name() : std::string()));
}

}  // namespace Kelvora::App::UI

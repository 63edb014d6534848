#include "Kelvora.App/UI/LW/AddActionItemScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

void AddActionItemScript::Initialize(std::function<void()> refreshListAction) {
  refreshListAction_ = std::move(refreshListAction);
  if (!field) return;
  const Platform::ObjectHandle<AddActionItemScript> row =
      std::static_pointer_cast<AddActionItemScript>(shared_from_this());
  *endEditToken_ = field->OnEndEdit().Subscribe([row](const std::string& text) {
    if (const auto alive = row.Get()) alive->Add(text);
  });
}

void AddActionItemScript::Add(const std::string& text) {
  // The field trims at the end of an edit; a text of blanks arrives empty.
  if (text.empty() || !currentTask_) return;
  try {
    currentTask_->AddActionItem(text);
  } catch (const Platform::InvalidOperationException& e) {
    // The task has no ID left: nothing was added, and the text stays for the user.
    Platform::Log::Warning(e.Message());
    AppManager::Popups()->Show<Popups::NotificationPopupScript>()->Initialize(e.Message());
    return;
  }
  if (refreshListAction_) refreshListAction_();
  if (field && field->Platform::Object::Exists()) field->SetText("");
}

}  // namespace Kelvora::App::UI::LW

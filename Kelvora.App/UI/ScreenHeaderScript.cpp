#include "Kelvora.App/UI/ScreenHeaderScript.h"

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::UI {

bool ScreenHeaderScript::HasBackButton() const {
  const auto owner = backButton ? backButton->Owner() : nullptr;
  return owner && owner->ActiveInHierarchy();
}

Platform::Task<> ScreenHeaderScript::Initialize(bool canGoBack) {
  if (Field) {
    SetTitleText(Field->Value1().value_or(""));
  } else if (titleText) {
    title_ = titleText->GetText();
  }
  if (backButton) {
    backButton->SetInteractable(canGoBack);
    backClick_.Reset();
    if (canGoBack)
      backClick_ = backButton->OnClick().Subscribe([] { Platform::Forget(AppManager::Screens()->GoBack()); });
  }
  co_return;
}

void ScreenHeaderScript::SetTitleText(const std::string& value) {
  title_ = value;
  if (titleText) titleText->SetText(value);
}

std::shared_ptr<ScreenHeaderScript> BuildScreenHeader(const std::shared_ptr<Platform::GameObject>& parent,
                                                      const std::string& title) {
  auto header = AnchoredChild("Header", parent, {0, 0.9f}, {1, 1});
  auto script = header->AddComponent<ScreenHeaderScript>();
  script->backButton = AnchoredChild("Back", header, {0, 0}, {0.15f, 1})->AddComponent<Platform::Button>();
  script->titleText = AnchoredChild("Title", header, {0.15f, 0}, {0.85f, 1})->AddComponent<KVText>();
  script->titleText->SetText(title);
  return script;
}

}  // namespace Kelvora::App::UI

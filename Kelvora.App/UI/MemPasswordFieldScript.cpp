#include "Kelvora.App/UI/MemPasswordFieldScript.h"

#include <string>
#include <utility>

#include "Kelvora.App/UI/MemConfirmFieldScript.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::UI {

void MemPasswordFieldScript::StorePassword() {
  auto account = RequireData();
  std::string text = Text();
  if (const auto repeat = repeat_.Get()) {
    const auto& repeated = repeat->Field();
    if (!repeated || !repeated->IsValid() || repeated->Text() != text) return;  // not confirmed yet
  }
  // Hashing is slow: a worker does it; the text lives only in this call.
  AddStoreTask(Platform::Run([account = std::move(account), text = std::move(text)] { account->SetPassword(text); }));
}

}  // namespace Kelvora::App::UI

/*
 * Starts a lookup of the field row at each enabling, without waiting for it, and fills the label
 * when the row arrives.
 */
#include "Kelvora.App/UI/TextFromFieldScript.h"

#include "Kelvora.App/UI/FieldScript.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

void TextFromFieldScript::OnEnable() { Platform::Forget(ShowText()); }

Platform::Task<> TextFromFieldScript::ShowText() {
  const auto fieldScript = GetComponent<FieldScript>();
  if (!fieldScript) throw Platform::InvalidOperationException("TextFromFieldScript needs a FieldScript on its object.");
  const Platform::ObjectHandle<KVText> target(text);
  const auto field = co_await fieldScript->GetField();
  // A row without Value1 empties the label, while a missing row leaves it unchanged.
  if (const auto shown = target.Get(); shown && field) shown->SetText(field->Value1().value_or(""));
}

}  // namespace Kelvora::App::UI

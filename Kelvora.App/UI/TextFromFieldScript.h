// TextFromFieldScript: shows the first text of its object's field row. Every time it is
// enabled it asks the FieldScript on the same object for the row and writes its Value1 into
// `text` (set in the template).
//
//   go->AddComponent<FieldScript>();
//   go->AddComponent<TextFromFieldScript>()->text = label;
//
// A failed lookup reaches the app's unhandled-failure sink and leaves the text as it is.
// Thread rule: main thread only. Ownership: a component of its object; `text` is a reference.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI {

class TextFromFieldScript final : public Platform::Component {
 public:
  TextFromFieldScript() = default;
  TextFromFieldScript(const TextFromFieldScript& other) : Platform::Component(other), text(other.text) {}

  std::shared_ptr<KVText> text;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TextFromFieldScript>(*this);
  }

 protected:
  void OnEnable() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(text);
  }

 private:
  Platform::Task<> ShowText();
};

}  // namespace Kelvora::App::UI

// CloneTemplate<T>(template, parent): a copy of a template component's object under parent,
// shown, and the copy's T. Tiles and bars made at run time are copied this way from templates
// that are kept hidden.
//
//   auto tile = CloneTemplate(memberTemplate, listContent);
//
// Throws ArgumentNullException("templateComponent") for a missing template.
// Thread rule: main thread only. Ownership: the copy belongs to parent.
#pragma once

#include <memory>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

template <typename T>
std::shared_ptr<T> CloneTemplate(const std::shared_ptr<T>& templateComponent,
                                 const std::shared_ptr<Platform::GameObject>& parent) {
  if (!templateComponent || !templateComponent->Owner()) throw Platform::ArgumentNullException("templateComponent");
  const auto copy = Platform::GameObject::Instantiate(*templateComponent->Owner(), parent);
  copy->SetActive(true);
  return copy->template GetComponent<T>();
}

}  // namespace Kelvora::App::UI

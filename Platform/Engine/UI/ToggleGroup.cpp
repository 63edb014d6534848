/*
 * Keeps a weak list of toggles and switches members off through their own SetIsOn, so their
 * handlers run during the loop. Members therefore hands out a separate list of strong pointers,
 * which stays valid if toggles_ changes meanwhile. Expired entries are skipped on reading and
 * erased by the next Unregister.
 */
#include "Platform/Engine/UI/ToggleGroup.h"

#include <algorithm>

#include "Platform/Engine/UI/Toggle.h"

namespace Platform {

std::vector<std::shared_ptr<Toggle>> ToggleGroup::Members() const {
  std::vector<std::shared_ptr<Toggle>> members;
  for (const auto& weak : *toggles_)
    if (auto toggle = weak.lock(); toggle && toggle->Exists()) members.push_back(std::move(toggle));
  return members;
}

std::vector<std::shared_ptr<Toggle>> ToggleGroup::ActiveToggles() const {
  auto members = Members();
  std::erase_if(members, [](const auto& toggle) { return !toggle->IsOn(); });
  return members;
}

void ToggleGroup::SetAllTogglesOff() {
  for (const auto& toggle : Members()) toggle->SetIsOn(false);
}

void ToggleGroup::Register(const std::shared_ptr<Toggle>& toggle) {
  // Toggle registers from both SetGroup and OnEnable, so a repeated registration must not add a
  // second entry.
  for (const auto& weak : *toggles_)
    if (weak.lock() == toggle) return;
  toggles_->push_back(toggle);
}

void ToggleGroup::Unregister(const Toggle& toggle) {
  std::erase_if(*toggles_, [&](const auto& weak) {
    auto member = weak.lock();
    return !member || member.get() == &toggle;
  });
}

void ToggleGroup::NotifyToggleOn(const Toggle& on) {
  // A snapshot: a member's change handler may join or leave the group.
  for (const auto& toggle : Members())
    if (toggle.get() != &on) toggle->SetIsOn(false);
}

}  // namespace Platform

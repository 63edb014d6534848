// MemInfoBaseScript: the base of components that group member-data fields and fill them from one
// member's account and role (the contact section of a profile, the member-creation forms).
//
//   co_await form->PopulateFields(account, role);                       // the group's own fields
//   co_await MemInfoBaseScript::PopulateFields(myFields, account, role);  // any list of fields
//
// Every field gets the member and starts its display before any display is awaited; the task
// completes when all displays have ended and fails (with the first failure in field order) only
// then. Populating again overwrites each field's member and display.
// Thread rule: main thread only. Ownership: a component; `fields` are references into its tree.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI {

class MemInfoBaseScript : public Platform::Component {
 public:
  using DataPtr = MemInfoFieldScript::DataPtr;
  using RolePtr = MemInfoFieldScript::RolePtr;
  using FieldList = std::vector<std::shared_ptr<MemInfoFieldScript>>;

  // Template part: the group's fields in display order.
  FieldList fields;

  [[nodiscard]] virtual Platform::Task<> PopulateFields(DataPtr data, RolePtr role);
  [[nodiscard]] static Platform::Task<> PopulateFields(const FieldList& fields, DataPtr data, RolePtr role);

 protected:
  MemInfoBaseScript() = default;
  MemInfoBaseScript(const MemInfoBaseScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(fields);
  }
};

}  // namespace Kelvora::App::UI

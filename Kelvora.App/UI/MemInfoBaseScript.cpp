#include "Kelvora.App/UI/MemInfoBaseScript.h"

#include <exception>
#include <utility>

#include "Platform/Async/Async.h"

namespace Kelvora::App::UI {

Platform::Task<> MemInfoBaseScript::PopulateFields(DataPtr data, RolePtr role) {
  return PopulateFields(fields, std::move(data), std::move(role));
}

Platform::Task<> MemInfoBaseScript::PopulateFields(const FieldList& fields, DataPtr data, RolePtr role) {
  std::vector<Platform::Task<>> displays;
  displays.reserve(fields.size());
  for (const auto& field : fields) {
    // A field that throws at once still lets the others start; its failure comes with the rest.
    try {
      field->SetMember(data, role);
      displays.push_back(field->Display());
    } catch (...) {
      displays.push_back(Platform::Task<>::FromException(std::current_exception()));
    }
  }
  return Platform::WhenAll(std::move(displays));
}

}  // namespace Kelvora::App::UI

// ProjectRoleRows: what the two project role editors share: the rows of a roles display set to
// a list of stored role ids.
//
//   auto showing = ShowStoredRole(row, roleID);   // false: the role is gone, the row is empty
//   co_await std::move(showing);
//
// A stored id whose catalogue role is missing or no longer active leaves its row empty (and so
// invalid: a save needs a choice there) and logs a warning; any other failure of the lookup
// propagates.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App::UI::LW {

// Shows the role of roleID in row; answers whether it was found.
[[nodiscard]] Platform::Task<bool> ShowStoredRole(std::shared_ptr<RolesDisplayScript::RoleRowScript> row,
                                                  std::int64_t roleID);

}  // namespace Kelvora::App::UI::LW

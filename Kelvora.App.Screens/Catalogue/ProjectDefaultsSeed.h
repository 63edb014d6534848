// ProjectDefaultsSeed: what creating a project needs on a database service besides the catalogue:
// the owner's catalogue role ("Project Owner", category Projects), four template permission sets
// (the project's, its tasks', its activities' and its documents': everyone may view, members may
// also add and edit) and the JSON value of the project creation screen's "project Defaults" field
// naming them. A defaults value that names a project set is left as it is, so a second run
// writes nothing; a role of that name and category is reused.
//
//   co_await LoadCatalogue(client);                       // the field row first
//   auto report = co_await SeedProjectDefaults(client);   // report.written: false on a second run
//
// Fails with InvalidOperationException when the catalogue has no such field (load it first), or
// with the client's failure of the first request that fails (rows written before stay; the
// field is written last, so the next run writes the defaults again).
// Thread rule: any thread; continues on worker threads.
#pragma once

#include <memory>
#include <string_view>

#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App::Screens {

struct ProjectDefaultsReport {
  bool written = false;
  Data::ProjectDefaults defaults;  // what the field names now
};

inline constexpr std::string_view ProjectOwnerRoleName = "Project Owner";

[[nodiscard]] Platform::Task<ProjectDefaultsReport> SeedProjectDefaults(std::shared_ptr<Client::KelvoraClient> client);

}  // namespace Kelvora::App::Screens

/*
 * Gives the project creation field its default role and permission sets, unless it names a project
 * set already. The field row is found through its feature first, since both must come from the
 * catalogue. New rows are then inserted one after another, each yielding a key, and the keys are
 * joined into one JSON value written to the field last. That value is what a later run tests, so
 * it must not be written before the rows it names exist.
 */
#include "Kelvora.App.Screens/Catalogue/ProjectDefaultsSeed.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Screens {
namespace {

using Client::DbStatusMasterKeys;
using Client::PermissionsFlags;
using Client::Tables::DbFeatureMaster;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbRoleMaster;

constexpr std::string_view kFeature = "LWCreateProject";
constexpr std::string_view kField = "project Defaults";  // the field script's name of "projectDefaults"
constexpr auto kProjects = static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Projects);

// The defaults a field names, or none when it names no project set (no value, or not readable).
std::optional<Data::ProjectDefaults> Named(const DbFieldMaster& field) {
  // The project set's key alone decides. A missing or empty value, text that cannot be read and a
  // key of 0 all give none, so a value with owner role 5 and project set 0 is replaced. Failures
  // other than FormatException pass through.
  if (!field.JsonValue() || field.JsonValue()->empty()) return std::nullopt;
  try {
    auto defaults = field.GetJsonValue<Data::ProjectDefaults>();
    if (defaults.ProjectPermissionsID() != 0) return defaults;
  } catch (const Platform::FormatException&) {
  }
  return std::nullopt;
}

// Each call inserts a row of its own, so the project, task, activity and document sets can later
// be changed separately. The key is read only after the insert has completed.
Platform::Task<std::int64_t> InsertTemplate(std::shared_ptr<Client::KelvoraClient> client) {
  auto set = Client::DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
  set->SetEveryoneFlags(PermissionsFlags::View);
  set->SetInvolvedFlags(PermissionsFlags::View | PermissionsFlags::Add | PermissionsFlags::Edit);
  co_await Platform::ReleaseContext(client->Insert(set));
  co_return set->RowID();
}

// Looks for a role to reuse before inserting one. Name and category must both match: a role of the
// same name that lacks the Projects category is passed over, and so is one without a category
// list. The first match is returned.
Platform::Task<std::int64_t> OwnerRole(std::shared_ptr<Client::KelvoraClient> client) {
  auto searching = client->SearchRows<DbRoleMaster>();
  const auto roles = co_await Platform::ReleaseContext(std::move(searching));
  for (const auto& role : roles) {
    const auto categories = role->CategoryList() ? role->CategoryList()->Snapshot() : std::vector<std::int32_t>{};
    if (role->Name() == ProjectOwnerRoleName && std::find(categories.begin(), categories.end(), kProjects) != categories.end())
      co_return role->RowID();
  }
  auto role = Client::DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
  role->SetName(std::string(ProjectOwnerRoleName));
  role->SetShortDesc(std::string("Leads the project"));
  // The list has to be created before Add can be called on it, and it is filled before the insert
  // so that the new role has its category from the start.
  role->SetCategoryList(std::make_shared<Client::RegistrableList<std::int32_t>>());
  role->CategoryList()->Add(kProjects);
  co_await Platform::ReleaseContext(client->Insert(role));
  co_return role->RowID();
}

}  // namespace

Platform::Task<ProjectDefaultsReport> SeedProjectDefaults(std::shared_ptr<Client::KelvoraClient> client) {
  if (!client) throw Platform::ArgumentNullException("client");
  auto featureSearch = client->SearchRows<DbFeatureMaster>();
  const auto features = co_await Platform::ReleaseContext(std::move(featureSearch));
  const auto feature = std::find_if(features.begin(), features.end(), [](const auto& row) { return row->Name() == kFeature; });
  std::shared_ptr<DbFieldMaster> field;
  if (feature != features.end()) {
    const std::int64_t featureID = (*feature)->RowID();
    auto fieldSearch = client->SearchRows<DbFieldMaster>();
    const auto fields = co_await Platform::ReleaseContext(std::move(fieldSearch));
    for (const auto& row : fields) {
      const auto owners = row->FeatureMasterIDList() ? row->FeatureMasterIDList()->Snapshot() : std::vector<std::int64_t>{};
      // The owner check keeps a field of the same name under another feature from being taken. The
      // loop does not stop at a match, so the last matching row is used.
      if (row->Name() == kField && std::find(owners.begin(), owners.end(), featureID) != owners.end()) field = row;
    }
  }
  // Reached when the feature is missing as well as when only its field is.
  if (!field) {
    throw Platform::InvalidOperationException(
        "The catalogue has no project defaults field: load the catalogue before the project defaults.");
  }

  ProjectDefaultsReport report;
  // Returns before anything is inserted, with written still false.
  if (const auto named = Named(*field)) {
    report.defaults = *named;
    co_return report;
  }
  // The role comes first and is found again if a later step fails and the seed is repeated; the
  // permission sets are not searched for, so a repeated run inserts new ones.
  const auto ownerRoleID = co_await Platform::ReleaseContext(OwnerRole(client));
  const auto projectSet = co_await Platform::ReleaseContext(InsertTemplate(client));
  const auto taskSet = co_await Platform::ReleaseContext(InsertTemplate(client));
  const auto activitySet = co_await Platform::ReleaseContext(InsertTemplate(client));
  const auto docsSet = co_await Platform::ReleaseContext(InsertTemplate(client));
  const nlohmann::json value = {{"ownerRoleID", ownerRoleID},
                                {"projectPermissionsID", projectSet},
                                {"taskPermissionsID", taskSet},
                                {"activityPermissionsID", activitySet},
                                {"docsPermissionsID", docsSet}};
  // The setter starts the write without giving a task to await, so the wait below is what shows
  // whether it succeeded.
  field->SetJsonValue(value.dump());
  auto finishing = client->WaitUntilFinished();
  const auto failures = co_await Platform::ReleaseContext(std::move(finishing));
  if (!failures.empty()) throw Platform::InvalidOperationException("The project defaults field could not be written.");
  report.written = true;
  // The arguments go by position and share one type, so a swapped pair would still compile. Their
  // order is that of the JSON entries above.
  report.defaults = Data::ProjectDefaults(ownerRoleID, projectSet, taskSet, activitySet, docsSet);
  co_return report;
}

}  // namespace Kelvora::App::Screens

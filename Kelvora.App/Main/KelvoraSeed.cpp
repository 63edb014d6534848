// KelvoraSeed: the starting data of a database service: the catalogue rows the screens read
// (written where missing, so a second run writes nothing), the defaults of new projects (the
// owner's catalogue role and the template permission sets the project creation screen's
// defaults field names, written once) and, given a scenario file, members made through the
// member manager as sign-up makes them.
//
//   KelvoraSeed --service http://127.0.0.1:8123/
//   KelvoraSeed --service http://127.0.0.1:8123/ --scenario scenario.json
//   KelvoraSeed --service URL --system-images-member 999999 --photo-bucket kelvora-photos
//               --photo-pool POOL --photo-store http://127.0.0.1:4569 --photo-identity http://127.0.0.1:4570/
//
// With --system-images-member it also writes that member's first role, the default photo row
// (key 1) and the row's picture in the photo store the --photo-* options name (all four
// needed; the store's credentials come from its identity service, as the app gets them).
// A scenario is a JSON object: {"members": [{"email": "ana@example.org", "password": "secret",
// "firstName": "Ana", "lastName": "Lee", "membershipType": 1, "roleNames": ["Designer", "Coach"]}]};
// each name of "roleNames" is one role (the first holds the address), one role without it; a
// member whose address some role has already is left alone. Passwords are stored as verifiers and never printed.
// Its "projects" are made after the members, in order (the last is the most recently updated),
// through the project manager as the create screen makes them: {"owner": "ana@example.org",
// "name": "Harbour", "invited": ["bo@example.org"], "members": ["cy@example.org"],
// "roles": ["Lead", "Helper"], "deliverables": [{"name": "Plan", "tasks": ["Plan 1", "Plan 2"]}],
// "runningActivity": true}. "invited" members get an invitation row (Invited) on both sides,
// "members" an active membership on both sides; "roles" are the roles the project wants (a
// catalogue role of the Projects category of that name, made when missing); "deliverables" come
// after the first one the project is made with, each with its tasks, through the rows' own lists
// (a deliverable's "responsible", ["cy@example.org"], makes those members responsible for each of
// its tasks, each with a task of its own in its task list);
// "runningActivity" starts an activity of the owner on the project's first task. Owners,
// invitees and members are scenario members; a second run makes the projects again.
// Its "spheres" are made before the members: primary spheres with their sub-spheres,
// [{"name": "Arts", "children": ["Painting", "Sculpture"]}]; a primary sphere already there by
// name, or a child already under it by name, is kept. A member's "spheres" (names of those
// spheres) become its first role's active sphere rows. Its "requests", made after the members
// through the member manager as the request screen sends them, are {"from": "bo@example.org",
// "to": "ana@example.org", "why": "We met", "spheres": ["Arts", "Painting"]} (a main sphere, then
// sub-spheres); with "accepted": true the requestee accepts it at once, as its accept does (a
// connection). A second run sends them again.
// Standard output gets one line of what was written. Exit status: 0 when done, 1 when the
// service refused or could not be reached, 2 for a wrong command line or scenario file.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "Kelvora.App.Screens/Catalogue/CatalogueLoader.h"
#include "Kelvora.App.Screens/Catalogue/ProjectDefaultsSeed.h"
#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/CurlTransport.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "Platform/Services/DataFolder.h"
#include "Platform/Services/ServiceLocator.h"

namespace {

namespace fs = std::filesystem;
using namespace Kelvora;
using nlohmann::json;

constexpr std::chrono::seconds kTimeout{120};

struct Failure {
  std::string text;
  int status;
};

[[noreturn]] void Usage(const std::string& problem) {
  throw Failure{problem +
                    "\nusage: KelvoraSeed --service URL [--scenario FILE] [--system-images-member N --photo-bucket B\n"
                    "                   --photo-pool POOL --photo-store URL --photo-identity URL]",
                2};
}

json ReadScenario(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw Failure{"--scenario: cannot read " + file.string(), 2};
  try {
    auto scenario = json::parse(in);
    if (!scenario.is_object()) throw Failure{"--scenario: " + file.string() + " holds no JSON object", 2};
    return scenario;
  } catch (const json::exception& e) {
    throw Failure{"--scenario: " + file.string() + " is not a scenario: " + e.what(), 2};
  }
}

struct Made {
  int members = 0;
  int projects = 0;
  int requests = 0;
};

// The scenario's sphere graph (see the banner): sphere ids by name, the number of rows made.
struct Spheres {
  std::map<std::string, std::int64_t> ids;
  int made = 0;
};

Spheres MakeSpheres(Client::KelvoraClient& client, const json& scenario) {
  using Client::DbStatusMasterKeys;
  using Client::Tables::DbSphereCategories;
  using Client::Tables::DbSphereMaster;
  Spheres result;
  const auto items = scenario.value("spheres", json::array());
  if (items.empty()) return result;
  const auto held = Platform::SyncWait(client.SearchRows<DbSphereMaster>(), kTimeout);
  const auto named = [](const std::shared_ptr<DbSphereMaster>& row, const std::string& name) {
    return row->Name() && *row->Name() == name;
  };
  const auto make = [&](const std::string& name, DbSphereCategories::Keys category) {
    auto row = Client::DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
    row->SetName(name);
    row->SetSphereCategory(static_cast<std::int32_t>(category));
    Platform::SyncWait(client.Insert(row), kTimeout);
    ++result.made;
    return row;
  };
  for (const auto& item : items) {
    const auto name = item.at("name").get<std::string>();
    std::shared_ptr<DbSphereMaster> primary;
    for (const auto& row : held) {
      if (named(row, name) && row->SphereCategory() == static_cast<std::int32_t>(DbSphereCategories::Keys::Primary))
        primary = row;
    }
    if (!primary) primary = make(name, DbSphereCategories::Keys::Primary);
    result.ids[name] = primary->RowID();
    for (const auto& childName : item.value("children", std::vector<std::string>{})) {
      std::shared_ptr<DbSphereMaster> child;
      const auto children = primary->ChildSphereList() ? primary->ChildSphereList()->Snapshot() : std::vector<std::int64_t>{};
      for (const auto& row : held) {
        if (named(row, childName) && std::find(children.begin(), children.end(), row->RowID()) != children.end())
          child = row;
      }
      if (!child) {
        child = make(childName, DbSphereCategories::Keys::Standard);
        child->ParentSphereList()->Add(primary->RowID());
        primary->ChildSphereList()->Add(child->RowID());
        primary->ChildSphereWeightList()->Add(1.F);
      }
      result.ids[childName] = child->RowID();
    }
  }
  if (!Platform::SyncWait(client.WaitUntilFinished(), kTimeout).empty())
    throw Failure{"the service refused a change of a sphere", 1};
  return result;
}

std::int64_t SphereID(const Spheres& spheres, const std::string& name) {
  const auto found = spheres.ids.find(name);
  if (found == spheres.ids.end()) throw Failure{"--scenario: no sphere of the scenario is named " + name, 2};
  return found->second;
}

// The role of a scenario member's address.
std::shared_ptr<Client::Tables::DbMemberRoleMaster> RoleOf(App::AppManager::MemberManager& members,
                                                           const std::string& email) {
  auto found = Platform::SyncWait(members.TryGetRole(email), kTimeout);
  if (!found.success) throw Failure{"--scenario: no member has the address " + email, 2};
  return found.value;
}

// The catalogue role of the Projects category with that name, made when there is none.
std::shared_ptr<Client::Tables::DbRoleMaster> ProjectRole(App::AppManager::ProjectManager& projects,
                                                          const std::string& name) {
  using Category = App::IProjectManager::Category;
  for (const auto& role : projects.SearchRoles(Category::Projects)) {
    if (role->Name() == name) return role;
  }
  auto role = Client::DbRow::Create<Client::Tables::DbRoleMaster>(Client::DbStatusMasterKeys::Active);
  role->SetName(name);
  role->SetCategoryList(std::make_shared<Client::RegistrableList<std::int32_t>>());
  role->CategoryList()->Add(static_cast<std::int32_t>(Category::Projects));
  Platform::SyncWait(projects.AddRole(role), kTimeout);
  return role;
}

// The scenario's projects, through the project manager over the managers' client (see the banner).
int MakeProjects(const std::shared_ptr<App::AppManager::DatabaseManager>& database,
                 const std::shared_ptr<App::AppManager::MemberManager>& members, const json& scenario) {
  using Client::DbStatusMasterKeys;
  using namespace Client::Tables;
  const auto items = scenario.value("projects", json::array());
  if (items.empty()) return 0;
  App::AppManager::SetDatabase(database);
  App::AppManager::SetMembers(members);
  auto projects = std::make_shared<App::AppManager::ProjectManager>(database);
  Platform::SyncWait(projects->UpdateCaches(), kTimeout);
  App::AppManager::SetProjects(projects);
  const auto client = database->Client();
  // The projects' permission template: everyone may view.
  auto everyone = Client::DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
  everyone->SetEveryoneFlags(Client::PermissionsFlags::View);
  Platform::SyncWait(client->Insert(everyone), kTimeout);
  const App::Data::ProjectDefaults defaults(0, everyone->RowID(), std::nullopt, std::nullopt, std::nullopt);

  int made = 0;
  for (const auto& item : items) {
    const auto owner = RoleOf(*members, item.at("owner").get<std::string>());
    auto project = DbProjectMaster::Create(*client, DbStatusMasterKeys::Active);
    project->SetMemberRoleID(owner->MemberRoleID());
    project->SetName(item.at("name").get<std::string>());
    auto [task, memberTask] = Platform::SyncWait(projects->CreateProject(owner, project, defaults), kTimeout);
    for (const auto& email : item.value("invited", std::vector<std::string>{})) {
      const auto invitee = RoleOf(*members, email);
      auto member = Client::DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Invited);
      member->SetMemberRoleID(invitee->MemberRoleID());
      Platform::SyncWait(project->ProjectMembersList()->Add(member), kTimeout);
      auto link = Client::DbRow::Create<DbMemberProjects>(DbStatusMasterKeys::Invited);
      link->SetProjectID(project->RowID());
      link->SetProjectMembersRowID(member->RowID());
      Platform::SyncWait(invitee->MemberProjectsList()->Add(link), kTimeout);
    }
    for (const auto& email : item.value("members", std::vector<std::string>{})) {
      const auto joiner = RoleOf(*members, email);
      auto member = Client::DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);
      member->SetMemberRoleID(joiner->MemberRoleID());
      Platform::SyncWait(project->ProjectMembersList()->Add(member), kTimeout);
      auto link = Client::DbRow::Create<DbMemberProjects>(DbStatusMasterKeys::Active);
      link->SetProjectID(project->RowID());
      link->SetProjectMembersRowID(member->RowID());
      Platform::SyncWait(joiner->MemberProjectsList()->Add(link), kTimeout);
    }
    for (const auto& name : item.value("roles", std::vector<std::string>{})) {
      project->RoleIDList()->Add(ProjectRole(*projects, name)->RowID());
    }
    for (const auto& deliverableItem : item.value("deliverables", json::array())) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(DbStatusMasterKeys::Active);
      deliverable->SetName(deliverableItem.at("name").get<std::string>());
      Platform::SyncWait(project->ProjectDeliverablesList()->Add(deliverable), kTimeout);
      const auto responsible = deliverableItem.value("responsible", std::vector<std::string>{});
      for (const auto& taskName : deliverableItem.value("tasks", std::vector<std::string>{})) {
        auto work = Client::DbRow::Create<DbProjectTasks>(DbStatusMasterKeys::Active);
        work->SetName(taskName);
        Platform::SyncWait(deliverable->ProjectTasksList()->Add(work), kTimeout);
        for (const auto& email : responsible) {
          Platform::SyncWait(App::Extensions::AddMember(work, RoleOf(*members, email)), kTimeout);
        }
      }
    }
    if (item.value("runningActivity", false)) {
      auto activity = Client::DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::InProgress);
      activity->SetMemberRoleID(owner->MemberRoleID());
      activity->SetStartTime(Platform::DateTime::UtcNow());
      Platform::SyncWait(task->ProjectActivityList()->Add(activity), kTimeout);
      task->SetStatus(DbStatusMasterKeys::InProgress);
      memberTask->SetCurrentActivityID(activity->RowID());
      memberTask->ActivityIDList()->Add(activity->RowID());
    }
    // One project's rows on the service before the next, so the next is the newer.
    if (!Platform::SyncWait(client->WaitUntilFinished(), kTimeout).empty())
      throw Failure{"the service refused a change of a new project", 1};
    ++made;
  }
  return made;
}

// The scenario's requests, sent through the member manager (see the banner).
int MakeRequests(const std::shared_ptr<App::AppManager::DatabaseManager>& database,
                 const std::shared_ptr<App::AppManager::MemberManager>& members, const json& scenario,
                 const Spheres& spheres) {
  using Client::DbStatusMasterKeys;
  using Client::Tables::DbRequestedConnectionsMaster;
  const auto items = scenario.value("requests", json::array());
  if (items.empty()) return 0;
  // Sending reads the parties through the application object's slots.
  App::AppManager::SetDatabase(database);
  App::AppManager::SetMembers(members);
  int made = 0;
  for (const auto& item : items) {
    const auto from = RoleOf(*members, item.at("from").get<std::string>());
    const auto to = RoleOf(*members, item.at("to").get<std::string>());
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Sent);
    request->SetRequesterMRID(from->MemberRoleID());
    request->SetRequesteeMRID(to->MemberRoleID());
    request->SetWhyConnect(item.value("why", std::string()));
    request->SetReason(static_cast<std::int32_t>(item.value("reason", 9)));
    std::vector<std::int64_t> ids;
    for (const auto& sphere : item.value("spheres", std::vector<std::string>{})) ids.push_back(SphereID(spheres, sphere));
    request->SphereList()->SetItems(ids);
    (void)Platform::SyncWait(members->Send(request), kTimeout);
    if (item.value("accepted", false)) (void)Platform::SyncWait(App::Extensions::Accept(request), kTimeout);
    // One request's rows on the service before the next, so the next is the newer.
    if (!Platform::SyncWait(database->Client()->WaitUntilFinished(), kTimeout).empty())
      throw Failure{"the service refused a change of a new request", 1};
    ++made;
  }
  return made;
}

// The scenario's members, each an account with one role and its address, through the member
// manager (which gives each role its permission set), then its projects.
Made MakeMembers(const std::string& service, const json& scenario, const Spheres& spheres) {
  using Client::DbStatusMasterKeys;
  // The managers keep their caches in a data folder: a scratch one, removed at the end.
  const auto scratch = fs::temp_directory_path() / ("kelvora-seed-" + std::to_string(::getpid()));
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removeScratch{scratch};
  Platform::ServiceLocator::SetDataFolder(std::make_shared<Platform::LocalDataFolder>(scratch / "data", "kelvora-seed"));
  auto database = std::make_shared<App::AppManager::DatabaseManager>(std::make_shared<Client::CurlTransport>(service));
  auto members = std::make_shared<App::AppManager::MemberManager>(database);
  Platform::SyncWait(members->UpdateCaches(), kTimeout);

  Made result;
  int& made = result.members;
  for (const auto& item : scenario.value("members", json::array())) {
    const auto email = item.at("email").get<std::string>();
    if (Platform::SyncWait(members->TryGetRole(email), kTimeout).success) continue;
    std::shared_ptr<Client::Tables::DbMemberRoleMaster> role;
    auto account = members->CreateTempData(role, DbStatusMasterKeys::Active);
    account->SetMembershipType(item.value(
        "membershipType", static_cast<std::int32_t>(Client::Tables::DbMembershipTypes::Keys::FreeMember)));
    account->SetPassword(item.at("password").get<std::string>());
    role->SetFirstName(item.value("firstName", std::string("Member")));
    role->SetLastName(item.value("lastName", std::to_string(made + 1)));
    role->SetEmail(email);
    const auto roleNames = item.value("roleNames", std::vector<std::string>{});
    for (std::size_t i = 0; i < roleNames.size(); ++i) {
      auto named = i == 0 ? role : members->CreateTempRole(DbStatusMasterKeys::Active);
      named->SetFirstName(role->FirstName());
      named->SetLastName(role->LastName());
      named->SetRoleName(roleNames[i]);
    }
    Platform::SyncWait(members->InsertTempMember(), kTimeout);
    auto address = Client::DbRow::Create<Client::Tables::DbMemberEmails>(DbStatusMasterKeys::Active);
    address->SetEmail(email);
    Platform::SyncWait(role->MemberEmailsList()->Add(address), kTimeout);
    for (const auto& sphere : item.value("spheres", std::vector<std::string>{})) {
      auto row = Client::DbRow::Create<Client::Tables::DbMemberSpheres>(DbStatusMasterKeys::Active);
      row->SetSphereID(SphereID(spheres, sphere));
      Platform::SyncWait(role->MemberSpheresList()->Add(row), kTimeout);
    }
    ++made;
  }
  const auto failures = Platform::SyncWait(database->Client()->WaitUntilFinished(), kTimeout);
  if (!failures.empty()) throw Failure{"the service refused a change of a new member", 1};
  result.projects = MakeProjects(database, members, scenario);
  result.requests = MakeRequests(database, members, scenario, spheres);
  return result;
}

// The photo store a run names: its endpoint and identity service, the pool's credentials.
std::shared_ptr<Platform::StorageClient> PhotoStore(const std::string& endpoint, const std::string& identity,
                                                    const std::string& pool) {
  auto http = std::make_shared<Platform::CurlHttpExchange>();
  const std::string region(App::Settings::AwsRegion);
  auto credentials =
      std::make_shared<Platform::CognitoCredentials>(http, pool, region, Platform::CognitoOptions{identity, {}});
  Platform::AmazonS3Options options;
  options.Endpoint = {region, endpoint};
  return std::make_shared<Platform::AmazonS3Client>(std::move(http), std::move(credentials), std::move(options));
}

int Run(int argc, char** argv) {
  std::optional<std::string> service;
  std::optional<fs::path> scenarioFile;
  std::optional<std::int32_t> systemImagesMember;
  std::string bucket, pool, store, identity;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(arg + " needs a value");
    if (arg == "--service") {
      service = argv[++i];
    } else if (arg == "--scenario") {
      scenarioFile = argv[++i];
    } else if (arg == "--system-images-member") {
      const std::string value = argv[++i];
      std::size_t end = 0;
      long long number = 0;
      try {
        number = std::stoll(value, &end);
      } catch (const std::exception&) {
        end = 0;
      }
      if (end != value.size() || number <= 0 || number > INT32_MAX) Usage("--system-images-member: not a member number");
      systemImagesMember = static_cast<std::int32_t>(number);
    } else if (arg == "--photo-bucket") {
      bucket = argv[++i];
    } else if (arg == "--photo-pool") {
      pool = argv[++i];
    } else if (arg == "--photo-store") {
      store = argv[++i];
    } else if (arg == "--photo-identity") {
      identity = argv[++i];
    } else {
      Usage("unknown option " + arg);
    }
  }
  if (!service) Usage("--service is required");
  if (systemImagesMember && (bucket.empty() || pool.empty() || store.empty() || identity.empty()))
    Usage("--system-images-member needs --photo-bucket, --photo-pool, --photo-store and --photo-identity");
  const auto scenario = scenarioFile ? std::optional<json>(ReadScenario(*scenarioFile)) : std::nullopt;

  auto client = std::make_shared<Client::KelvoraClient>(*service);
  const auto report = Platform::SyncWait(App::Screens::LoadCatalogue(client), kTimeout);
  std::cout << "KelvoraSeed: " << report.inserted << " catalogue rows written, " << report.kept << " kept";
  const auto defaults = Platform::SyncWait(App::Screens::SeedProjectDefaults(client), kTimeout);
  std::cout << ", project defaults " << (defaults.written ? "written" : "kept");
  if (systemImagesMember) {
    const auto images = Platform::SyncWait(
        App::Screens::SeedSystemImages(client, PhotoStore(store, identity, pool), bucket, *systemImagesMember),
        kTimeout);
    std::cout << ", system images: role " << (images.roleWritten ? "written" : "kept") << ", default photo "
              << (images.photoWritten ? "written" : "kept") << ", its picture "
              << (images.pictureWritten ? "written" : "kept");
  }
  if (scenario) {
    const auto spheres = MakeSpheres(*client, *scenario);
    if (spheres.made > 0) std::cout << ", " << spheres.made << " spheres made";
    const auto made = MakeMembers(*service, *scenario, spheres);
    std::cout << ", " << made.members << " members made";
    if (made.projects > 0) std::cout << ", " << made.projects << " projects made";
    if (made.requests > 0) std::cout << ", " << made.requests << " requests made";
  }
  std::cout << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& failure) {
    std::cerr << "KelvoraSeed: " << failure.text << std::endl;
    return failure.status;
  } catch (const Platform::ArgumentException& e) {
    std::cerr << "KelvoraSeed: " << e.what() << " (" << e.ParamName() << ")" << std::endl;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "KelvoraSeed: " << e.what() << std::endl;
    return 1;
  }
}

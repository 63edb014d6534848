// KelvoraSeed: the starting data of a database service: the catalogue rows the screens read
// (written where missing, so a second run writes nothing) and, given a scenario file, members
// made through the member manager as sign-up makes them.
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
// "name": "Harbour", "invited": ["bo@example.org"], "runningActivity": true}. "invited" members
// get an invitation row (Invited) on both sides; "runningActivity" starts an activity of the owner
// on the project's first task. Owners and invitees are scenario members; a second run makes the
// projects again.
// Its "spheres" are written first: {"name": "Arts", "children": ["Painting", "Sculpture"]} is a
// primary sphere with its standard children; a sphere whose name a sphere has already is kept.
// A member's "memberSpheres" names spheres its role is in.
// Standard output gets one line of what was written. Exit status: 0 when done, 1 when the
// service refused or could not be reached, 2 for a wrong command line or scenario file.
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "Kelvora.App.Screens/Catalogue/CatalogueLoader.h"
#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App/Shell/Settings.h"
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
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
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
};

// The scenario's spheres (primary ones with their children) that no sphere of the name exists for.
int MakeSpheres(const std::shared_ptr<Client::KelvoraClient>& client, const json& scenario) {
  using Client::Tables::DbSphereMaster;
  using Category = Client::Tables::DbSphereCategories::Keys;
  std::vector<std::shared_ptr<DbSphereMaster>> existing = Platform::SyncWait(client->SearchRows<DbSphereMaster>(), kTimeout);
  const auto find = [&existing](const std::string& name) -> std::shared_ptr<DbSphereMaster> {
    for (const auto& sphere : existing) {
      if (sphere->Name() == name) return sphere;
    }
    return nullptr;
  };
  int made = 0;
  const auto make = [&](const std::string& name, Category category) {
    if (auto found = find(name)) return found;
    auto row = Client::DbRow::Create<DbSphereMaster>(Client::DbStatusMasterKeys::Active);
    row->SetName(name);
    row->SetSphereCategory(static_cast<std::int32_t>(category));
    Platform::SyncWait(client->Insert(row), kTimeout);
    existing.push_back(row);
    ++made;
    return row;
  };
  for (const auto& item : scenario.value("spheres", json::array())) {
    const auto primary = make(item.at("name").get<std::string>(), Category::Primary);
    for (const auto& childName : item.value("children", std::vector<std::string>{})) {
      const bool isNew = !find(childName);
      const auto child = make(childName, Category::Standard);
      if (!isNew) continue;
      child->ParentSphereList()->Add(primary->RowID());
      primary->ChildSphereList()->Add(child->RowID());
      primary->ChildSphereWeightList()->Add(1.F);
    }
  }
  if (!Platform::SyncWait(client->WaitUntilFinished(), kTimeout).empty())
    throw Failure{"the service refused a change of a new sphere", 1};
  return made;
}

// The role of a scenario member's address.
std::shared_ptr<Client::Tables::DbMemberRoleMaster> RoleOf(App::AppManager::MemberManager& members,
                                                           const std::string& email) {
  auto found = Platform::SyncWait(members.TryGetRole(email), kTimeout);
  if (!found.success) throw Failure{"--scenario: no member has the address " + email, 2};
  return found.value;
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

// The sphere of that name (a scenario's "memberSpheres" name written spheres).
std::shared_ptr<Client::Tables::DbSphereMaster> SphereNamed(const std::shared_ptr<Client::KelvoraClient>& client,
                                                            const std::string& name) {
  for (const auto& sphere : Platform::SyncWait(client->SearchRows<Client::Tables::DbSphereMaster>(), kTimeout)) {
    if (sphere->Name() == name) return sphere;
  }
  throw Failure{"--scenario: no sphere is named " + name, 2};
}

// The scenario's members, each an account with one role and its address, through the member
// manager (which gives each role its permission set), then its projects.
Made MakeMembers(const std::string& service, const json& scenario) {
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
    for (const auto& sphereName : item.value("memberSpheres", std::vector<std::string>{})) {
      const auto sphere = SphereNamed(database->Client(), sphereName);
      auto row = Client::DbRow::Create<Client::Tables::DbMemberSpheres>(DbStatusMasterKeys::Active);
      row->SetSphereID(sphere->RowID());
      Platform::SyncWait(role->MemberSpheresList()->Add(row), kTimeout);
    }
    ++made;
  }
  const auto failures = Platform::SyncWait(database->Client()->WaitUntilFinished(), kTimeout);
  if (!failures.empty()) throw Failure{"the service refused a change of a new member", 1};
  result.projects = MakeProjects(database, members, scenario);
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
  if (systemImagesMember) {
    const auto images = Platform::SyncWait(
        App::Screens::SeedSystemImages(client, PhotoStore(store, identity, pool), bucket, *systemImagesMember),
        kTimeout);
    std::cout << ", system images: role " << (images.roleWritten ? "written" : "kept") << ", default photo "
              << (images.photoWritten ? "written" : "kept") << ", its picture "
              << (images.pictureWritten ? "written" : "kept");
  }
  if (scenario) {
    if (const int spheres = MakeSpheres(client, *scenario); spheres > 0) std::cout << ", " << spheres << " spheres made";
    const auto made = MakeMembers(*service, *scenario);
    std::cout << ", " << made.members << " members made";
    if (made.projects > 0) std::cout << ", " << made.projects << " projects made";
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

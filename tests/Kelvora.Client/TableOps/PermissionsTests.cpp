// Permission sets and roles, the rights a viewer gets on a permissioned object, the status
// cascade through child lists into permission sets, and attaching a set to an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Permissions.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;
using namespace std::chrono_literals;
using Testing::FakeTransport;
using F = PermissionsFlags;

// Owner and project keys shared by the evaluation rows and the cascade rows; the children in both
// name kProject as their parent.
constexpr std::int64_t kOwner = 100;
constexpr std::int64_t kProject = 500;

// Rows the fake service holds, by table abbreviation; searches by key or by parent are
// answered from them (with the status rule when the search excludes inactive rows); status
// updates are applied, other column updates accepted.
class FakeService {
 public:
  explicit FakeService(std::map<std::string, std::vector<json>> rows) : rows_(std::move(rows)) {}

  // Answers one request under the lock, so a search never sees a half-applied status. PATCH is
  // handled before the path check, because its path names a row; apart from that, only the two
  // search paths are known and another path gets a 500.
  std::optional<HttpResponse> Answer(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    if (request.Method == "PATCH") {
      ApplyStatus(request);
      return HttpResponse{200, ""};
    }
    if (request.Path != "search" && request.Path != "search/count") return HttpResponse{500, ""};
    const json body = json::parse(request.Body);
    const std::string where = body.at("whereQuery").get<std::string>();
    const std::string abbr = body.at("tables").at(0).get<std::string>();
    // The query is not parsed, only searched for fixed fragments. A missing fragment means that
    // this filter is off, so a query with neither a key nor a parent returns all rows of the
    // table, subject to the status rule.
    const bool activeOnly = where.find(abbr + ".status >= 1") != std::string::npos;
    const auto key = NumberAfter(where, abbr + ".rowID = ");
    const auto parent = NumberAfter(where, abbr + ".parentID = ");
    // Starts as an array so that a search without hits, or for a table the fixture lacks, is
    // answered with an empty list and not with null.
    json found = json::array();
    const auto table = rows_.find(abbr);
    if (table != rows_.end()) {
      for (const auto& row : table->second) {
        if (key && row.at("rowID").get<std::int64_t>() != *key) continue;
        if (parent && row.at("parentID").get<std::int64_t>() != *parent) continue;
        // Status values of 1 and above count as active, so a row with 60 is returned and one with
        // -1 is dropped.
        if (activeOnly && row.at("status").get<int>() < 1) continue;
        found.push_back(row);
      }
    }
    // The count is taken after the same filters as the rows, so the two answers agree with each
    // other.
    if (request.Path == "search/count") return HttpResponse{200, std::to_string(found.size())};
    return HttpResponse{200, found.dump()};
  }

 private:
  // "database/{abbr}/{key}" with a "status" member: the stored row takes the new status.
  void ApplyStatus(const HttpRequest& request) {
    const json body = json::parse(request.Body);
    // An update of other columns is acknowledged but not stored, so a later search still returns
    // the old values for them.
    if (body.count("status") == 0) return;
    const auto& value = body.at("status");
    // The status is accepted both as a JSON string and as a number; reading a string as an int
    // would throw.
    const int status = value.is_string() ? std::stoi(value.get<std::string>()) : value.get<int>();
    // The path is split from the right. For "database/pm6/601" the last slash gives key 601 and
    // the one before it gives table "pm6".
    const auto keyAt = request.Path.rfind('/');
    const auto abbrAt = request.Path.rfind('/', keyAt - 1);
    const std::string abbr = request.Path.substr(abbrAt + 1, keyAt - abbrAt - 1);
    const std::int64_t key = std::stoll(request.Path.substr(keyAt + 1));
    for (auto& row : rows_[abbr]) {
      if (row.at("rowID").get<std::int64_t>() == key) row["status"] = status;
    }
  }
  static std::optional<std::int64_t> NumberAfter(const std::string& text, const std::string& prefix) {
    const auto at = text.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    // stoll stops at the first character that is not part of the number, so the rest of the query
    // may follow it directly. It accepts a minus sign, and throws if no number follows the prefix.
    return std::stoll(text.substr(at + prefix.size()));
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<json>> rows_;
};

// Searches for rows and for counts are both POST requests, so both add to the number of reads,
// while status updates do not.
[[nodiscard]] bool IsRead(const HttpRequest& request) { return request.Method == "POST"; }
[[nodiscard]] std::size_t Reads(const FakeTransport& fake) {
  const auto requests = fake.Requests();
  return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), IsRead));
}

// Collects messages under a lock and hands out a copy of them, so a test can compare sizes while
// logging may still go on. Nothing is ever removed: a test that wants only its own lines has to
// note the size beforehand.
class RecordingLogger final : public ILogger {
 public:
  void Log(std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(message);
  }
  [[nodiscard]] std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// ---- Evaluation fixture -------------------------------------------------------------------
//
// Project 500 of owner 100 is governed by set 10. Set 10 gives everyone View, connected viewers
// View|ViewPermissions, involved members View|Add; catalogue roles 1 and 2 View and Edit;
// relationship types 2 and 5 Add and Delete; organisations 900 and 901 View|EditPermissions and
// View|Delete; member roles 300 and 301 None and All. Set 11 has flags lists shorter than their
// id lists; set 12 has no connected flags. Catalogue roles: 1 and 2 (defaults that the set's
// entries override), 3 (Add), 4 (no default), 7 (All); role 8 does not exist.

json Set(std::int64_t id, json columns) {
  // columns is a private copy, so it can be completed here. Status 1 is needed for the set to be
  // found by a search that leaves out inactive rows.
  columns["rowID"] = id;
  columns["status"] = 1;
  return columns;
}

// num is the position in the project's member list and memberRoleID is the viewer the row speaks
// for. The status defaults to active, so the one inactive member has to pass -1 explicitly.
json Member(std::int64_t rowID, std::int32_t num, std::int64_t memberRoleID, std::vector<std::int64_t> roles,
            int status = 1) {
  return {{"rowID", rowID},      {"parentID", kProject}, {"num", num}, {"memberRoleID", memberRoleID},
          {"roleIDList", roles}, {"status", status}};
}

// roles and statuses belong together by position, and statuses may be shorter. num orders the
// connections of one viewer, which decides the result when several of them match.
json Connection(std::int64_t rowID, std::int64_t viewer, std::int32_t num, std::int64_t to,
                std::vector<std::int64_t> roles, std::vector<int> statuses, std::vector<std::int64_t> types,
                int status = 1) {
  return {{"rowID", rowID},
          {"parentID", viewer},
          {"num", num},
          {"toMemberRoleID", to},
          {"roleIDList", roles},
          {"statusList", statuses},
          {"relationshipTypeList", types},
          {"status", status}};
}

std::map<std::string, std::vector<json>> EvaluationRows() {
  std::map<std::string, std::vector<json>> rows;
  // Flags are bit sums: View 1, ViewPermissions 2, Add 4, Edit 8, Delete 16, EditPermissions 32,
  // and 63 for all six. So 33 is EditPermissions and View, and 17 is Delete and View. Each flags
  // list is matched to its id list by position: role 2 has flags 8.
  rows["pm"] = {
      Set(10, {{"everyoneFlags", 1},
               {"connectedFlags", 3},
               {"involvedFlags", 5},
               {"roleIDList", {1, 2}},
               {"roleFlagsList", {1, 8}},
               {"relationshipIDList", {2, 5}},
               {"relationshipFlagsList", {4, 16}},
               {"orgMRIDList", {900, 901}},
               {"orgFlagsList", {33, 17}},
               {"memberRoleIDList", {300, 301}},
               {"memberRoleFlagsList", {0, 63}}}),
      Set(11, {{"everyoneFlags", 1},
               {"roleIDList", {1, 2}},
               {"roleFlagsList", {1}},
               {"memberRoleIDList", {400, 401}},
               {"memberRoleFlagsList", {32}}}),
      Set(12, {{"everyoneFlags", 2}, {"connectedFlags", nullptr}}),
  };
  // Roles 1 and 2 default to 16, Delete, which differs from the 1 and 8 that set 10 gives them. A
  // result with Delete for these roles would show that the default was used in place of the set's
  // entry.
  rows["rm5"] = {
      {{"rowID", 1}, {"defaultPermissionsFlags", 16}, {"status", 1}},
      {{"rowID", 2}, {"defaultPermissionsFlags", 16}, {"status", 1}},
      {{"rowID", 3}, {"defaultPermissionsFlags", 4}, {"status", 1}},
      {{"rowID", 4}, {"defaultPermissionsFlags", nullptr}, {"status", 1}},
      {{"rowID", 7}, {"defaultPermissionsFlags", 63}, {"status", 1}},
  };
  // Each member isolates one branch. Member 603 joins the set's entry for role 1 with role 7 from
  // the catalogue, and 604 has role 7 first, so the search can stop there. The inactive 608 also
  // holds role 7: if it were treated as a member, the result would be All and not View.
  rows["pm6"] = {
      Member(600, 0, 300, {1, 2}), Member(601, 1, 200, {1, 2}), Member(602, 2, 201, {3}),
      Member(603, 3, 202, {1, 7}), Member(604, 4, 210, {7, 3}), Member(605, 5, 203, {}),
      Member(606, 6, 204, {4}),    Member(607, 7, 205, {8}),    Member(608, 8, 211, {7}, -1),
  };
  // Connection 700 lists type 5 before 2, the reverse of the set, so Delete shows that the
  // connection's order counts. In the same way 702, to 901, precedes 703, to 900. Connection 704
  // has role 1 revoked and role 2 in force, and 705 has a role with no status at all.
  rows["mc2"] = {
      Connection(700, 206, 0, kOwner, {1}, {1}, {5, 2}),
      Connection(701, 207, 0, kOwner, {}, {}, {}),
      Connection(702, 208, 0, 901, {}, {}, {}),
      Connection(703, 208, 1, 900, {}, {}, {}),
      Connection(704, 212, 0, kOwner, {1, 2}, {-1, 1}, {}),
      Connection(705, 213, 0, kOwner, {1}, {}, {}),
      Connection(706, 214, 0, kOwner, {1}, {1}, {5}, -1),
      Connection(707, 215, 0, kOwner, {2}, {1}, {}),
  };
  return rows;
}

// The number of active connection rows of a viewer in the fixture (its counter column).
std::int32_t ActiveConnections(const std::map<std::string, std::vector<json>>& rows, std::int64_t viewer) {
  // The count decides whether connections are searched at all. Viewer 214 has only an inactive
  // connection, so the count is 0 and the evaluation takes two reads, where viewer 207 with an
  // active one needs a third.
  std::int32_t count = 0;
  for (const auto& row : rows.at("mc2")) {
    if (row.at("parentID") == viewer && row.at("status").get<int>() > 0) ++count;
  }
  return count;
}

// Selects the call under test: the project with its member list, the overload that gets only an
// owner and a set key, or a document that was never attached to a parent.
enum class Object { Project, NoMemberList, Orphan };

struct EvaluationCase {
  const char* what;
  Object object;
  std::int64_t viewer;
  std::int64_t permissionsID;  // for NoMemberList
  F expected;
  // Number of POST requests expected for the whole evaluation. It pins down where the evaluation
  // stops, which the resulting flags alone would not show.
  std::size_t reads;
  bool warns;
};

TEST(PermissionEvaluation, FollowsTheFixedOrderWithTheCountedReads) {
  // The reads follow the order of the checks. The owner needs none, so even set key -1 does no
  // harm. A viewer listed in the set needs one, for the set; a member of the project needs a
  // second, for the member list; a third goes to a catalogue role or to the viewer's connections.
  // For viewer 201 that is the set, the members and role 3, whose default 4 is Add.
  const std::vector<EvaluationCase> cases = {
      {"owner", Object::Project, kOwner, 0, F::All, 0, false},
      {"owner of a set never found", Object::NoMemberList, kOwner, -1, F::All, 0, false},
      {"listed None beats project roles", Object::Project, 300, 0, F::None, 1, false},
      {"listed All", Object::Project, 301, 0, F::All, 1, false},
      {"project roles from set entries (not their defaults)", Object::Project, 200, 0, F::View | F::Edit, 2, false},
      {"project role from its catalogue default", Object::Project, 201, 0, F::Add, 3, false},
      {"set entry and catalogue All", Object::Project, 202, 0, F::All, 3, false},
      {"catalogue All first: the second role is never read", Object::Project, 210, 0, F::All, 3, false},
      {"member without roles: involved", Object::Project, 203, 0, F::View | F::Add, 2, false},
      {"member with a role without default: involved", Object::Project, 204, 0, F::View | F::Add, 3, false},
      {"member with a role the catalogue lacks: None", Object::Project, 205, 0, F::None, 3, true},
      {"inactive member: everyone", Object::Project, 211, 0, F::View, 2, false},
      {"member list given: the connection's types in its own order", Object::Project, 206, 0, F::Delete, 3, false},
      {"connected, nothing listed", Object::Project, 207, 0, F::View | F::ViewPermissions, 3, false},
      {"organisation through a connection, connection order", Object::Project, 208, 0, F::View | F::Delete, 3, false},
      {"organisation itself", Object::Project, 900, 0, F::View | F::EditPermissions, 2, false},
      {"inactive connection: not connected", Object::Project, 214, 0, F::View, 2, false},
      {"stranger", Object::Project, 999, 0, F::View, 2, false},
      {"no member list: the connection's roles in force", Object::NoMemberList, 206, 10, F::View, 2, false},
      {"revoked connection role grants nothing", Object::NoMemberList, 212, 10, F::Edit, 2, false},
      {"connection role without a status is not in force", Object::NoMemberList, 213, 10, F::View | F::ViewPermissions,
       2, false},
      {"no connected flags: everyone", Object::NoMemberList, 207, 12, F::ViewPermissions, 2, false},
      {"member role past the end of its flags: None", Object::NoMemberList, 401, 11, F::None, 1, true},
      {"catalogue role past the end of its flags: None", Object::NoMemberList, 215, 11, F::None, 2, true},
      {"an object without a master grants nothing", Object::Orphan, 200, 0, F::None, 0, false},
  };
  const auto rows = EvaluationRows();
  auto logger = std::make_shared<RecordingLogger>();
  // The logger is shared by all clients of the process, so it is taken away again after the loop
  // to keep it from collecting the messages of other tests.
  KelvoraClient::SetLogger(logger);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own transport, service and client. With a shared client, rows cached by
    // an earlier case could lower the read count of a later one. The responder refers to service,
    // which is declared before client and so outlives it.
    auto fake = std::make_shared<FakeTransport>();
    FakeService service(rows);
    fake->SetResponder([&service](const HttpRequest& request) { return service.Answer(request); });
    KelvoraClient client(fake);
    // One logger collects for all cases, so only growth beyond this size belongs to the current
    // one.
    const auto before = logger->Lines().size();

    auto viewer = FromJson<DbMemberRoleMaster>(
        {{"memberRoleID", c.viewer}, {"memberConnectionsCount", ActiveConnections(rows, c.viewer)}, {"status", 1}});
    client.Register(viewer);
    // The 8 counts the active members 600 to 607; the inactive 608 is not part of it. Registering
    // the project gives it the lists that the member check needs.
    auto project = FromJson<DbProjectMaster>(
        {{"rowID", kProject}, {"memberRoleID", kOwner}, {"permissionsID", 10}, {"projectMembersCount", 8}});
    client.Register(project);

    Platform::Task<PermissionsFlags> rights;
    switch (c.object) {
      case Object::Project:
        rights = PermissionUtils::GetPermissions(client, project, viewer);
        break;
      case Object::NoMemberList:
        rights = PermissionUtils::GetPermissions(client, kOwner, viewer, c.permissionsID);
        break;
      case Object::Orphan:
        rights =
            PermissionUtils::GetPermissions(client, DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active), viewer);
        break;
    }
    // The result is awaited before the reads are counted, since the evaluation may still be
    // sending requests until then.
    EXPECT_EQ(Platform::SyncWait(rights, 5s), c.expected);
    EXPECT_EQ(Reads(*fake), c.reads);
    EXPECT_EQ(logger->Lines().size() > before, c.warns);
  }
  KelvoraClient::SetLogger(nullptr);
}

TEST(PermissionEvaluation, ChildrenAndListsAnswerThroughTheirMaster) {
  auto fake = std::make_shared<FakeTransport>();
  FakeService service(EvaluationRows());
  fake->SetResponder([&service](const HttpRequest& request) { return service.Answer(request); });
  KelvoraClient client(fake);
  auto project = FromJson<DbProjectMaster>(
      {{"rowID", kProject}, {"memberRoleID", kOwner}, {"permissionsID", 10}, {"projectDocsPID", 12}});
  // This project is never registered with the client, so its lists are built by hand. They must
  // exist before the document is attached for the document to be governed through its list.
  project->CreateDbLists(client);
  auto doc = FromJson<DbProjectDocs>({{"rowID", 800}, {"parentID", kProject}, {"status", 1}});
  doc->SetDbParent(project);

  // The documents list governs its documents with set 12.
  const auto info = Platform::SyncWait(PermissionUtils::GetPermissionsInfo(client, doc), 5s);
  // The document has no set of its own, so set 12 of its list applies. The list itself gives the
  // same answer, while the project gives its own set 10.
  EXPECT_EQ(info.first, 12);
  EXPECT_EQ(info.second, std::static_pointer_cast<IDbMasterParent>(project));
  EXPECT_EQ(Platform::SyncWait(PermissionUtils::GetPermissionsInfo(client, project->ProjectDocsList()), 5s).first, 12);
  EXPECT_EQ(Platform::SyncWait(PermissionUtils::GetPermissionsInfo(client, project), 5s).first, 10);
  EXPECT_EQ(Platform::SyncWait(PermissionUtils::GetPermissionsRow(client, doc), 5s)->ID(), 12);

  auto stranger = DbMemberRoleMaster::Create(client, 999, DbStatusMasterKeys::Active);
  // Set 12 gives everyone 2, ViewPermissions, where set 10 would give 1, View. The flags therefore
  // prove that the list's set was evaluated and not the project's.
  EXPECT_EQ(Platform::SyncWait(PermissionUtils::GetPermissions(client, doc, stranger), 5s), F::ViewPermissions);
}

TEST(PermissionEvaluation, FailuresReachTheCaller) {
  auto fake = std::make_shared<FakeTransport>();
  FakeService service(EvaluationRows());
  fake->SetResponder([&service](const HttpRequest& request) { return service.Answer(request); });
  KelvoraClient client(fake);
  auto viewer = DbMemberRoleMaster::Create(client, 999, DbStatusMasterKeys::Active);

  // A master whose lists were never built, once the owner and the listed roles did not answer.
  auto bare = FromJson<DbProjectMaster>({{"rowID", kProject}, {"memberRoleID", kOwner}, {"permissionsID", 10}});
  // Neither CreateDbLists nor Register is called for this project. Viewer 999 is not the owner and
  // is not listed in set 10, so the evaluation goes on to the member list and fails there. The
  // single read counted below is the one for the set.
  try {
    Platform::SyncWait(PermissionUtils::GetPermissions(client, bare, viewer), 5s);
    FAIL() << "no throw";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(),
              "Cannot get permissions from a master parent if its database lists have not been created yet.");
  }
  EXPECT_EQ(Reads(*fake), 1u);
  // A listed viewer is answered before the lists are needed.
  auto listed = DbMemberRoleMaster::Create(client, 301, DbStatusMasterKeys::Active);
  EXPECT_EQ(Platform::SyncWait(PermissionUtils::GetPermissions(client, bare, listed), 5s), F::All);

  // A set the service does not hold (or holds inactive).
  EXPECT_THROW(Platform::SyncWait(PermissionUtils::GetPermissions(client, kOwner, viewer, 99), 5s),
               Platform::KeyNotFoundException);
  // The viewer is not the owner, so the set is really needed here. For the owner the same key -1
  // is never looked up.
  EXPECT_THROW(Platform::SyncWait(PermissionUtils::GetPermissions(client, kOwner, viewer, -1), 5s),
               Platform::KeyNotFoundException);
}

// ---- Status cascade -----------------------------------------------------------------------

// Project 500 (set 10) with two active members (601 with its own set 31, 602) and one inactive
// (603), one active document (701) and one deliverable (801) with one task (901, own set 32)
// with one activity row (951); the members list is governed by set 21, the documents list by
// set 22, the deliverables list by 25, the deliverable's tasks by 23, the task's activity by
// 24; the budget list's column is empty, the needs list's 0 and the photos list's -5.
std::map<std::string, std::vector<json>> CascadeRows(int setStatus = 1) {
  std::map<std::string, std::vector<json>> rows;
  // All eight sets take the same status, so a test can start with active rows under inactive sets.
  for (std::int64_t id : {10, 21, 22, 23, 24, 25, 31, 32}) {
    rows["pm"].push_back({{"rowID", id}, {"status", setStatus}});
  }
  // Member 602 has 60, an active status other than 1, which shows whether an activation overwrites
  // the status of a child that is already active. Member 603 is inactive from the start and should
  // cause no update.
  rows["pm6"] = {
      {{"rowID", 601}, {"parentID", kProject}, {"num", 0}, {"memberRoleID", 200}, {"permissionsID", 31}, {"status", 1}},
      {{"rowID", 602}, {"parentID", kProject}, {"num", 1}, {"memberRoleID", 201}, {"status", 60}},
      {{"rowID", 603}, {"parentID", kProject}, {"num", 2}, {"memberRoleID", 202}, {"status", -1}},
  };
  rows["pd2"] = {{{"rowID", 701}, {"parentID", kProject}, {"num", 0}, {"status", 1}}};
  rows["pd"] = {{{"rowID", 801},
                 {"parentID", kProject},
                 {"num", 0},
                 {"projectTasksCount", 1},
                 {"projectTasksPID", 23},
                 {"projectTasksOrderList", {0}},
                 {"status", 1}}};
  rows["pt"] = {{{"rowID", 901},
                 {"parentID", 801},
                 {"num", 0},
                 {"projectActivityCount", 1},
                 {"projectActivityPID", 24},
                 {"permissionsID", 32},
                 {"status", 1}}};
  rows["pa"] = {{{"rowID", 951}, {"parentID", 901}, {"num", 0}, {"status", 1}}};
  return rows;
}

json CascadeProject(int status) {
  // The counts cover active children only, hence 2 for three stored members. The columns with 0
  // and -5 hold no usable key, and the cascade has to pass over them without a read.
  return {{"rowID", kProject},
          {"memberRoleID", kOwner},
          {"permissionsID", 10},
          {"projectMembersCount", 2},
          {"projectMembersPID", 21},
          {"projectDocsCount", 1},
          {"projectDocsPID", 22},
          {"projectNeedsPID", 0},
          {"projectPhotosPID", -5},
          {"projectDeliverablesCount", 1},
          {"projectDeliverablesPID", 25},
          {"projectDeliverablesOrderList", {0}},
          {"status", status}};
}

// "table/key" of each status update, in the order sent.
std::vector<std::string> StatusPatches(const FakeTransport& fake) {
  // Updates without a status are left out, so the order shows the cascade alone. The text after
  // the first slash is kept: "database/pm/10" becomes "pm/10".
  std::vector<std::string> patches;
  for (const auto& request : fake.Requests()) {
    if (request.Method != "PATCH" || json::parse(request.Body).count("status") == 0) continue;
    patches.push_back(request.Path.substr(request.Path.find('/') + 1));
  }
  return patches;
}
// The last status sent for each "table/key".
std::map<std::string, std::string> StatusSent(const FakeTransport& fake) {
  // A later update of the same row replaces the earlier one, so after two cascades the map shows
  // the outcome of the second. Strings and numbers are both turned into plain text such as "-1".
  std::map<std::string, std::string> sent;
  for (const auto& request : fake.Requests()) {
    if (request.Method != "PATCH") continue;
    const auto body = json::parse(request.Body);
    if (body.count("status") == 0) continue;
    const auto& value = body.at("status");
    sent[request.Path.substr(request.Path.find('/') + 1)] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return sent;
}
// Keys of the permission sets that were searched for. The 11 is the length of "pm.rowID = ". The
// result is sorted because separate branches may read in any order, but duplicates stay, so a set
// that was read twice makes the comparison fail.
std::vector<std::int64_t> SetsRead(const FakeTransport& fake) {
  std::vector<std::int64_t> sets;
  for (const auto& request : fake.Requests()) {
    if (request.Method != "POST") continue;
    const auto body = json::parse(request.Body);
    if (body.at("tables").at(0) != "pm") continue;
    const auto where = body.at("whereQuery").get<std::string>();
    sets.push_back(std::stoll(where.substr(where.find("pm.rowID = ") + 11)));
  }
  std::sort(sets.begin(), sets.end());
  return sets;
}
// Position of the first match. A missing entry is reported without ending the test, and the size
// of the list is returned, so the comparison that asked for it can still be evaluated.
std::size_t At(const std::vector<std::string>& order, const std::string& what) {
  const auto at = std::find(order.begin(), order.end(), what);
  EXPECT_NE(at, order.end()) << what;
  return static_cast<std::size_t>(at - order.begin());
}

// Load() has to run first in each test: it creates the service, connects it to the transport and
// registers the project. The client is built from fake_, so fake_ must stay declared before it.
// Tests wait for WaitUntilFinished before they look at the recorded requests, as updates can still
// be under way when a status call returns.
class StatusCascade : public ::testing::Test {
 protected:
  void Load(int projectStatus, int setStatus = 1) {
    service_ = std::make_unique<FakeService>(CascadeRows(setStatus));
    fake_->SetResponder([this](const HttpRequest& request) { return service_->Answer(request); });
    project_ = FromJson<DbProjectMaster>(CascadeProject(projectStatus));
    client_.Register(project_);
  }
  template <typename T>
  std::shared_ptr<T> Cached(const std::shared_ptr<DbList<T>>& list, std::int64_t rowID) {
    return Platform::SyncWait(list->Get(rowID, false), 5s);
  }

  std::shared_ptr<FakeTransport> fake_ = std::make_shared<FakeTransport>();
  KelvoraClient client_{fake_};
  std::unique_ptr<FakeService> service_;
  std::shared_ptr<DbProjectMaster> project_;
};

TEST_F(StatusCascade, DeactivateChangesTheRowBeforeItsListsAndEachSetAfterItsSubtree) {
  Load(1);
  Platform::SyncWait(PermissionUtils::Deactivate(client_, project_), 5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());

  const auto order = StatusPatches(*fake_);
  // Seven rows and eight sets: the project, two active members, the document, the deliverable, the
  // task and the activity, then sets 10, 21 to 25, 31 and 32.
  ASSERT_EQ(order.size(), 15u) << ::testing::PrintToString(order);
  EXPECT_EQ(order.front(), "pm5/500");
  EXPECT_EQ(order.back(), "pm/10");
  EXPECT_LT(At(order, "pm6/601"), At(order, "pm/31"));
  // The list's set waits for all of its members and also for the set that belongs to one of them.
  // No order is expected between the members, documents and deliverables lists, so only relations
  // within one branch are checked.
  for (const char* member : {"pm6/601", "pm6/602", "pm/31"}) EXPECT_LT(At(order, member), At(order, "pm/21"));
  EXPECT_LT(At(order, "pd2/701"), At(order, "pm/22"));
  // Deliverable, task, activity: each row before the level below it, each set after its subtree.
  EXPECT_LT(At(order, "pd/801"), At(order, "pt/901"));
  EXPECT_LT(At(order, "pt/901"), At(order, "pa/951"));
  EXPECT_LT(At(order, "pa/951"), At(order, "pm/24"));
  // The way back up: set 24 of the activity list, the task's own set 32, set 23 of the task list,
  // and last set 25 of the deliverables list.
  EXPECT_LT(At(order, "pm/24"), At(order, "pm/32"));
  EXPECT_LT(At(order, "pm/32"), At(order, "pm/23"));
  EXPECT_LT(At(order, "pm/23"), At(order, "pm/25"));
  // Sets with ids 0, -5 or none are never read; the inactive member is not visited.
  EXPECT_EQ(SetsRead(*fake_), (std::vector<std::int64_t>{10, 21, 22, 23, 24, 25, 31, 32}));

  EXPECT_EQ(project_->Status(), DbStatusMasterKeys::Inactive);
  const auto& members = project_->ProjectMembersList();
  for (std::int64_t id : {601, 602, 603}) EXPECT_EQ(Cached(members, id)->Status(), DbStatusMasterKeys::Inactive);
  // The count starts at 2 and follows the two members that became inactive; the third was never
  // part of it.
  EXPECT_EQ(project_->ProjectMembersCount(), 0);
  const auto sent = StatusSent(*fake_);
  for (const char* set : {"pm/10", "pm/21", "pm/22", "pm/23", "pm/24", "pm/25", "pm/31", "pm/32"}) {
    EXPECT_EQ(sent.at(set), "-1") << set;
  }
  EXPECT_EQ(sent.at("pa/951"), "-1");
}

TEST_F(StatusCascade, ActivateWithAStatusKeepsActiveChildrenAndReactivatesTheSets) {
  // The project starts active and its sets inactive, so the sets have something to change while
  // the children do not.
  Load(1, -1);
  Platform::SyncWait(PermissionUtils::Activate(client_, project_, DbStatusMasterKeys::Completed), 5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());

  EXPECT_EQ(project_->Status(), DbStatusMasterKeys::Completed);
  const auto& members = project_->ProjectMembersList();
  EXPECT_EQ(Cached(members, 601)->Status(), DbStatusMasterKeys::Active);
  EXPECT_EQ(Cached(members, 602)->Status(), DbStatusMasterKeys::InProgress);  // keeps its own active status
  // Only the project and the sets changed; the sets were found although inactive.
  auto order = StatusPatches(*fake_);
  // Only which updates were sent matters here, so they are sorted. "pm/..." comes before "pm5/500"
  // because the slash sorts before the digit.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<std::string>{"pm/10", "pm/21", "pm/22", "pm/23", "pm/24", "pm/25", "pm/31", "pm/32",
                                             "pm5/500"}));
  const auto sent = StatusSent(*fake_);
  EXPECT_EQ(sent.at("pm5/500"), "70");
  // The status passed in, sent as 70, is for the row itself. The sets get plain 1.
  for (const auto& [set, status] : sent) {
    if (set != "pm5/500") {
      EXPECT_EQ(status, "1") << set;
    }
  }
}

TEST_F(StatusCascade, ACompletedTaskKeepsItsActivityAndItsSetsActive) {
  Load(1, -1);
  // The rows are fetched level by level, as each list is reached only through the row above it.
  // Requests up to this point are counted, so that only the updates of the activation are
  // compared.
  const auto deliverable = Cached(project_->ProjectDeliverablesList(), 801);
  const auto task = Cached(deliverable->ProjectTasksList(), 901);
  const auto activity = Cached(task->ProjectActivityList(), 951);
  const auto before = StatusPatches(*fake_).size();
  Platform::SyncWait(PermissionUtils::Activate(client_, task, DbStatusMasterKeys::Completed), 5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());

  EXPECT_EQ(task->Status(), DbStatusMasterKeys::Completed);
  EXPECT_EQ(activity->Status(), DbStatusMasterKeys::Active);
  const auto order = StatusPatches(*fake_);
  std::vector<std::string> sent(order.begin() + static_cast<std::ptrdiff_t>(before), order.end());
  // The activity row is already active and sends nothing. Set 23 governs the list that holds the
  // task, which lies above the starting point, so it is not touched either.
  EXPECT_EQ(sent, (std::vector<std::string>{"pt/901", "pm/24", "pm/32"}));
  EXPECT_EQ(StatusSent(*fake_).at("pt/901"), "70");
}

TEST_F(StatusCascade, ActivateNeverReactivatesInactiveChildren) {
  Load(-1);
  // The project is already inactive, yet the call still goes down to its children. That is what
  // makes member 601 and document 701 inactive before the activation that follows.
  Platform::SyncWait(PermissionUtils::Deactivate(client_, project_), 5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());
  Platform::SyncWait(PermissionUtils::Activate(client_, project_), 5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());

  EXPECT_EQ(project_->Status(), DbStatusMasterKeys::Active);
  EXPECT_EQ(Cached(project_->ProjectMembersList(), 601)->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_EQ(Cached(project_->ProjectDocsList(), 701)->Status(), DbStatusMasterKeys::Inactive);
  const auto sent = StatusSent(*fake_);
  // These sets were sent -1 by the first call and 1 by the second; the map holds the later value.
  // Sets that belong to the project or its lists come back even when no child does.
  for (const char* set : {"pm/10", "pm/21", "pm/22"}) EXPECT_EQ(sent.at(set), "1") << set;
  // The member's own set is not reached again: its row is no longer visited.
  EXPECT_EQ(sent.at("pm/31"), "-1");
}

TEST_F(StatusCascade, AListOrAHandleChangesOnlyWhatItReaches) {
  Load(1);
  // Starting from a list changes its rows and the set that governs it, and does not go up to the
  // project or across to its other lists.
  Platform::SyncWait(PermissionUtils::SetStatus(client_, project_->ProjectDocsList(), DbStatusMasterKeys::Inactive,
                                                DbStatusMasterKeys::Inactive),
                     5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());
  EXPECT_EQ(StatusPatches(*fake_), (std::vector<std::string>{"pd2/701", "pm/22"}));
  EXPECT_EQ(project_->Status(), DbStatusMasterKeys::Active);

  // The handle stands for a permissions column that has no list of rows behind it, so the set it
  // names is the only thing to change. Set 21 also governs the members list, but no member is
  // updated.
  project_->ProjectTasksPID().Set(21);
  const auto before = StatusPatches(*fake_).size();
  Platform::SyncWait(PermissionUtils::SetStatus(client_, project_->ProjectTasksPID(), DbStatusMasterKeys::Active,
                                                DbStatusMasterKeys::Inactive),
                     5s);
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());
  const auto after = StatusPatches(*fake_);
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
            (std::vector<std::string>{"pm/21"}));
  EXPECT_EQ(project_->Status(), DbStatusMasterKeys::Active);
}

TEST(StatusCascadeLocal, AnUnregisteredRowChangesLocallyAndReadsNoSet) {
  auto fake = std::make_shared<FakeTransport>();
  KelvoraClient client(fake);
  // The project is created but not registered, and its document is new. Sets 10, 22 and 31 are all
  // named, but without registration the change stays in memory, and the transport must see no
  // request of any kind.
  auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
  project->SetPermissionsID(10);
  project->SetProjectDocsPID(22);
  auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  doc->SetPermissionsID(31);
  // Declined already counts as inactive, so the cascade leaves it as it is and does not replace it
  // with Inactive.
  auto gone = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Declined);
  Platform::SyncWait(project->ProjectDocsList()->Add(doc), 5s);
  Platform::SyncWait(project->ProjectDocsList()->Add(gone), 5s);

  Platform::SyncWait(PermissionUtils::Deactivate(client, project), 5s);
  EXPECT_EQ(project->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_EQ(doc->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_EQ(gone->Status(), DbStatusMasterKeys::Declined);
  EXPECT_EQ(fake->Count(), 0u);
}

// ---- SetPermissions -----------------------------------------------------------------------

class PlainPermissioned final : public IPermissioned {
 public:
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t&, bool) override { return nullptr; }
};

TEST(SetPermissions, StoresTheKeyInEveryKindOfPermissionsColumn) {
  auto fake = std::make_shared<FakeTransport>();
  KelvoraClient client(fake);
  auto set = FromJson<DbPermissionsMaster>({{"rowID", 44}, {"status", 1}});
  auto project = DbProjectMaster::Create(client, DbStatusMasterKeys::Active);
  auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);

  PermissionUtils::SetPermissions(*project, *set);
  PermissionUtils::SetPermissions(*doc, *set);
  PermissionUtils::SetPermissions(*project->ProjectDocsList(), *set);
  // The handle is a copy held in a local variable, yet a write through it arrives in the project's
  // column.
  auto tasks = project->ProjectTasksPID();
  PermissionUtils::SetPermissions(tasks, *set);
  EXPECT_EQ(project->PermissionsID(), 44);
  EXPECT_EQ(doc->PermissionsID(), 44);
  EXPECT_EQ(project->ProjectDocsPID(), 44);
  // The qualified name reads the stored key from the base class; the method of the same name in
  // the derived class returns the handle.
  EXPECT_EQ(project->DbProjectMasterBase::ProjectTasksPID(), 44);

  // It implements the interface but is neither a row nor a list nor a column handle, so there is
  // no column that could take the key.
  PlainPermissioned other;
  try {
    PermissionUtils::SetPermissions(other, *set);
    FAIL() << "no throw";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "Unknown IPermissioned child type.");
    EXPECT_EQ(e.ParamName(), "permissioned");
  }
  // A set that was never inserted has no key to give.
  auto unsaved = DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
  // Reading the key of the new set fails before the document is written, so the document keeps 44.
  EXPECT_THROW(PermissionUtils::SetPermissions(*doc, *unsaved), Platform::InvalidOperationException);
  EXPECT_EQ(doc->PermissionsID(), 44);
}

// ---- Permission set and role rows ---------------------------------------------------------

TEST(PermissionSetRows, DeepCopyIsIndependentKeepsValuesAndRaisesNothing) {
  auto source = Live(FromJson<DbPermissionsMaster>({{"rowID", 44},
                                                    {"everyoneFlags", 1},
                                                    {"connectedFlags", 3},
                                                    {"involvedFlags", 5},
                                                    {"roleIDList", {1, 2, 3, 4}},
                                                    {"roleFlagsList", {1, 8, 4, 63}},
                                                    {"orgMRIDList", {900}},
                                                    {"orgFlagsList", {33}},
                                                    {"lastUpdated", "2026-03-01T10:00:00"},
                                                    {"status", 1}}));
  // Attached before the copy is made, so an event raised by copying itself would be recorded as
  // well.
  Recorder sourceChanges(*source);
  const auto copy = source->DeepCopy();
  Recorder copyChanges(*copy);

  // The copy has no primary key, so RowID() throws, but ID() still names the row it was taken
  // from.
  EXPECT_FALSE(copy->PKeySet());
  EXPECT_THROW((void)copy->RowID(), Platform::InvalidOperationException);
  EXPECT_EQ(copy->ID(), 44);
  EXPECT_FALSE(copy->FireEvents());
  EXPECT_EQ(copy->ConnectedFlags(), F::View | F::ViewPermissions);
  EXPECT_EQ(copy->InvolvedFlags(), F::View | F::Add);
  EXPECT_EQ(copy->EveryoneFlags(), F::View);
  EXPECT_EQ(copy->LastUpdated(), source->LastUpdated());
  EXPECT_EQ(copy->Status(), DbStatusMasterKeys::Active);
  EXPECT_EQ(copy->RoleIDList()->Snapshot(), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(copy->RoleFlagsList()->Count(), 4);
  // The tuples can be equal although only the source has a key, because the key column is rendered
  // as DEFAULT.
  EXPECT_EQ(copy->ToRowString(), source->ToRowString());

  // Three ways in which shared lists would show: adding to a filled list, replacing all the items
  // of another, and adding to one that starts empty. The source must keep 4, 4 and 0 items.
  copy->RoleIDList()->Add(5);
  copy->RoleFlagsList()->SetItems(std::vector<PermissionsFlags>{F::None});
  copy->MemberRoleIDList()->Add(7);
  EXPECT_EQ(source->RoleIDList()->Snapshot(), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(source->RoleFlagsList()->Count(), 4);
  EXPECT_EQ(source->MemberRoleIDList()->Count(), 0);
  // The copy's lists are wired to the copy's columns, and neither row raised anything.
  EXPECT_EQ(copy->RoleIDList()->Column().Name(), "roleIDList");
  EXPECT_TRUE(sourceChanges.changes.empty());
  EXPECT_TRUE(copyChanges.changes.empty());
}

TEST(PermissionSetRows, FlagsReadAsBooleanArraysOrNumbersAndAbsentFlagsRenderNull) {
  // The boolean arrays start with the highest of six bits: a true only in last place is 1, View,
  // and true in first and last place is 32 + 1, EditPermissions and View. The number 12 is 8 + 4,
  // Edit and Add. Both forms may occur within one list.
  const auto set = FromJson<DbPermissionsMaster>(json::parse(R"({
      "rowID": 9, "everyoneFlags": [false,false,false,false,false,true], "connectedFlags": null,
      "involvedFlags": 12, "roleIDList": [3], "roleFlagsList": [[true,false,false,false,false,true], 8],
      "status": 1})"));
  EXPECT_EQ(set->EveryoneFlags(), F::View);
  EXPECT_EQ(set->ConnectedFlags(), std::nullopt);
  EXPECT_EQ(set->InvolvedFlags(), F::Add | F::Edit);
  EXPECT_EQ(set->RoleFlagsList()->Snapshot(), (std::vector<PermissionsFlags>{F::View | F::EditPermissions, F::Edit}));
  // The tuple is split so that single columns can be checked. 1 to 3 are the flags for everyone,
  // connected and involved, written as six-digit bit strings: 12 becomes 001100.
  const auto values = SplitTupleValues(set->ToRowString());
  ASSERT_EQ(values.size(), 14u);
  EXPECT_EQ(values[0], "DEFAULT");
  EXPECT_EQ(values[1], "B'000001'");
  EXPECT_EQ(values[2], "NULL");
  EXPECT_EQ(values[3], "B'001100'");
  EXPECT_EQ(values[6], "NULL");  // an empty nullable array
}

TEST(RoleRows, ANewRoleRendersEmptyTextsAndNullDescriptions) {
  Testing::TagSequence tags{{1234567}};
  const auto role = DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
  // Columns without a value render in three ways: required texts as an empty text, optional
  // columns as NULL, and sphereList as an empty array. Checking by position shows which rule each
  // column follows.
  const auto values = SplitTupleValues(role->ToRowString());
  ASSERT_EQ(values.size(), 14u);
  EXPECT_EQ(values[1], Text(""));
  EXPECT_EQ(values[2], Text(""));
  EXPECT_EQ(values[3], "NULL");
  EXPECT_EQ(values[4], "NULL");
  EXPECT_EQ(values[8], "'{}'");   // sphereList, never NULL
  EXPECT_EQ(values[11], "NULL");  // defaultPermissionsFlags
  EXPECT_EQ(values[13], "1");
}

}  // namespace
}  // namespace Kelvora::Client::Tables

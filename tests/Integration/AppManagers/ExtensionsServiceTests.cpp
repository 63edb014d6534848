// The member and connection operations of Extensions against the test service, each change
// read back by a second client: e-mail in mixed case, search records, party statuses with
// their index rows, pending lists, kinds of connection, the UI permissions of a row, the
// project-membership lookups and lookups of active rows over rows the app holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::PermissionsFlags;
using Client::ServiceTesting::Wait;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberEmails;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSphereMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = DbStatusMasterKeys;
using ::testing::ElementsAre;

// Runs the Extensions operations through the app's client on rows that another client wrote, and
// checks the results directly or through a third, freshly made client. The fixtures build on each
// other: the base starts with an empty service and writes roles, one layer adds the real member
// manager with its membership types, and another a fake one whose signed-in role the test sets.
// Changes made through setters on live rows travel in the background, so the tests settle both
// clients before anyone reads what was written. Several tests place an inactive row ahead of the
// active one, or deactivate a row the app still holds, to show that status decides and not mere
// presence.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The app's client and database manager with an empty service; roles are written by another client.
class ExtensionsServiceTest : public ManagerServiceTest {
 protected:
  // The managers go into AppManager's static slots, where the operations look for them. No member
  // manager is installed at this level, so a test on this fixture alone cannot rely on one.
  ExtensionsServiceTest() : database(NewStart()) {
    AppManager::SetScreens(screens);
    AppManager::SetDatabase(database);
  }

  // A role written by the other client, first role of a new member unless told.
  std::shared_ptr<DbMemberRoleMaster> InsertRole(std::int32_t index = 0) {
    // Every call takes a new member number, so two calls give two unrelated members even with the
    // same index. Ids of consecutive members with the same index lie 100 apart, which the
    // pending-list test counts on.
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(nextMember++, index),
                                           DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    role->SetFirstName("Ann");
    role->SetLastName("Lee");
    Wait(writer.Insert(role));
    return role;
  }
  // Waits for the queued writes of both clients, and expects that neither reports a failure.
  // Setters on an inserted row return before the service has the change, so a read by another
  // client without this could still see the old values.
  void Settle() {
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
  }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  // The number the next role will get. Reading it without advancing it gives the id of a member
  // that does not exist yet, which the membership test uses.
  std::int64_t nextMember = 5000;
};

// With the member manager, its membership types loaded.
class ExtensionsService : public ExtensionsServiceTest {
 protected:
  // The types must be on the service before the caches are updated, because that update is what
  // loads them. Type 21 later stands for an organisation target and type 1 for one that is not.
  ExtensionsService() {
    InsertMembershipType(1, "Free", false);
    InsertMembershipType(10, "Group", true);
    InsertMembershipType(21, "Business", true);
    members = Install(std::make_shared<AppManager::MemberManager>(database));
    Wait(members->UpdateCaches());
  }

  // The app's own live copy of a role the other client wrote.
  std::shared_ptr<DbMemberRoleMaster> Mine(const std::shared_ptr<DbMemberRoleMaster>& role) {
    // The role passed in belongs to the writer's client, and changing that object would go out
    // through the writer. Only its id is used here, so the operation under test works on a row of
    // the app's client.
    return Wait(members->GetRole(role->MemberRoleID()));
  }

  std::shared_ptr<AppManager::MemberManager> members;
};

// With a signed-in role that the test chooses.
class ExtensionsPermissionsService : public ExtensionsServiceTest {
 protected:
  // The fake member manager is already constructed when this body runs, as members are initialised
  // first. Its current role is empty until a test sets it.
  ExtensionsPermissionsService() { AppManager::SetMembers(fakeMembers); }
  // Frames until the task is done: the service's answer takes as long as it takes, however
  // many frames pass meanwhile.
  template <typename T>
  T Finish(Platform::Task<T> task) {
    // The frame limit is the largest int, so in practice only the 30 seconds can end the wait
    // early. The frames have to run on this thread while the task is pending, because the widgets
    // must be called on it.
    driver.RunUntil([&] { return task.IsCompleted(); }, std::numeric_limits<int>::max(), std::chrono::seconds(30));
    // Hands out the task's result or throws its exception, which is how the test without a
    // signed-in member sees the failure.
    return Platform::SyncWait(std::move(task));
  }
  std::shared_ptr<FakeMemberManager> fakeMembers = std::make_shared<FakeMemberManager>();
};

TEST_F(ExtensionsService, SetEmailLowerCasesTheRoleAndItsFirstActiveRowAndAddsOneWhenMissing) {
  const auto withRow = InsertRole();
  // The inactive row is added first, so an operation that took the first row of the list without
  // looking at its status would change this one and leave the active one as it was.
  auto inactive = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Inactive);
  inactive->SetEmail("old@example.org");
  Wait(withRow->MemberEmailsList()->Add(inactive));
  auto existing = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
  existing->SetEmail("first@example.org");
  Wait(withRow->MemberEmailsList()->Add(existing));
  // This role has no e-mail row at all, so the operation has to add one for it. The other role
  // takes the path where an existing row is updated.
  const auto withoutRow = InsertRole();
  Settle();

  for (const auto& role : {withRow, withoutRow}) {
    // Letters outside ASCII are lower-cased alike in every locale.
    Wait(Extensions::SetEmail(Mine(role), "Ana.ÉLODIE@Example.ORG"));
  }
  Settle();

  // A new client holds none of these rows in memory, so what it reads comes from the service and
  // not from a copy that one of the other clients changed.
  Client::KelvoraClient reader(BaseUrl());
  for (const auto& role : {withRow, withoutRow}) {
    const auto read = Wait(reader.GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
    EXPECT_EQ(read->Email(), "ana.élodie@example.org");
    const auto active = Wait(read->MemberEmailsList()->TypedGetActive());
    // One active row is the right answer for both roles: where a row existed, a second one must
    // not appear, and where none did, exactly one must have been added.
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->Email(), "ana.élodie@example.org");
    // The same row id shows that the address was changed in place, not by replacing the row.
    if (role == withRow) {
      EXPECT_EQ(active[0]->RowID(), existing->RowID());
    }
  }
  // The inactive row must keep its old address. The second argument lets the read return a row
  // that is not active.
  EXPECT_EQ(Wait(reader.GetRow<DbMemberEmails>(inactive->RowID(), false))->Email(), "old@example.org");
}

TEST_F(ExtensionsService, SearchRecordHoldsTheSearchColumnsAndThePhotoOnlyWhenThereIsOne) {
  const auto plain = InsertRole();
  // Index 2 makes this an organisation role, so its full name is the organisation's, "Acme",
  // although it has the same first and last name as the other role, which is shown as "Ann Lee".
  const auto pictured = InsertRole(2);
  auto photo = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
  photo->SetPhotoAlbum("Work");
  Wait(pictured->MemberPhotosList()->Add(photo));
  // The photo's id is taken after the awaited Add, so the role points at a row the service already
  // has.
  pictured->SetMemberPhotoID(photo->RowID());
  pictured->SetOrgName("Acme");
  pictured->SetTagLine("Builds bridges");
  Settle();

  std::set<std::string> searchColumns;
  for (const auto& column : Settings::MemberSearchColumns()) searchColumns.insert(column.Name());
  // Collects the keys of a record into a set, so the comparison covers exactly which columns are
  // present and ignores their order. An extra column fails the test just as a missing one does.
  const auto names = [](const Client::DbRowColumns& record) {
    std::set<std::string> keys;
    for (const auto& [key, value] : record.Json().items()) keys.insert(key);
    return keys;
  };

  // With a photo, the record joins columns of two tables: the role's own and the album and number
  // of its profile photo.
  const auto withPhoto = Wait(Extensions::CreateDbRowColumns(Mine(pictured)));
  EXPECT_EQ(names(withPhoto), searchColumns);
  EXPECT_EQ(withPhoto.Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()), pictured->MemberRoleID());
  EXPECT_EQ(withPhoto.Get<std::optional<std::int64_t>>(DbMemberRoleMaster::MemberPhotoIDColumn()), photo->RowID());
  EXPECT_EQ(withPhoto.Get<std::string>(DbMemberPhotos::PhotoAlbumColumn()), "Work");
  EXPECT_EQ(withPhoto.Get<std::int32_t>(DbMemberPhotos::NumColumn()), photo->Num());
  EXPECT_EQ(withPhoto.Get<std::optional<std::string>>(DbMemberRoleMaster::TagLineColumn()), "Builds bridges");
  EXPECT_EQ(Extensions::GetFullName(withPhoto), "Acme");

  const auto withoutPhoto = Wait(Extensions::CreateDbRowColumns(Mine(plain)));
  // Without a photo, these two columns must be absent, not present with an empty value. The role's
  // own photo id column is not removed from the expected set, and it reads as no value below.
  searchColumns.erase(DbMemberPhotos::PhotoAlbumColumn().Name());
  searchColumns.erase(DbMemberPhotos::NumColumn().Name());
  EXPECT_EQ(names(withoutPhoto), searchColumns);
  EXPECT_EQ(withoutPhoto.Get<std::optional<std::int64_t>>(DbMemberRoleMaster::MemberPhotoIDColumn()), std::nullopt);
  EXPECT_EQ(Extensions::GetFullName(withoutPhoto), "Ann Lee");
}

// Lookups of active rows, each over a row the app read and then deactivated itself, so that
// only its memory still holds it: the row counts as missing, as the service would answer.
TEST_F(ExtensionsService, ActiveOnlyLookupsRefuseAnInactiveRowTheAppHolds) {
  // The project cache, as the start-up makes it.
  const auto projects = Install(std::make_shared<AppManager::ProjectManager>(database));
  Wait(projects->UpdateCaches());
  (void)Wait(database->GetUpdatedCache<DbHashtagMaster>(false));  // the hashtag cache likewise
  // Records the photo requests it receives. The last check of the test expects none, so the lookup
  // of an inactive photo has to fail before an image is asked for.
  const auto photos = std::make_shared<FakePhotoManager>();
  AppManager::SetPhotos(photos);
  const auto client = database->Client();

  struct Case {
    const char* name;
    std::function<Platform::Task<>()> lookup;  // prepares the row, then starts the lookup
    const char* failure;
  };
  const std::vector<Case> cases = {
      {"removing a member from a deactivated project",
       [&] {
         // The writer creates the project and the app's client reads it while it is still active.
         // The app then deactivates its own copy, so the row stays in its memory with the new
         // status.
         const auto member = InsertRole()->MemberRoleID();
         auto written = DbProjectMaster::Create(writer, S::Active);
         written->SetMemberRoleID(member);
         written->SetName("Bridge");
         written->SetPermissionsID(5);
         Wait(writer.Insert(written));
         const auto project = Wait(client->GetRow<DbProjectMaster>(written->RowID()));
         project->SetStatus(S::Inactive);
         Settle();
         // Returned without waiting, so the failure surfaces in the loop below, which expects it
         // there.
         return projects->RemoveMember(project->RowID(), member);
       },
       "A DbProjectMaster with the given pKey was not found."},
      {"the hashtag of a sphere, deactivated since it was read",
       [&] {
         auto written = DbRow::Create<DbHashtagMaster>(S::Active);
         written->SetName("#old");
         Wait(writer.Insert(written));
         const auto hashtag = Wait(client->GetRow<DbHashtagMaster>(written->RowID()));
         hashtag->SetStatus(S::Inactive);
         Settle();
         // The lookup by name already treats the deactivated hashtag as missing and answers null.
         // The lookup by id through the sphere has to agree with it, but reports this by throwing.
         EXPECT_EQ(Wait(database->GetHashtagOrDefault("#old")), nullptr);
         auto sphere = DbRow::Create<DbSphereMaster>(S::Active);
         sphere->SetHashtag(hashtag->RowID());
         // Drops the lookup's result so that the case fits the common task type. The sphere is a
         // parameter and not a capture because the lambda object is gone once this statement ends:
         // a parameter lives in the coroutine's frame, while a capture would be read from a
         // destroyed object after the first suspension.
         return [](std::shared_ptr<DbSphereMaster> sphere) -> Platform::Task<> {
           (void)co_await Extensions::GetDbHashtag(std::move(sphere));
         }(std::move(sphere));
       },
       "A DbHashtagMaster with the given pKey was not found."},
      {"a profile photo, deactivated since the photo list was read",
       [&] {
         const auto written = InsertRole();
         auto photo = DbRow::Create<DbMemberPhotos>(S::Active);
         Wait(written->MemberPhotosList()->Add(photo));
         written->SetMemberPhotoID(photo->RowID());
         Settle();
         const auto role = Mine(written);
         // Reading the list before the change is what puts the photo in the app's memory.
         // Deactivating it through this same list leaves the role's photo id pointing at a row
         // that is held but no longer active.
         const auto held = Wait(role->MemberPhotosList()->GetAll());
         EXPECT_EQ(held.size(), 1U);
         held.at(0)->SetStatus(S::Inactive);
         Settle();
         return Extensions::GetPhotoAsync(role, nullptr);
       },
       "A DbMemberPhotos with the given pKey was not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Preparation and lookup both run inside the try, so the message has to be compared as well:
      // it names the table of the row that was refused. An exception of another type is not caught
      // here and fails the test.
      Wait(c.lookup());
      ADD_FAILURE() << "the inactive row was answered";
    } catch (const Platform::KeyNotFoundException& e) {
      EXPECT_STREQ(e.what(), c.failure);
    }
  }
  EXPECT_TRUE(photos->requests.empty());
}

// One pending connection with index rows for its parties, the setter run through the app's
// client, and the column and the party's index row read back by a second client.
TEST_F(ExtensionsService, PartyStatusesWriteTheColumnAndTheIndexRowThatFollows) {
  enum class Party { Sender, Requestee, Suggestee1, Suggestee2 };
  // One setter call and its two effects. The row status is that of the connection itself, where
  // Inactive means it has not been sent yet. The value is what the setter receives and what the
  // party's column must hold afterwards, whatever happens to the index row.
  struct Case {
    const char* name;
    bool request;
    Party party;
    S rowStatus;
    std::optional<S> indexBefore;  // none: the party has no index row
    S value;
    std::optional<S> indexAfter;
    bool noReceiver = false;  // the receiving party is DbMemberRoleMaster::None
  };
  // The column takes the value in each case; the index row follows under conditions. It stays as
  // it was while the connection is unsent or when the value is Sent. Otherwise it takes the value,
  // except for a suggestee who was waiting: AcceptedWaiting followed by Declined gives
  // AcceptedOtherCanceled, while Sent followed by Declined gives Declined. Without an index row,
  // or without a receiving party, the column must still be written and the setter must not fail.
  const std::vector<Case> cases = {
      {"unsent request", true, Party::Requestee, S::Inactive, S::Sent, S::Declined, S::Sent},
      {"unsent suggestion", false, Party::Suggestee1, S::Inactive, S::AcceptedWaiting, S::Declined, S::AcceptedWaiting},
      {"Sent writes only the column", true, Party::Sender, S::Sent, S::AcceptedWaiting, S::Sent, S::AcceptedWaiting},
      {"requestee declines", true, Party::Requestee, S::Sent, S::Sent, S::Declined, S::Declined},
      {"requester accepted", true, Party::Sender, S::Sent, S::Sent, S::Accepted, S::Accepted},
      {"suggester declined", false, Party::Sender, S::Sent, S::Sent, S::Declined, S::Declined},
      {"waiting suggestee declined", false, Party::Suggestee1, S::Sent, S::AcceptedWaiting, S::Declined,
       S::AcceptedOtherCanceled},
      {"sent suggestee declined", false, Party::Suggestee2, S::Sent, S::Sent, S::Declined, S::Declined},
      {"waiting suggestee accepted", false, Party::Suggestee2, S::Sent, S::AcceptedWaiting, S::Accepted, S::Accepted},
      {"no index row", false, Party::Suggestee1, S::Sent, std::nullopt, S::Declined, std::nullopt},
      {"no requestee", true, Party::Requestee, S::Sent, std::nullopt, S::Declined, std::nullopt, true},
      {"no suggestee", false, Party::Suggestee2, S::Sent, std::nullopt, S::Declined, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New roles for each case keep the index lists free of rows from earlier cases.
    const auto sender = InsertRole();
    const auto receiver = InsertRole();
    const auto receiverID = c.noReceiver ? DbMemberRoleMaster::None : receiver->MemberRoleID();
    const auto partyRole = c.party == Party::Sender ? sender : receiver;
    std::shared_ptr<DbRow> connection;
    if (c.request) {
      auto request = DbRow::Create<DbRequestedConnectionsMaster>(c.rowStatus);
      request->SetRequesterMRID(sender->MemberRoleID());
      request->SetRequesteeMRID(receiverID);
      request->SetWhyConnect("fair");
      connection = request;
    } else {
      auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(c.rowStatus);
      suggestion->SetSuggesterMRID(sender->MemberRoleID());
      // The party under test takes the receiver's place and the other suggestee gets 99900, an id
      // no role was written for. When the second suggestee is tested, the first is therefore
      // 99900; otherwise the second is.
      suggestion->SetSuggestee1MRID(c.party == Party::Suggestee2 ? 99900 : receiverID);
      suggestion->SetSuggestee2MRID(c.party == Party::Suggestee2 ? receiverID : 99900);
      suggestion->SetWhyConnect("fair");
      connection = suggestion;
    }
    // The connection goes in before its index row, because the index row is created from the
    // connection's key.
    Wait(writer.Insert(connection));
    // Reads the party's index row back by its key, whatever its status.
    std::function<S(Client::KelvoraClient&)> readIndex;
    // Works for all four index tables, taking the row type from the list it is given. It also
    // leaves behind a reader for the row it added, since the type is no longer known once the
    // lambda returns.
    const auto add = [&]<typename TIndex>(const std::shared_ptr<Client::DbList<TIndex>>& list) {
      auto row = TIndex::Create(connection->PKey(), *c.indexBefore);
      Wait(list->Add(row));
      // Captures the id and not the row, so the check asks the service instead of looking at the
      // writer's copy.
      readIndex = [id = row->RowID()](Client::KelvoraClient& reader) {
        return Wait(reader.GetRow<TIndex>(id, false))->Status();
      };
    };
    // The list follows from two choices: the sender's side has the outgoing lists and the
    // receiving side the incoming ones, each with one table for requests and one for suggestions.
    // Without a starting status no row is added and the reader stays empty.
    if (c.indexBefore) {
      if (c.party == Party::Sender && c.request)
        add(partyRole->MemRequestedConnectionOutList());
      else if (c.party == Party::Sender)
        add(partyRole->MemSuggestedConnectionOutList());
      else if (c.request)
        add(partyRole->MemRequestedConnectionInList());
      else
        add(partyRole->MemSuggestedConnectionInList());
    }
    Settle();

    const auto client = database->Client();
    const auto key = connection->PKey();
    if (c.request) {
      // The read must accept inactive rows, because the unsent connections are stored as Inactive
      // and would otherwise count as missing.
      auto mine = Wait(client->GetRow<DbRequestedConnectionsMaster>(key, false));
      Wait(c.party == Party::Sender ? Extensions::SetSenderStatus(mine, c.value)
                                    : Extensions::SetRequesteeStatus(mine, c.value));
    } else {
      auto mine = Wait(client->GetRow<DbSuggestedConnectionsMaster>(key, false));
      // The sender's setter has the same name for requests and suggestions and is chosen by the
      // row's type, while each suggestee has a setter of its own.
      Wait(c.party == Party::Sender       ? Extensions::SetSenderStatus(mine, c.value)
           : c.party == Party::Suggestee1 ? Extensions::SetSuggestee1Status(mine, c.value)
                                          : Extensions::SetSuggestee2Status(mine, c.value));
    }
    // The setters write the column and the index row through the app's client; both have to be on
    // the service before the new reader looks.
    Settle();

    Client::KelvoraClient reader(BaseUrl());
    if (c.request) {
      const auto read = Wait(reader.GetRow<DbRequestedConnectionsMaster>(key, false));
      EXPECT_EQ(c.party == Party::Sender ? read->RequesterStatus() : read->RequesteeStatus(), c.value);
    } else {
      const auto read = Wait(reader.GetRow<DbSuggestedConnectionsMaster>(key, false));
      EXPECT_EQ(c.party == Party::Sender       ? read->SuggesterStatus()
                : c.party == Party::Suggestee1 ? read->Suggestee1Status()
                                               : read->Suggestee2Status(),
                c.value);
    }
    // The reader is empty when the party had no index row. Such a case then only shows that the
    // setter completed and that the column was written.
    if (readIndex) {
      EXPECT_EQ(readIndex(reader), c.indexAfter);
    }
  }
}

TEST_F(ExtensionsService, PendingListsOfTheRequesteeFindWhatTheRequesterWroteWhileStillPending) {
  const auto requestee = InsertRole();
  std::vector<std::int64_t> pending;
  // All five requests are themselves Sent and differ only in the status of their index rows, so
  // the result shows that the index row decides what counts as pending.
  for (const S status : {S::Sent, S::AcceptedWaiting, S::Accepted, S::Declined, S::AcceptedOtherCanceled}) {
    const auto requester = InsertRole();
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(requester->MemberRoleID());
    request->SetRequesteeMRID(requestee->MemberRoleID());
    request->SetWhyConnect("fair");
    Wait(writer.Insert(request));
    Wait(requestee->MemRequestedConnectionInList()->Add(DbMemRequestedConnectionIn::Create(request->RowID(), status)));
    // The requester's side gets an index row with the same status, so each request is listed at
    // both ends, as an outgoing one for its requester and an incoming one for the requestee.
    Wait(
        requester->MemRequestedConnectionOutList()->Add(DbMemRequestedConnectionOut::Create(request->RowID(), status)));
    // The expectation uses the client's own rule for active statuses instead of a fixed list, so
    // it stays in step if that rule changes.
    if (Client::IsActiveStatus(status)) pending.push_back(request->RowID());
  }
  Settle();

  const auto mine = Mine(requestee);
  std::vector<std::int64_t> found;
  for (const auto& request : Wait(Extensions::GetReqIn(*mine))) found.push_back(request->RowID());
  // Compares vectors, so the requests must also come back in the order in which they were written.
  EXPECT_EQ(found, pending);
  // This role is only ever a requestee here. Its outgoing requests and incoming suggestions must
  // be empty, which would fail if a lookup read the wrong list.
  EXPECT_TRUE(Wait(Extensions::GetReqOut(*mine)).empty());
  EXPECT_TRUE(Wait(Extensions::GetSugIn(*mine)).empty());
  // The first pending request came from the role inserted directly after the requestee, so its id
  // is 100 higher: the next member number with the same index.
  const auto sender = Wait(Extensions::GetSender(*Wait(Extensions::GetReqIn(*mine))[0]));
  EXPECT_EQ(sender->MemberRoleID(), requestee->MemberRoleID() + 100);
}

TEST_F(ExtensionsService, AnOrganisationTargetIsAnyToOrgAndNobodySignedInCannotDecideFurther) {
  auto connection = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
  // Type 21 settles the answer by itself, so the call succeeds although no member is signed in.
  connection->SetToMembershipType(21);
  EXPECT_EQ(Extensions::GetConnectionType(*connection), Data::ConnectionType::AnyToOrg);
  // Past the target's own membership the signed-in member's account decides.
  connection->SetToMembershipType(1);
  EXPECT_THROW((void)Extensions::GetConnectionType(*connection), Platform::InvalidOperationException);
}

// A widget that records what it was given and on which thread.
struct RecordingWidget final : UI::IPermissionedUI {
  // Each widget appends to a vector shared with the others, so one record shows the order between
  // widgets as well as the flags and the thread of each call.
  void SetPermissions(PermissionsFlags flags) override { calls->emplace_back(name, flags, std::this_thread::get_id()); }
  std::string name;
  std::shared_ptr<std::vector<std::tuple<std::string, PermissionsFlags, std::thread::id>>> calls;
};

TEST_F(ExtensionsPermissionsService, UIPermissionsReachTheWidgetsInOrderOnTheMainThread) {
  auto set = DbRow::CreateForReading<DbPermissionsMaster>();
  // These flags are what a viewer without a special relation to the row receives; the value 1 is
  // what the second viewer below sees as View.
  set->ReadJson(nlohmann::json{{"everyoneFlags", 1}, {"status", 1}});
  set->OnDeserialization();
  // The copy is what gets inserted, and the id the e-mail row refers to below is the copy's, not
  // that of the row it was made from.
  auto fresh = set->DeepCopy();
  Wait(writer.Insert(fresh));
  const auto owner = InsertRole();
  auto emailRow = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
  emailRow->SetEmail("a@example.org");
  emailRow->SetPermissionsID(fresh->RowID());
  Wait(owner->MemberEmailsList()->Add(emailRow));
  Settle();
  const auto mine = Wait(database->Client()->GetRow<DbMemberRoleMaster>(owner->MemberRoleID()));
  // Taken through the app's client, not from the writer's row, because the permissions are worked
  // out for a row the app holds. The owner has a single active e-mail row, so it is the first.
  const auto target = Wait(mine->MemberEmailsList()->TypedGetActive())[0];
  const auto calls = std::make_shared<std::vector<std::tuple<std::string, PermissionsFlags, std::thread::id>>>();
  auto first = std::make_shared<RecordingWidget>();
  first->name = "first";
  first->calls = calls;
  auto second = std::make_shared<RecordingWidget>();
  second->name = "second";
  second->calls = calls;
  // The test itself runs on the main thread, so its own id is what the widgets have to report.
  const auto mainThread = std::this_thread::get_id();

  struct Case {
    std::int64_t viewer;
    PermissionsFlags expected;
  };
  // The same row is seen by two viewers: its owner gets All, whatever the permission set gives to
  // everyone, and the unrelated role 987600 gets only View.
  for (const auto& c : {Case{owner->MemberRoleID(), PermissionsFlags::All}, Case{987600, PermissionsFlags::View}}) {
    SCOPED_TRACE(c.viewer);
    calls->clear();
    // The viewer is made in memory and not inserted, so signing in a role here needs no row on the
    // service. For the owner it is a separate object with the same id.
    fakeMembers->current = DbMemberRoleMaster::Create(*database->Client(), c.viewer, DbStatusMasterKeys::Active);
    EXPECT_EQ(Finish(Extensions::SetUIPermissions(target, {first, second})), c.expected);
    // Asserted before the entries are read by index, and it also shows that each widget was called
    // once and not twice.
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0], std::make_tuple(std::string("first"), c.expected, mainThread));
    EXPECT_EQ((*calls)[1], std::make_tuple(std::string("second"), c.expected, mainThread));
  }

  // With no widgets it still answers.
  EXPECT_EQ(Finish(Extensions::SetUIPermissions(target)), PermissionsFlags::View);

  fakeMembers->current = nullptr;
  // The loop left two calls behind, so without this the check at the end would find them and fail
  // although the widget was left alone.
  calls->clear();
  try {
    (void)Finish(Extensions::SetUIPermissions(target, {first}));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "Attempted to access signed-in member when no member is signed in.");
  }
  // With nobody signed in, the failure has to come before a widget is touched; it must not be
  // given flags that belong to no viewer.
  EXPECT_TRUE(calls->empty());
}

// The project-membership lookups over rows written by another client in list order, read
// through the app's client; none where a list's first match would throw. An inactive row of
// the id comes first, so only a lookup that skips it finds the active one.
TEST_F(ExtensionsServiceTest, MembershipLookupsAnswerTheFirstActiveRowOrNone) {
  const auto owner = InsertRole()->MemberRoleID();
  const auto ann = InsertRole()->MemberRoleID();
  const auto bo = InsertRole()->MemberRoleID();
  // Uses the next member number without taking it, so the id is well formed but no role and no
  // project row exists for it.
  const auto nobody = DbMemberRoleMaster::CreateID(nextMember, 0);
  auto project = DbProjectMaster::Create(writer, S::Active);
  project->SetMemberRoleID(owner);
  project->SetName("Bridge");
  project->SetPermissionsID(5);
  Wait(writer.Insert(project));
  // Filled only from the active rows, so an id that is missing here is one for which the lookup
  // must answer none.
  std::map<std::int64_t, std::int64_t> activeMember;  // role -> its active project-member row
  for (const auto& [id, status] :
       std::vector<std::pair<std::int64_t, S>>{{ann, S::Inactive}, {ann, S::Active}, {bo, S::Inactive}}) {
    auto member = DbRow::Create<DbProjectMembers>(status);
    member->SetMemberRoleID(id);
    Wait(project->ProjectMembersList()->Add(member));
    if (status == S::Active) activeMember[id] = member->RowID();
  }
  const auto writersAnn = Wait(writer.GetRow<DbMemberRoleMaster>(ann));
  std::map<std::int64_t, std::int64_t> activeProject;  // project -> ann's active member-project row
  // The project itself has an inactive row followed by an active one, the next id has only an
  // inactive row, and the id after that has none. Together they cover a skipped row, a lookup that
  // finds only inactive rows and one that finds nothing.
  for (const auto& [projectID, status] : std::vector<std::pair<std::int64_t, S>>{
           {project->RowID(), S::Inactive}, {project->RowID(), S::Active}, {project->RowID() + 1, S::Inactive}}) {
    auto row = DbRow::Create<DbMemberProjects>(status);
    row->SetProjectID(projectID);
    row->SetProjectMembersRowID(1);
    Wait(writersAnn->MemberProjectsList()->Add(row));
    if (status == S::Active) activeProject[projectID] = row->RowID();
  }
  // Only the writer has made changes up to here, so waiting for it alone is enough before the
  // app's client reads.
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  const auto client = database->Client();
  const auto projectRead = Wait(client->GetRow<DbProjectMaster>(project->RowID()));
  for (const auto id : {ann, bo, nobody}) {
    SCOPED_TRACE(id);
    const auto row = Wait(Extensions::GetMember(*projectRead, id));
    // A missing row is compared as -1 on both sides. The map is asked with contains first because
    // its index operator would insert a zero for an unknown id. Ann must give the second row
    // written for her, while the other two must give none.
    EXPECT_EQ(row ? row->RowID() : -1, activeMember.contains(id) ? activeMember[id] : -1);
  }
  const auto annRead = Wait(client->GetRow<DbMemberRoleMaster>(ann));
  for (const auto projectID : {project->RowID(), project->RowID() + 1, project->RowID() + 2}) {
    SCOPED_TRACE(projectID);
    const auto row = Wait(Extensions::GetProject(*annRead, projectID));
    EXPECT_EQ(row ? row->RowID() : -1, activeProject.contains(projectID) ? activeProject[projectID] : -1);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing

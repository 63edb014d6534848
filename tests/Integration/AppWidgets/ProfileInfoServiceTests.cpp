// The profile information view against the test service: members of person and organisation
// types with roles, birthdates, member-sphere rows and connections seeded by another client; a
// profile shown once as the signed-in member's own and once as another member's; the requests the
// app sends are counted, so "writes nothing" is checked on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/MemInfoBaseScript.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoTemplates.h"
#include "Kelvora.App/UI/TextByMembershipScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "TovixTools/Utils.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbSphereMaster;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using UI::ProfileInfo::ProfileInfoTree;

// Shows a member's profile view against a running service and checks which rows, buttons and
// toggles appear for the owner and for others, and what reaches the service. The fixture seeds
// membership types, field rows and a small sphere graph; Show builds the view, loads the profile
// through the app's member manager, and OpenBar then makes a section load its content. Tests clear
// the recorded requests just before the part they measure, so Writes counts only what that part
// sent. A derived fixture adds the photo and permission rows that member tiles need and helpers to
// look up sphere bars. Members are seeded with the writer client and must be complete before
// sign-in.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Types 72 and 73 are the keys of the Welcome field's JSON map; 71 and 74 are absent from it and
// so exercise the fallback texts.
constexpr std::int32_t kPerson = 71;
constexpr std::int32_t kOrganisation = 72;
constexpr std::int32_t kStudent = 73;  // a person type with its own wording
constexpr std::int32_t kClub = 74;     // an organisation type without

// The position gives the row id: the first name gets 910 and the tenth 919. Appending a name is
// harmless to the others, but inserting one shifts the ids after it.
constexpr const char* kFields[] = {"TagLine", "Bio", "FirstName", "LastName", "Nickname",
                                   "OrgName", "Url", "City",      "Welcome",  "Plain"};

// A field's tasks held open by the test: its display is started and left pending.
class HeldField final : public UI::MemInfoFieldScript {
 public:
  HeldField() = default;
  HeldField(const HeldField&) = default;
  // Starts a display that cannot end by itself: the task given to the base class completes only
  // when the test sets a result or an exception on the source.
  void DisplayHeld() {
    ++started;
    SetDisplayTask(source.GetTask());
  }
  // Counts the starts, so that a test can tell a display started once from one not started or
  // started twice.
  int started = 0;
  Platform::TaskCompletionSource<void> source;
};

class ProfileInfoService : public SignInTest {
 protected:
  ProfileInfoService() {
    // Done first, since the views and input fields built later by the tests rely on these
    // templates.
    UI::RegisterFieldTemplates();
    // Opening another member's profile is only recorded, which lets the tile test read the
    // arguments passed to that screen.
    RegisterRecorder(ScreenName::LCSomeoneProfile);
    InsertMembershipType(kPerson, "Person", false);
    InsertMembershipType(kOrganisation, "Organisation", true);
    InsertMembershipType(kStudent, "Student", false);
    InsertMembershipType(kClub, "Club", true);
    std::string ids;
    // Each pass inserts one field row and appends its id to the list, giving "910,911" and so on
    // up to 919 for the feature row below. The comma is left out before the first id.
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      const auto key = std::to_string(910 + i);
      ids += (i ? "," : "") + key;
      // Every field gets the same pair of texts, one for people and one for organisations. Only
      // Welcome gets a JSON map; for the rest the column is NULL, so there is nothing to look up
      // by type.
      Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"maxcharacters\", "
          "\"lastupdated\", \"status\", \"value1\", \"value2\", \"jsonvalue\") VALUES (" +
          key + ", '" + TovixTools::Utils::CamelSpace(kFields[i]) +
          "', '{900}', 0, 200, now() AT TIME ZONE 'UTC', 1, 'For people', 'For organisations', " +
          (std::string(kFields[i]) == "Welcome" ? "$j${\"72\": \"For companies\", \"73\": \"For students\"}$j$"
                                                : "NULL") +
          ")");
    }
    // Inserted after the loop because it needs the complete id list. The field rows already name
    // feature 900 in return.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (900, 'MyProfile', 5, '', 0, '{" +
        ids + "}', now() AT TIME ZONE 'UTC', 1)");
    // The rows above bypassed the app's client, so both caches are refreshed before a screen or a
    // member uses them.
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    // Primary spheres 1 and 2; 10 under 1, 20 under both, 30 under 2.
    auto fake = std::dynamic_pointer_cast<FakeSphereManager>(AppManager::Spheres());
    // Kept with its concrete type so that the constructor and tests can reach the maps of the fake
    // directly.
    spheres = fake;
    // The category follows from the id: 1 for the primaries below 10, 3 for the sub-spheres.
    for (const auto& [id, name] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "Arts"}, {2, "Business"}, {10, "Music"}, {20, "Design"}, {30, "Finance"}})
      spheres->rows[id] = ReadRow<DbSphereMaster>({{"rowID", id},
                                                  {"sphereCategory", id < 10 ? 1 : 3},
                                                  {"name", name},
                                                  {"shortDesc", "s"},
                                                  {"eSRBRating", 0},
                                                  {"lastUpdated", "2026-01-01T00:00:00"},
                                                  {"status", 1}});
    const auto& s = spheres->rows;
    spheres->primary = {s.at(1), s.at(2)};
    // Children and parents describe the same edges from both ends and must be changed together.
    // Sphere 20 sits in both child lists, which later gives it two bars.
    spheres->children[1] = {s.at(10), s.at(20)};
    spheres->children[2] = {s.at(20), s.at(30)};
    spheres->parents[10] = {s.at(1)};
    spheres->parents[20] = {s.at(1), s.at(2)};
    spheres->parents[30] = {s.at(2)};
  }

  // Several emails give one account with several roles. The type is set once on the account, while
  // nickname and birthdate are set on each role. The final wait makes sure the service has these
  // values before somebody signs in and reads them.
  Member NewOfType(std::vector<std::string> emails, std::int32_t type,
                   std::optional<Platform::DateTime> birthdate = std::nullopt) {
    auto member = NewMember(std::move(emails));
    member.account->SetMembershipType(type);
    for (const auto& role : member.roles) {
      role->SetNickname("Nick");
      role->SetBirthdate(birthdate);
    }
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    return member;
  }
  // Adds the row with the writer client, as if it had been stored earlier from elsewhere. The
  // connection ids are filled in before the insert; leaving them out gives a sphere without
  // connected members, whose bar cannot be opened unless it is a main one.
  void AddSphere(const std::shared_ptr<DbMemberRoleMaster>& role, std::int64_t sphereID, DbStatusMasterKeys status,
                 std::vector<std::int64_t> connections = {}) {
    auto row = Client::DbRow::Create<DbMemberSpheres>(status);
    row->SetSphereID(sphereID);
    row->ConnectionMRIDList()->Populate(connections);
    Client::ServiceTesting::Wait(role->MemberSpheresList()->Add(row));
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  }
  static std::shared_ptr<Platform::GameObject> Canvas() {
    // The header's parent is the canvas, so a screen with a header must be open.
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  // The view on the shown screen, its bars set up and its fields' rows arrived.
  ProfileInfoTree Build() {
    auto tree = UI::ProfileInfo::BuildProfileInfoView(Canvas());
    // The view is added to a screen that is already shown, so each bar is given its screen-loaded
    // step by hand and waited for.
    for (const auto& bar : tree.view->bars) Run(bar->OnScreenLoaded(Data::Args::Missing()));
    // The last contact field having its database row is taken as the sign that the fields are
    // ready; filling the view earlier would meet fields that do not yet know their row.
    driver.RunUntil([&] { return tree.contact->fields.back()->Field()->DbField() != nullptr; }, kManyFrames);
    driver.Step(2);
    return tree;
  }
  // The profile of role as the signed-in member sees it (the manager's rows).
  ProfileInfoTree Show(const std::shared_ptr<DbMemberRoleMaster>& role) {
    // Takes the account and role from the app's manager by id instead of passing the test's own
    // objects, which belong to the writer client. Initialize thus works on the rows the app would
    // use, and changes to them go through the app's client.
    auto tree = Build();
    const auto account = Run(members->GetData(DbMemberRoleMaster::GetMember(role->MemberRoleID())));
    const auto shown = Run(members->GetRole(role->MemberRoleID()));
    Run(tree.view->Initialize(account, shown));
    return tree;
  }
  // Opening starts the loading of the section; the frame and the settling let it finish. Tests
  // that look at the loading itself call SetOpen directly.
  void OpenBar(const std::shared_ptr<UI::OpenableBarScript>& bar) {
    bar->SetOpen(true);
    driver.Step(1);
    Settle();
  }
  // Inserts and column updates the app sent.
  [[nodiscard]] std::size_t Writes() const {
    std::size_t count = 0;
    // A PATCH always counts, a POST only when its path begins with "database/": finding the prefix
    // at position 0 is a starts-with test. Other POST requests are passed over.
    for (const auto& request : transport->Requests())
      if (request.Method == "PATCH" || (request.Method == "POST" && request.Path.rfind("database/", 0) == 0)) ++count;
    return count;
  }
  // A missing object and a destroyed one both give false, so the result of Find can be passed in
  // without a null check.
  static bool Alive(const std::shared_ptr<Platform::GameObject>& object) { return object && object->Exists(); }
  // Looks at the direct children of the bar's content only and skips destroyed ones, so a row that
  // was removed is reported as null even while it is still listed.
  static std::shared_ptr<Platform::GameObject> Find(const std::shared_ptr<UI::OpenableBarScript>& bar,
                                                    const std::string& name) {
    const auto& content = bar->ViewWindow()->Owner();
    for (const auto& child : content->Children())
      if (child->Name() == name && child->Exists()) return child;
    return nullptr;
  }

  // The same object the app uses as its sphere manager, so entries set here are what the views
  // see.
  std::shared_ptr<FakeSphereManager> spheres;
};

// --- text by membership ---

TEST_F(ProfileInfoService, TextByMembershipTakesTheMapEntryElseTheTextOfPersonsOrOrganisations) {
  // Nobody signed in: the screen-load task fails with the member manager's text.
  Open(ScreenName::MyProfile);
  // The object's name decides which field is looked up. The text child is in place before the
  // membership script is added, as that script writes its text there.
  const auto place = [&](const std::string& name) {
    const auto object = Platform::GameObject::Create(name, Canvas());
    object->AddComponent<Platform::RectTransform>();
    object->AddComponent<UI::FieldScript>();
    const auto text = Platform::GameObject::Create("Text", object);
    text->AddComponent<Platform::RectTransform>();
    text->AddComponent<UI::KVText>();
    return object->AddComponent<UI::TextByMembershipScript>();
  };
  // Without a signed-in member there is no membership type to choose by, so the task must fail
  // instead of falling back to one of the two texts.
  try {
    Run(place("Welcome")->OnScreenLoaded(Data::Args::Missing()));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr("signed"));
  }

  struct Case {
    std::int32_t type;
    const char* field;
    const char* expected;
  };
  // The map entry wins, then the kind of type decides. Type 74 with Welcome finds no "74" in the
  // map and is an organisation type, so it gets "For organisations"; type 73 finds "For students".
  // Plain has no map, so even 72 and 73 get the general texts.
  const Case cases[] = {
      {kPerson, "Welcome", "For people"},          {kClub, "Welcome", "For organisations"},
      {kOrganisation, "Welcome", "For companies"}, {kStudent, "Welcome", "For students"},
      {kOrganisation, "Plain", "For organisations"}, {kStudent, "Plain", "For people"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.field);
    // The counter keeps the addresses apart, as every case creates a member of its own in the same
    // database.
    const auto member = NewOfType({"m" + std::to_string(n++) + "@example.org"}, c.type);
    SignIn(member.role);
    Open(ScreenName::MyProfile);
    const auto script = place(c.field);
    Run(script->OnScreenLoaded(Data::Args::Missing()));
    EXPECT_EQ(script->Owner()->GetComponentInChildren<UI::KVText>()->GetText(), c.expected);
    members->SignOut();
  }
}

// --- the member-info group ---

TEST_F(ProfileInfoService, PopulateFieldsStartsEveryDisplayFirstAndFailsOnlyAfterAllEnded) {
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  // An empty list has nothing to wait for, so the task is complete at once and the null account
  // and role do no harm.
  EXPECT_TRUE(UI::MemInfoBaseScript::PopulateFields({}, nullptr, nullptr).IsCompleted());

  std::vector<std::shared_ptr<HeldField>> held;
  UI::MemInfoBaseScript::FieldList fields;
  for (const char* name : {"FirstName", "LastName", "Nickname"}) {
    const auto field = UI::BuildInputField(name, Canvas(), {0, 0}, {1, 0.1f});
    // The held display takes the place of a real one; the field is kept twice, in the group's list
    // and with its concrete type for access to its source.
    held.push_back(UI::AddMemInfoField<HeldField>(field, {}, &HeldField::DisplayHeld, nullptr));
    fields.push_back(held.back());
  }
  // No frame is run between this call and the checks below, so a start count of 1 on all three
  // shows that no display waited for an earlier one.
  auto all = UI::MemInfoBaseScript::PopulateFields(fields, members->CurrentData(), members->Current());
  for (const auto& field : held) {
    EXPECT_EQ(field->started, 1);
    EXPECT_EQ(field->Role(), members->Current());
  }
  // The first fails and the third succeeds while the second stays open: failing at the first error
  // would complete the group too early, which the next check would catch.
  held[0]->source.SetException(std::make_exception_ptr(Platform::InvalidOperationException("first broke")));
  held[2]->source.SetResult();
  driver.Step(3);
  EXPECT_FALSE(all.IsCompleted()) << "the second display is still running";
  held[1]->source.SetResult();
  try {
    // With the second display ended as well, the stored failure of the first comes out, with its
    // own type and message.
    Run(std::move(all));
    ADD_FAILURE() << "no failure";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "first broke");
  }
}

// --- the contact bar ---

TEST_F(ProfileInfoService, ContactBarByProfileMemberAndRoleIndex) {
  const auto birthday = Platform::DateTime(1990, 5, 17);
  struct Case {
    const char* name;
    bool own;
    std::int32_t type;
    int roleIndex;
    bool birthdate;
    // Expected after opening.
    bool orgNameRow, nicknameRow, birthdateRow, pickButton, readOnly, urlRow;
    const char* birthdateText;
  };
  // The owner keeps the link row even when it is empty, so that it can be filled; another viewer
  // loses it. The organisation name goes for persons and for another's second organisation role,
  // the nickname goes for second organisation roles. An organisation's birthdate row stays but has
  // no text, although a date is stored, and the pick button is for a person's own profile only.
  const Case cases[] = {
      {"own person", true, kPerson, 0, true, false, true, true, true, false, true, "5/17/1990"},
      {"own organisation", true, kOrganisation, 0, true, true, true, true, false, false, true, ""},
      {"own organisation's second role", true, kOrganisation, 1, false, true, false, true, false, false, true, ""},
      {"other person with birthdate", false, kPerson, 0, true, false, true, true, false, true, false, "5/17/1990"},
      {"other person without", false, kPerson, 1, false, false, true, false, false, true, false, ""},
      {"other organisation", false, kOrganisation, 0, true, false, true, true, false, true, false, ""},
      {"other organisation's second role", false, kOrganisation, 1, false, false, false, true, false, true, false, ""},
  };
  const auto viewer = NewOfType({"viewer@example.org"}, kPerson);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto suffix = std::to_string(n++);
    const auto member = NewOfType({"a" + suffix + "@example.org", "b" + suffix + "@example.org"}, c.type,
                                  c.birthdate ? std::optional(birthday) : std::nullopt);
    // Both roles exist in every case; the index chooses whose profile is shown, as the expected
    // rows differ between first and second roles.
    const auto& role = member.roles[static_cast<std::size_t>(c.roleIndex)];
    SignIn(c.own ? role : viewer.role, c.own && c.roleIndex > 0);
    Open(ScreenName::MyProfile);
    // Cleared after sign-in and screen opening, so the count covers only showing the profile and
    // opening the bar.
    transport->Clear();
    const auto tree = Show(role);
    const auto bar = tree.view->bars[1];
    OpenBar(bar);
    EXPECT_EQ(Writes(), 0U) << "showing a profile writes nothing";
    EXPECT_EQ(Alive(Find(bar, "OrgNameRow")), c.orgNameRow);
    EXPECT_EQ(Alive(Find(bar, "NicknameRow")), c.nicknameRow);
    EXPECT_EQ(Alive(Find(bar, "UrlRow")), c.urlRow) << "the role has no link";
    EXPECT_EQ(Alive(Find(bar, "BirthdateRow")), c.birthdateRow);
    const auto first = tree.contact->fields[0];
    EXPECT_EQ(first->Text(), "Role");
    EXPECT_EQ(first->Field()->ReadOnly(), c.readOnly);
    // The birthdate field is examined only when its row should exist, since its button and text go
    // away with the row.
    if (c.birthdateRow) {
      EXPECT_EQ(tree.contact->birthdateField->PickButton() != nullptr, c.pickButton);
      EXPECT_EQ(tree.contact->birthdateField->Field()->Text(), c.birthdateText);
    }
    // Each case builds a new view on the canvas, so the old one is removed and given a frame to go
    // before signing out.
    Platform::Destroy(tree.view->Owner());
    driver.Step(1);
    members->SignOut();
  }
}

TEST_F(ProfileInfoService, OwnBirthdateIsStoredAtOnceAndClearedToNone) {
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  const auto tree = Show(ana.role);
  const auto bar = tree.view->bars[1];
  transport->Clear();
  OpenBar(bar);
  EXPECT_EQ(Writes(), 0U);

  // Reads with a new client each time, so the answer comes from the service and not from rows the
  // app already holds.
  const auto stored = [&] {
    Client::KelvoraClient reader{BaseUrl()};
    return Client::ServiceTesting::Wait(reader.GetRow<DbMemberRoleMaster>(ana.role->MemberRoleID()))->Birthdate();
  };
  // The value is set on the field alone, with no save step; waiting for the app's queue is enough
  // for it to arrive.
  tree.contact->birthdateField->SetValue(Platform::DateTime(1991, 2, 3));
  Run(database->Client()->WaitUntilFinished());
  EXPECT_EQ(stored(), Platform::DateTime(1991, 2, 3));
  // Clearing has to be stored as no value; a skipped write would leave 3 February 1991 in the row.
  tree.contact->birthdateField->SetValue(std::nullopt);
  Run(database->Client()->WaitUntilFinished());
  EXPECT_EQ(stored(), std::nullopt);

}

TEST_F(ProfileInfoService, ASectionLoadsOnceUnderTheIndicatorAndAFailedLoadReachesTheSink) {
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  const auto bob = NewOfType({"bob@example.org"}, kPerson, Platform::DateTime(1990, 5, 17));
  const auto carl = NewOfType({"carl@example.org"}, kPerson, Platform::DateTime(1990, 5, 17));
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  const auto tree = Show(bob.role);
  const auto bar = tree.view->bars[1];
  // A write of the viewer's own held back: the indicator waits for the client to be done too.
  transport->Hold([](const auto& request) { return request.Method == "PATCH"; });
  members->Current()->SetNickname("Annie");
  // Makes sure that the write is really held before the bar opens; otherwise the indicator could
  // be gone again before it is checked.
  ASSERT_TRUE(transport->WaitHeld(1));
  transport->Clear();
  // OpenBar is not used here because it settles, while this check needs the state in the middle of
  // loading.
  bar->SetOpen(true);
  driver.Step(2);
  EXPECT_TRUE(AppManager::Popups()->IsLoading());
  transport->Release();
  Settle();
  EXPECT_EQ(tree.contact->birthdateField->Value(), Platform::DateTime(1990, 5, 17));
  // Taken when the first load is complete, as the number that must not grow when the bar is opened
  // again.
  const auto reads = transport->Reads();
  // Closed and opened again: nothing is loaded a second time.
  bar->SetOpen(false);
  bar->SetOpen(true);
  // Checked without running a frame, so even a brief showing of the indicator on reopening would
  // be noticed.
  EXPECT_FALSE(AppManager::Popups()->IsLoading());
  Settle();
  EXPECT_EQ(transport->Reads(), reads);

  const auto failing = Show(carl.role);
  std::atomic<int> failures = 0;
  // Nobody awaits the loading a bar starts, so its failure cannot be caught around SetOpen and has
  // to be observed through this subscription.
  const auto token = Platform::UnhandledFailures::Subscribe([&](std::exception_ptr) { ++failures; });
  // The order matters: the view is filled while Ana is signed in, and only the section's later
  // load finds nobody.
  members->SignOut();  // whose profile it is can no longer be told
  failing.view->bars[1]->SetOpen(true);
  driver.RunUntil([&] { return failures > 0; }, kManyFrames);
  Settle();
  EXPECT_FALSE(AppManager::Popups()->IsLoading());
  // Carl has a birthdate, so an empty field means that the step that fills it was not reached.
  EXPECT_EQ(failing.contact->birthdateField->Value(), std::nullopt) << "the set-up after the fields did not run";
  // For another person this row is normally removed; its presence shows that the removal did not
  // happen either.
  EXPECT_TRUE(Alive(Find(failing.view->bars[1], "OrgNameRow")));
}

TEST_F(ProfileInfoService, AnotherMembersTaglineAndBioAreReadOnlyTheOwnAreEditable) {
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  const auto bob = NewOfType({"bob@example.org"}, kPerson);
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  // Both profiles are shown in the same session, so the difference comes from whose profile it is
  // and not from who signed in.
  const auto own = Show(ana.role);
  OpenBar(own.view->bars[0]);
  EXPECT_FALSE(own.view->taglineField->Field()->ReadOnly());
  EXPECT_FALSE(own.bio->bioField->Field()->ReadOnly());
  const auto other = Show(bob.role);
  OpenBar(other.view->bars[0]);
  EXPECT_TRUE(other.view->taglineField->Field()->ReadOnly());
  EXPECT_TRUE(other.bio->bioField->Field()->ReadOnly());
}

// --- the spheres section ---

class SpheresSection : public ProfileInfoService {
 protected:
  // Member searches join the profile photo, or the service's default photo row (key 1).
  SpheresSection() {
    // Created before any other member with a photo, so that its photo gets key 1, as checked
    // below.
    const auto system = NewOfType({"system@example.org"}, kPerson);
    auto photo = Client::DbRow::Create<Client::Tables::DbMemberPhotos>(DbStatusMasterKeys::Active);
    photo->SetPhotoAlbum("System");
    Client::ServiceTesting::Wait(system.role->MemberPhotosList()->Add(photo));
    // The id exists only once the insert above has finished, so the photo is added and waited for
    // first.
    system.role->SetMemberPhotoID(photo->RowID());
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_EQ(photo->RowID(), 1);
    // The members' permission set (5) lets everyone see them, so search results are kept.
    std::int64_t key = 0;
    // Keys are given by the service, so sets are inserted until one gets key 5. Starting from an
    // empty table this takes five inserts. If the numbering began beyond 5, the loop would end
    // after one insert and the check after it would fail.
    while (key < 5) {
      auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
      // The flags are set by reading JSON into a row made for reading; the copy made from it
      // afterwards is what gets inserted.
      set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(Client::PermissionsFlags::View)}, {"status", 1}});
      set->OnDeserialization();
      auto fresh = set->DeepCopy();
      Client::ServiceTesting::Wait(writer.Insert(fresh));
      key = fresh->RowID();
    }
    EXPECT_EQ(key, 5);
  }
  // A sphere can have one bar under each primary it belongs to, so bars are kept in a list for
  // each id and the index picks one in the order they were built. A sphere or index without a bar
  // gives null.
  std::shared_ptr<UI::SphereBarScript> BarOf(const ProfileInfoTree& tree, std::int64_t sphereID, std::size_t i = 0) {
    const auto& bars = tree.spheres->Bars();
    const auto found = bars.find(sphereID);
    if (found == bars.end() || found->second.size() <= i) return nullptr;
    return found->second[i];
  }
  std::size_t BarCount(const ProfileInfoTree& tree, std::int64_t sphereID) {
    const auto found = tree.spheres->Bars().find(sphereID);
    return found == tree.spheres->Bars().end() ? 0 : found->second.size();
  }
  static bool On(const std::shared_ptr<UI::SphereBarScript>& bar) { return bar->InterestedToggle()->IsOn(); }
  // Until the app's client has sent everything.
  void Drain() {
    // Two rounds, because the frames after the first batch of writes can run code that queues
    // more. A single wait could return between a change and the writes that follow from it.
    driver.Step(5);
    Run(database->Client()->WaitUntilFinished());
    driver.Step(5);
    Run(database->Client()->WaitUntilFinished());
  }
  // Reads the role with a new client and searches its rows. Canceled stands for a sphere without a
  // row; no test expects that value, so a missing row fails the comparison.
  DbStatusMasterKeys StatusOn(const std::shared_ptr<DbMemberRoleMaster>& role, std::int64_t sphereID) {
    Client::KelvoraClient reader{BaseUrl()};
    const auto row = Client::ServiceTesting::Wait(reader.GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
    for (const auto& sphere : Client::ServiceTesting::Wait(row->MemberSpheresList()->GetAll()))
      if (sphere->SphereID() == sphereID) return sphere->Status();
    return DbStatusMasterKeys::Canceled;
  }
};

TEST_F(SpheresSection, ARoleWithoutSpheresGetsNoBarAndKeepsTheNoneMessage) {
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  const auto tree = Show(ana.role);
  // The third bar holds the spheres; the first holds tagline and bio, the second the contact
  // fields.
  OpenBar(tree.view->bars[2]);
  EXPECT_TRUE(tree.spheres->Bars().empty());
  EXPECT_TRUE(tree.spheres->noneMessage->ActiveSelf());
}

TEST_F(SpheresSection, AnotherMembersSpheresAreLockedWriteNothingAndTheirTilesRouteByMember) {
  const auto ana = NewOfType({"ana@example.org", "ana.work@example.org"}, kPerson);
  const auto carl = NewOfType({"carl@example.org"}, kPerson);
  const auto bob = NewOfType({"bob@example.org"}, kPerson);
  AddSphere(bob.role, 1, DbStatusMasterKeys::Active);
  // One connection is Carl, the other is Ana's second role, not the one she signs in with. This
  // makes the tile check depend on comparing members instead of roles.
  AddSphere(bob.role, 10, DbStatusMasterKeys::NotInterested, {carl.role->MemberRoleID(), ana.roles[1]->MemberRoleID()});
  AddSphere(bob.role, 20, DbStatusMasterKeys::Active);
  AddSphere(bob.role, 30, DbStatusMasterKeys::NotInterested);  // neither Active nor connected: no bar
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  transport->Clear();
  const auto tree = Show(bob.role);
  OpenBar(tree.view->bars[2]);
  EXPECT_FALSE(tree.spheres->noneMessage->ActiveSelf());
  // Sphere 2 has no row for Bob, so it gets no bar, and sphere 20 will therefore appear once,
  // under 1, although it belongs to both.
  ASSERT_EQ(BarCount(tree, 1), 1U);
  EXPECT_EQ(BarCount(tree, 2), 0U) << "no row for the second primary sphere";
  const auto main = std::dynamic_pointer_cast<UI::MainSphereBarScript>(BarOf(tree, 1));
  EXPECT_TRUE(On(main));
  EXPECT_FALSE(main->InterestedToggle()->Interactable());

  OpenBar(main);
  // The last sub-bar's set-up ends with its stored value shown.
  driver.RunUntil([&] { return BarCount(tree, 20) == 1 && On(BarOf(tree, 20)); }, kManyFrames);
  const auto music = std::dynamic_pointer_cast<UI::SubSphereBarScript>(BarOf(tree, 10));
  const auto design = BarOf(tree, 20);
  ASSERT_TRUE(music && design);
  // The switch and the ability to open are independent: Music is off but opens because it has
  // connections, while Design is on but has none to show.
  EXPECT_FALSE(On(music)) << "not Active, but connected";
  EXPECT_TRUE(music->Interactable());
  EXPECT_TRUE(On(design));
  EXPECT_FALSE(design->Interactable()) << "no connections: cannot open";
  for (const auto& bar : {music, std::dynamic_pointer_cast<UI::SubSphereBarScript>(design)})
    EXPECT_FALSE(bar->InterestedToggle()->Interactable());
  // A locked toggle changed by code changes the look only.
  design->InterestedToggle()->SetIsOn(false);

  OpenBar(music);
  const auto content = music->viewWindowContent->Owner();
  driver.RunUntil([&] { return content->Children().size() == 2; }, kManyFrames);
  driver.Step(2);
  // Writes are counted after the queue has emptied, so that one triggered late by the toggle or
  // the tiles is included.
  Drain();
  EXPECT_EQ(Writes(), 0U);

  std::shared_ptr<UI::PersonIcons::MemberIconScript> anaTile, carlTile;
  for (const auto& child : content->Children()) {
    const auto tile = child->GetComponent<UI::PersonIcons::MemberIconScript>();
    (DbMemberRoleMaster::GetMember(tile->ID()) == DbMemberRoleMaster::GetMember(ana.role->MemberRoleID()) ? anaTile
                                                                                                          : carlTile) =
        tile;
  }
  ASSERT_TRUE(anaTile && carlTile);
  ASSERT_TRUE(carlTile->Owner()->GetComponentInChildren<Platform::Button>()->Click());
  Settle();
  ASSERT_EQ(Shown(), ScreenName::LCSomeoneProfile);
  std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request;
  // The screen's second argument is a prepared request, addressed to the member whose tile was
  // clicked.
  ASSERT_TRUE(Opened().back().args[1].TryGet(request));
  EXPECT_EQ(request->RequesteeMRID(), carl.role->MemberRoleID());
  // The path through the bars is passed on, main sphere first: 1 for Arts, then 10 for Music.
  EXPECT_THAT(request->SphereList()->Snapshot(), ElementsAre(1, 10));
}

TEST_F(SpheresSection, OwnSpheresShowWithoutWritingAndAUserChangeKeepsEveryBarInStep) {
  const auto bob = NewOfType({"bob@example.org"}, kPerson);
  const auto ana = NewOfType({"ana@example.org"}, kPerson);
  // The start is chosen so that each later step changes something: Arts and Music are on, while
  // Business and Design are off but have a connection, so they still get bars.
  AddSphere(ana.role, 1, DbStatusMasterKeys::Active);
  AddSphere(ana.role, 2, DbStatusMasterKeys::NotInterested, {bob.role->MemberRoleID()});
  AddSphere(ana.role, 10, DbStatusMasterKeys::Active);
  AddSphere(ana.role, 20, DbStatusMasterKeys::NotInterested, {bob.role->MemberRoleID()});
  SignIn(ana.role);
  Open(ScreenName::MyProfile);
  transport->Clear();
  const auto tree = Show(ana.role);
  OpenBar(tree.view->bars[2]);
  const auto arts = std::dynamic_pointer_cast<UI::MainSphereBarScript>(BarOf(tree, 1));
  const auto business = std::dynamic_pointer_cast<UI::MainSphereBarScript>(BarOf(tree, 2));
  ASSERT_TRUE(arts && business);
  EXPECT_TRUE(On(arts));
  EXPECT_FALSE(On(business)) << "connected, not Active: shown off, and left so";
  // Each sub-bar is set up once its row is read (the one under two primaries opens: it has a connection).
  OpenBar(arts);
  // The two primaries are opened one after the other, with a wait between, so that index 0 of
  // Design is the bar under Arts and index 1 the one under Business.
  driver.RunUntil([&] { return BarCount(tree, 20) == 1 && BarOf(tree, 20)->Interactable(); }, kManyFrames);
  OpenBar(business);
  driver.RunUntil([&] { return BarCount(tree, 20) == 2 && BarOf(tree, 20, 1)->Interactable(); }, kManyFrames);
  // The wait comes before the count, since a write caused by setting up the toggles could still be
  // in the queue.
  Drain();
  EXPECT_EQ(Writes(), 0U) << "showing the own profile writes nothing";
  const auto designUnderArts = BarOf(tree, 20, 0);
  const auto designUnderBusiness = BarOf(tree, 20, 1);
  EXPECT_TRUE(designUnderArts->InterestedToggle()->Interactable());
  EXPECT_FALSE(On(designUnderArts));

  // A sub-sphere switched on: both its parents' bars turn on, the other bar of it does not.
  designUnderArts->InterestedToggle()->SetIsOn(true);
  // Arts was on already, so Business turning on is the visible sign that the change has reached
  // the parents.
  driver.RunUntil([&] { return On(business); }, kManyFrames);
  Drain();
  EXPECT_TRUE(On(arts));
  EXPECT_FALSE(On(designUnderBusiness));
  // The stored rows are checked besides the bars, because Design's second bar still looks off
  // while the row they share is now Active.
  EXPECT_EQ(StatusOn(ana.role, 20), DbStatusMasterKeys::Active);
  EXPECT_EQ(StatusOn(ana.role, 2), DbStatusMasterKeys::Active);

  // A primary switched off: every bar of its sub-spheres turns off; the other primary stays.
  arts->InterestedToggle()->SetIsOn(false);
  // Arts has 10 and 20 as children, so both of their bars under it must go off before the stored
  // rows are compared.
  driver.RunUntil([&] { return !On(designUnderArts) && !On(BarOf(tree, 10)); }, kManyFrames);
  Drain();
  EXPECT_FALSE(On(designUnderBusiness));
  EXPECT_TRUE(On(business));
  EXPECT_EQ(StatusOn(ana.role, 1), DbStatusMasterKeys::NotInterested);
  EXPECT_EQ(StatusOn(ana.role, 10), DbStatusMasterKeys::NotInterested);
  // The row for 20 is shared by both primaries, so switching off Arts makes it NotInterested for
  // Business too, while the row of Business itself stays Active.
  EXPECT_EQ(StatusOn(ana.role, 20), DbStatusMasterKeys::NotInterested);
  EXPECT_EQ(StatusOn(ana.role, 2), DbStatusMasterKeys::Active);
}

}  // namespace
}  // namespace Kelvora::App::Testing
